#pragma once

#include "storage/sqlite_connection.h"
#include "support/database_dump.h"
#include "support/scoped_user_folders.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane::test {

// Variations that real older files show at the same version.
struct LegacyShape {
    // Files of version 8 and above normally have it; some never got it.
    bool appointmentHasDisposition = true;
    // Some version-12 files already hold the billing documents of version 13.
    bool hasBillingDocuments = false;
};

// A plain database file at an older schema version, built from the table
// forms of that version (3 to 12), open with foreign keys on as the migration
// finds it.
class LegacyDatabase {
public:
    explicit LegacyDatabase(int version, LegacyShape shape = {});
    // The same, encrypted under the key statement, at a path of the caller's:
    // the file that program version left in a data folder.
    LegacyDatabase(int version, const QString& path, const std::string& keyStatement,
                   LegacyShape shape = {});

    SqliteConnection& connection() { return *m_connection; }
    // Runs a script of statements, for the rows a test needs.
    void run(std::string_view script);

private:
    void create(int version, const LegacyShape& shape);

    std::optional<ScopedUserFolders> m_folders;
    std::unique_ptr<SqliteConnection> m_connection;
};

} // namespace tolvane::test
