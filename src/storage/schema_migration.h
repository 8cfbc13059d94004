#pragma once

#include "storage/sqlite_connection.h"

namespace tolvane {

inline constexpr int currentSchemaVersion = 16;

// Brings the database from its stored user version to the current schema in
// one transaction: either every step above the stored version runs and the
// version becomes current, or the file is left as it was. A file at the
// current version or above runs no statement.
void migrateSchema(SqliteConnection& connection);

} // namespace tolvane
