#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>
#include <vector>

namespace tolvane::test {

// Reads CSV text strictly: every record ends with CRLF, a quoted field may
// hold anything with its quotes doubled, an unquoted one holds no quote, CR
// or LF. None for text that breaks any of these rules, so a writer's slip
// cannot pass as a different but readable file.
std::optional<std::vector<QStringList>> readCsv(const QString& text);

// The records of a CSV file's bytes that start with the UTF-8 byte-order
// mark; none without the mark or when the text breaks the rules above.
std::optional<std::vector<QStringList>> readCsvFile(const QByteArray& bytes);

} // namespace tolvane::test
