#pragma once

#include "storage/sqlite_connection.h"

#include <QString>

namespace tolvane {

// The number for the next issued invoice: formed like a job number (a
// sequence and its check digit), one above the highest sequence of the issued
// numbers and at least 100001, so the first is 1000017. Throws a StateError
// when the highest sequence has no successor. Must run inside the write
// transaction that issues it, so no other issue draws the same number.
QString nextInvoiceNumber(SqliteConnection& connection);

} // namespace tolvane
