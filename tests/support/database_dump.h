#pragma once

#include "storage/sqlite_connection.h"

#include <QStringList>

#include <string_view>

namespace tolvane::test {

// The rows of a query, each as its compact JSON image in column order.
QStringList rowImages(SqliteConnection& connection, std::string_view query);

// The user version, every schema object and every row of every table: equal
// dumps mean an unchanged file.
QStringList databaseDump(SqliteConnection& connection);

} // namespace tolvane::test
