#pragma once

#include "storage/application_database.h"
#include "storage/database_key_store.h"
#include "storage/keyed_connection.h"
#include "storage/transaction.h"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace tolvane {

inline constexpr auto databaseNotOpenSentence = u"The local database is not open.";
inline constexpr auto engineNotSqlCipherSentence = u"The bundled database engine is not SQLCipher.";
inline constexpr auto databaseKeyMissingSentence =
    u"The key store holds no key for the existing database.";
inline constexpr auto databaseMissingSentence =
    u"The database is missing, although its key has held data.";
inline constexpr auto databaseFileName = u"tolvane.db";
inline constexpr auto applicationFolderName = u"Tolvane Services";

// The open connection's page cache in KiB (a negative size counts KiB), as
// chosen by the benchmarks' sweep.
inline constexpr std::string_view pageCacheStatement = "PRAGMA cache_size = -65536;";

using DatabasePathProvider = std::function<QString()>;

// The one encrypted database of the program: opened once, keyed from the key
// store, verified, migrated, and then shared by every repository.
class LocalSqlCipherDatabase final : public ApplicationDatabase, public ConnectionSource {
public:
    LocalSqlCipherDatabase(DatabaseKeyStore& keyStore,
                           DatabasePathProvider pathProvider = defaultDatabasePath);
    ~LocalSqlCipherDatabase() override;

    // Opens, keys, verifies and migrates; does nothing when already open. A
    // file that holds data is only opened with the key the store already has;
    // a missing or empty file is made anew only while the store's key has
    // never held data. Once open, the store records that its key holds data.
    // On failure the connection is closed and the error propagates unchanged.
    //
    // Every page is checked before a migration writes. A file at the current
    // version is opened without reading all its pages: its check is left
    // for takeDeferredPageCheck() or checkEveryPageNow(), and nothing may be
    // written until one of them has passed.
    void open();
    bool isOpen() const { return m_connection != nullptr; }
    // Closes the connection, so the file can be replaced; open() opens it again.
    void close();

    // The check of every page that open() left, handed over once; nothing
    // when open() checked every page itself or the check was taken.
    std::optional<DeferredPageCheck> takeDeferredPageCheck();
    // Runs the check that open() left, on the open connection, when there is
    // one; for a start that is about to write.
    void checkEveryPageNow();
    // The open connection; throws the "not open" state error when there is none.
    SqliteConnection& connection() override;

    // "Tolvane Services/tolvane.db" in the application-data folder, creating
    // the folder for the current user alone; the folder's path is resolved,
    // so the database file is opened without following any link.
    static QString defaultDatabasePath();

private:
    QString keyFor(const QString& path);

    DatabaseKeyStore& m_keyStore;
    DatabasePathProvider m_pathProvider;
    std::unique_ptr<SqliteConnection> m_connection;
    std::optional<DeferredPageCheck> m_deferredPageCheck;
};

} // namespace tolvane
