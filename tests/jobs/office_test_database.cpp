/*
 * Chooses between the file and the PostgreSQL server for a test run and prepares the server
 * database. An environment variable makes the choice, the constructor connects and opens the
 * schema, and engineSource() returns the source that matches.
 */
#include "office_test_database.h"
#include "storage/postgres_schema.h"
#include "storage/throwaway_server.h"
#include "support/test_database.h"

#include <QtGlobal>

#include <stdexcept>

namespace tolvane::test {

// Only the exact lower-case value selects the server; an unset variable or another spelling means
// the file.
bool storesOnServer() {
    return qEnvironmentVariable("TOLVANE_TEST_ENGINE") == QStringLiteral("postgresql");
}

QStringList serverDump(DatabaseConnection& connection) {
    const auto tables = connection.queryAll(
        "SELECT tablename FROM pg_tables WHERE schemaname = 'public' ORDER BY tablename;", {},
        [](const SqlRow& row) { return row.text("tablename"); });
    QStringList dumped;
    for (const QString& table : tables) {
        QStringList rows;
        // Names come from the catalogue, not from a caller.
        connection.forEachRow(
            "SELECT * FROM " + table.toStdString() + ";", {},
            [&](const SqlRow& row) { rows << QString::fromStdString(row.toJson().dump()); });
        // The query has no ORDER BY, so the server may return rows in any order. Sorting their
        // JSON text makes two dumps of equal content compare equal.
        rows.sort();
        // The name is added even when the table has no rows, which also marks where each table's
        // rows begin.
        dumped << table;
        dumped << rows;
    }
    return dumped;
}

OfficeTestDatabase::OfficeTestDatabase() {
    // A run asked for the server must not quietly fall back to the file.
    if (const QString unavailable = throwawayServerUnavailableReason(); !unavailable.isEmpty())
        throw std::runtime_error(unavailable.toStdString());
    const ThrowawayServer server;
    m_connection = server.connect();
    openPostgresSchema(*m_connection);
}

OfficeTestDatabase::~OfficeTestDatabase() = default;

// Returns a reference into one of the arguments, so both must outlive whatever uses the source.
DatabaseConnectionSource& engineSource(TestDatabase& file,
                                       const std::unique_ptr<OfficeTestDatabase>& office) {
    if (office)
        return *office;
    return file.database();
}

} // namespace tolvane::test
