/*
 * Reads the current row by column name: indexOf turns the name into a position, the engine's
 * SqlRowSource reads the value there, and the typed readers decide what null means. The plain
 * readers throw FormatError on null, while the optional ones return nothing; a name the query
 * lacks throws in both. Text and instants are built from the row's own UTF-8 bytes. The two free
 * functions go the other way and turn an absent optional into a null parameter.
 */
#include "storage/sql_row.h"
#include "platform/errors.h"

using namespace Qt::StringLiterals;

namespace tolvane {

SqlValue optionalText(const std::optional<QString>& value) {
    if (value)
        return *value;
    return nullptr;
}

SqlValue optionalInteger(const std::optional<std::int64_t>& value) {
    if (value)
        return *value;
    return nullptr;
}

namespace {

constexpr char16_t nullColumnSentence[] = u"The column %1 is null.";
constexpr char16_t notIntegerSentence[] = u"The column %1 does not hold an integer.";

// A column that cannot be read as asked; the sentence holds %1 for its name.
[[noreturn]] void failColumn(const char16_t* sentence, std::string_view column) {
    throw FormatError(
        QString::fromUtf16(sentence).arg(QString::fromUtf8(column.data(), column.size())));
}

} // namespace

int SqlRow::indexOf(std::string_view column) const {
    const std::size_t count = m_columnNames.size();
    // After the last column is read the stored guess equals the column count, so it wraps to 0
    // here. With three columns read in order the guess runs 1, 2, 3, and the next row starts at 0
    // again.
    const std::size_t guess = m_nextGuess < count ? m_nextGuess : 0;
    // Nearly every read asks for the column after the last one, so that one
    // is tried on its own before going round the row from there.
    if (count > 0 && m_columnNames[guess] == column) {
        m_nextGuess = guess + 1;
        return static_cast<int>(guess);
    }
    // The guess itself was step 0, so these steps visit each other column once: with four columns
    // and a guess of 2 the order is 3, 0, 1.
    for (std::size_t step = 1; step < count; ++step) {
        const std::size_t index = (guess + step) % count;
        if (m_columnNames[index] == column) {
            m_nextGuess = index + 1;
            return static_cast<int>(index);
        }
    }
    failColumn(u"The query has no column named %1.", column);
}

bool SqlRow::isNull(std::string_view column) const {
    return m_source.isNullAt(indexOf(column));
}

QByteArrayView SqlRow::utf8(std::string_view column) const {
    const std::optional<QByteArrayView> bytes = m_source.utf8At(indexOf(column));
    if (!bytes)
        failColumn(nullColumnSentence, column);
    return *bytes;
}

QString SqlRow::text(std::string_view column) const {
    return QString::fromUtf8(utf8(column));
}

std::optional<QString> SqlRow::optionalText(std::string_view column) const {
    if (const std::optional<QByteArrayView> bytes = m_source.utf8At(indexOf(column)))
        return QString::fromUtf8(*bytes);
    return std::nullopt;
}

Instant SqlRow::instant(std::string_view column) const {
    return parseInstantUtf8(utf8(column));
}

std::optional<Instant> SqlRow::optionalInstant(std::string_view column) const {
    if (const std::optional<QByteArrayView> bytes = m_source.utf8At(indexOf(column)))
        return parseInstantUtf8(*bytes);
    return std::nullopt;
}

std::optional<std::int64_t> SqlRow::integerAt(int index, std::string_view column) const {
    std::optional<std::int64_t> value;
    if (!m_source.integerAt(index, value))
        failColumn(notIntegerSentence, column);
    return value;
}

std::int64_t SqlRow::integer(std::string_view column) const {
    const std::optional<std::int64_t> value = integerAt(indexOf(column), column);
    // integerAt passes null through as an empty optional; this reader refuses it with the same
    // sentence as a value of another type.
    if (!value)
        failColumn(notIntegerSentence, column);
    return *value;
}

std::optional<std::int64_t> SqlRow::optionalInteger(std::string_view column) const {
    return integerAt(indexOf(column), column);
}

nlohmann::ordered_json SqlRow::toJson() const {
    nlohmann::ordered_json image = nlohmann::ordered_json::object();
    for (std::size_t index = 0; index < m_columnNames.size(); ++index)
        image[m_columnNames[index]] = m_source.jsonAt(static_cast<int>(index));
    return image;
}

} // namespace tolvane
