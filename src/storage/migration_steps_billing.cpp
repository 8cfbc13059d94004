#include "storage/migration_steps.h"
#include "storage/schema_tables.h"

// Steps that some older files have partly taken already, so they add only
// what is missing.
namespace tolvane::migration {
namespace {

// tableInfoQuery is a fixed "PRAGMA table_info(...)" statement of this file.
bool tableHasColumn(SqliteConnection& connection, std::string_view tableInfoQuery,
                    const QString& column) {
    bool found = false;
    connection.forEachRow(tableInfoQuery, {},
                          [&](const SqlRow& row) { found = found || row.text("name") == column; });
    return found;
}

} // namespace

void ensureAppointmentDisposition(SqliteConnection& connection) {
    if (!tableHasColumn(connection, "PRAGMA table_info('appointment');",
                        QStringLiteral("disposition")))
        connection.execute(schema::addAppointmentDispositionColumn);
}

void addBillingDocuments(SqliteConnection& connection) {
    if (!tableHasColumn(connection, "PRAGMA table_info('billing_entry');",
                        QStringLiteral("taxable")))
        connection.execute(schema::addBillingEntryTaxableColumn);
    // Each of these creates its object only when it does not exist yet.
    for (const std::string_view statement : schema::billingDocumentStatements())
        connection.execute(statement);
}

} // namespace tolvane::migration
