#pragma once

#include <QDate>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace tolvane {

// A field as it stands in a record: quoted when it holds a comma, a double
// quote, CR or LF, with its quotes doubled; as it is otherwise. A field that
// a spreadsheet would run as a formula (its first character one of = + - @,
// tab, CR, LF or their full-width forms) gets an apostrophe in front, so it
// shows as the text it is; a plain number such as "-12.50" stays a number.
QString csvField(const QString& text);
// The fields joined by commas and ended by CRLF.
QString csvRecord(const QStringList& fields);
// An amount as a plain decimal: "-1234.56", without "$" or separators, so a
// spreadsheet reads it as a number.
QString csvAmount(std::int64_t cents);
// A calendar date as YYYY-MM-DD.
QString csvDate(QDate date);

// Gives the record at an index, from 0 to a count known beforehand.
using CsvRecordAt = std::function<QStringList(std::size_t index)>;
// Told how much of a file is written, from 0 to 1; answering false stops it.
using CsvProgress = std::function<bool(double fractionDone)>;

// A CSV file in UTF-8 with a byte-order mark, so spreadsheet programs read
// its letters right. It is written beside its target under a temporary name
// and renamed into place by commit(): a file that fails, or that goes without
// commit (a canceled export), leaves the target as it was and nothing beside
// it. Failures throw PlatformError with the file system's own sentence.
class CsvFile {
public:
    explicit CsvFile(const QString& path);
    CsvFile(const CsvFile&) = delete;
    CsvFile& operator=(const CsvFile&) = delete;

    void writeRecord(const QStringList& fields);
    // Writes count records, asking progress between them now and then; false
    // when it answered false (the records written so far stay uncommitted).
    bool writeRecords(std::size_t count, const CsvRecordAt& recordAt, const CsvProgress& progress);
    void commit();

private:
    [[noreturn]] void fail();

    QSaveFile m_file;
};

} // namespace tolvane
