#pragma once

#include "storage/local_sqlcipher_database.h"
#include "storage/windows_database_key_store.h"
#include "support/scoped_user_folders.h"

#include <QStringList>

#include <cstdint>
#include <memory>
#include <string_view>

namespace tolvane::test {

// An encrypted database at the current schema in its own temporary folder,
// with user folders isolated.
class TestDatabase {
public:
    TestDatabase();

    LocalSqlCipherDatabase& database() { return *m_database; }
    SqliteConnection& connection() { return m_database->connection(); }
    QString databasePath() const { return m_folders.path(QStringLiteral("tolvane.db")); }
    QString keyStorePath() const { return m_folders.path(QStringLiteral("tolvane-key-store.dat")); }
    ScopedUserFolders& folders() { return m_folders; }
    WindowsDatabaseKeyStore& keyStore() { return *m_keyStore; }

    // The single integer a counting query yields in its column "value".
    std::int64_t count(std::string_view sql, const SqlParams& params = {});
    // Every row of every table, table by table: the whole stored state, for
    // checking that a refused write left nothing behind.
    QString contents();
    // Every row of the query as JSON text, for comparing stored rows before and after.
    QStringList rowImages(std::string_view sql);

private:
    ScopedUserFolders m_folders;
    std::unique_ptr<WindowsDatabaseKeyStore> m_keyStore;
    std::unique_ptr<LocalSqlCipherDatabase> m_database;
};

} // namespace tolvane::test
