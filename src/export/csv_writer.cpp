#include "export/csv_writer.h"

#include "money/money.h"
#include "platform/errors.h"
#include "storage/calendar_date.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tolvane {

namespace {

// Records between two questions to the progress receiver: often enough for a
// prompt cancel, rarely enough to cost nothing.
constexpr std::size_t recordsPerProgressStep = 512;

bool needsQuotes(const QString& text) {
    for (const QChar character : text) {
        const char16_t unit = character.unicode();
        if (unit == u',' || unit == u'"' || unit == u'\r' || unit == u'\n')
            return true;
    }
    return false;
}

// A first character on which a spreadsheet starts a formula (or, for tab
// and line breaks, skips ahead to one), in ASCII and full width.
bool startsLikeFormula(const QString& text) {
    if (text.isEmpty())
        return false;
    switch (text.front().unicode()) {
    case u'=':
    case u'+':
    case u'-':
    case u'@':
    case u'\t':
    case u'\r':
    case u'\n':
    case u'\uff1d':
    case u'\uff0b':
    case u'\uff0d':
    case u'\uff20':
        return true;
    default:
        return false;
    }
}

// A minus, digits and an optional decimal part, as amounts are written: a
// spreadsheet reads it as the number it is.
bool isPlainNumber(const QString& text) {
    static const QRegularExpression number(u"^-?[0-9]+(\\.[0-9]+)?$"_s);
    return number.match(text).hasMatch();
}

} // namespace

QString csvField(const QString& text) {
    const QString field = startsLikeFormula(text) && !isPlainNumber(text) ? u'\'' + text : text;
    if (!needsQuotes(field))
        return field;
    QString quoted = field;
    quoted.replace(u'"', u"\"\""_s);
    return u'"' + quoted + u'"';
}

QString csvRecord(const QStringList& fields) {
    QString record;
    for (qsizetype index = 0; index < fields.size(); ++index) {
        if (index > 0)
            record += u',';
        record += csvField(fields[index]);
    }
    return record + u"\r\n"_s;
}

QString csvAmount(std::int64_t cents) {
    return contractMoneyText(cents);
}

QString csvDate(QDate date) {
    return dateText(date);
}

CsvFile::CsvFile(const QString& path)
    : m_file(path) {
    if (!m_file.open(QIODevice::WriteOnly))
        fail();
    if (m_file.write("\xEF\xBB\xBF") != 3)
        fail();
}

void CsvFile::writeRecord(const QStringList& fields) {
    const QByteArray bytes = csvRecord(fields).toUtf8();
    if (m_file.write(bytes) != bytes.size())
        fail();
}

bool CsvFile::writeRecords(std::size_t count, const CsvRecordAt& recordAt,
                           const CsvProgress& progress) {
    for (std::size_t index = 0; index < count; ++index) {
        if (index % recordsPerProgressStep == 0 &&
            !progress(static_cast<double>(index) / static_cast<double>(count)))
            return false;
        writeRecord(recordAt(index));
    }
    return progress(1.0);
}

void CsvFile::commit() {
    if (!m_file.commit())
        fail();
}

void CsvFile::fail() {
    const auto code = static_cast<std::int32_t>(m_file.error());
    const QString sentence = m_file.errorString();
    m_file.cancelWriting();
    throw PlatformError(code, sentence);
}

} // namespace tolvane
