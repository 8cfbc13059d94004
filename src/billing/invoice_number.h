#pragma once

#include "storage/database_connection.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tolvane {

class SqliteConnection;

// The number for the next issued invoice: formed like a job number (a
// sequence and its check digit), one above the highest sequence of the issued
// numbers and at least 100001, so the first is 1000017. Throws a StateError
// when the highest sequence has no successor. Must run inside the write
// transaction that issues it, so no other issue draws the same number.
QString nextInvoiceNumber(DatabaseConnection& connection);

// Hands out invoice numbers as nextInvoiceNumber does, without reading every
// issued number each time: the next number follows from the one it handed out
// last, once that one is stored, for as long as the same connection is open
// and no other connection has written to the file (its data version is
// unchanged). A connection opened anew (after a restore replaced the file)
// starts from the stored numbers. A number handed out in a transaction that
// rolled back is not stored, so every number is read again then. Issued
// numbers are written only through this object. On a server, which other desks
// write to, every number is read from the stored ones.
class InvoiceNumberSequence {
public:
    // Inside the issuing transaction.
    QString next(DatabaseConnection& connection);

private:
    struct HandedOut {
        std::uint64_t connection = 0;
        std::int64_t dataVersion = 0;
        std::int64_t sequence = 0;
        QString number;
    };
    bool stillHighest(SqliteConnection& connection, std::int64_t dataVersion) const;

    std::optional<HandedOut> m_last;
};

} // namespace tolvane
