#pragma once

#include "storage/database_connection.h"

#include <cstdint>

namespace tolvane {

inline constexpr auto newerDatabaseSentence =
    u"The database comes from a newer version of Tolvane Services and cannot be opened here.";
inline constexpr auto foreignServerDatabaseSentence =
    u"The database on the server holds tables that are not those of Tolvane Services.";

// Brings an office's PostgreSQL database to the current schema: an empty
// database gets the whole schema, at the current version, in one
// transaction; a database at the current version is left as it is; a newer
// one is refused with newerDatabaseSentence and one holding other tables with
// foreignServerDatabaseSentence. Desks opening the same empty database at
// once create it once. Throws the engine's error when a statement fails, with
// nothing created. Runs its own transaction, so never inside a caller's.
void openPostgresSchema(DatabaseConnection& connection);

// The advisory lock a desk holds while it checks and creates the schema.
inline constexpr std::int64_t schemaCreationLockKey = 7400250153;

} // namespace tolvane
