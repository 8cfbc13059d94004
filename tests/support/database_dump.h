#pragma once

#include "storage/sqlite_connection.h"

#include <QStringList>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolvane::test {

// The rows of a query, each as its compact JSON image in column order.
QStringList rowImages(DatabaseConnection& connection, std::string_view query);

// For each table holding rows of its own, in name order, its name and the
// query that reads them in storage order. A full-text table is read through
// itself, key included; the tables the engine keeps behind it are left out,
// as their bytes follow from its rows.
std::vector<std::pair<QString, std::string>> tableRowQueries(SqliteConnection& connection);

// The user version, every schema object and every row of every table: equal
// dumps mean an unchanged file.
QStringList databaseDump(SqliteConnection& connection);

} // namespace tolvane::test
