#include "storage/schema_migration.h"

namespace tolvane {

void migrateSchema(SqliteConnection& connection) {
    if (connection.userVersion() >= currentSchemaVersion) return;
    connection.execute("BEGIN IMMEDIATE;");
    connection.execute("CREATE TABLE application_metadata (metadata_key TEXT PRIMARY KEY NOT NULL, metadata_value TEXT NOT NULL);");
    connection.execute("PRAGMA user_version = 13;");
    connection.execute("COMMIT;");
}

} // namespace tolvane
