#include "support/csv_reader.h"

namespace tolvane::test {

std::optional<std::vector<QStringList>> readCsv(const QString& text) {
    std::vector<QStringList> records;
    QStringList record;
    qsizetype at = 0;
    const qsizetype end = text.size();
    while (at < end) {
        QString field;
        if (text[at] == u'"') {
            ++at;
            while (true) {
                if (at == end)
                    return std::nullopt;
                if (text[at] == u'"') {
                    if (at + 1 < end && text[at + 1] == u'"') {
                        field += u'"';
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                field += text[at++];
            }
        } else {
            while (at < end && text[at] != u',' && text[at] != u'\r') {
                if (text[at] == u'"' || text[at] == u'\n')
                    return std::nullopt;
                field += text[at++];
            }
        }
        record << field;
        if (at == end)
            return std::nullopt; // the last record lacks its CRLF
        if (text[at] == u',') {
            ++at;
            continue;
        }
        if (text[at] != u'\r' || at + 1 == end || text[at + 1] != u'\n')
            return std::nullopt;
        at += 2;
        records.push_back(record);
        record.clear();
    }
    if (!record.isEmpty())
        return std::nullopt; // ended after a comma
    return records;
}

std::optional<std::vector<QStringList>> readCsvFile(const QByteArray& bytes) {
    const QByteArray mark("\xEF\xBB\xBF");
    if (!bytes.startsWith(mark))
        return std::nullopt;
    return readCsv(QString::fromUtf8(bytes.mid(mark.size())));
}

} // namespace tolvane::test
