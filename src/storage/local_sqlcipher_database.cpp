#include "storage/local_sqlcipher_database.h"
#include "platform/application_data_folder.h"
#include "platform/errors.h"
#include "platform/private_folder.h"
#include "platform/wiped.h"
#include "storage/keyed_connection.h"
#include "storage/schema_migration.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

using namespace Qt::StringLiterals;

namespace tolvane {

LocalSqlCipherDatabase::LocalSqlCipherDatabase(DatabaseKeyStore& keyStore,
                                               DatabasePathProvider pathProvider)
    : m_keyStore(keyStore)
    , m_pathProvider(std::move(pathProvider)) {}

LocalSqlCipherDatabase::~LocalSqlCipherDatabase() = default;

QString LocalSqlCipherDatabase::defaultDatabasePath() {
    const QString folder =
        QDir(applicationDataFolder()).filePath(QString::fromUtf16(applicationFolderName));
    createPrivateFolder(folder);
    return QDir(QFileInfo(folder).canonicalFilePath())
        .filePath(QString::fromUtf16(databaseFileName));
}

SqliteConnection& LocalSqlCipherDatabase::connection() {
    if (!m_connection)
        throw StateError(QString::fromUtf16(databaseNotOpenSentence));
    return *m_connection;
}

// A new key can never open a database that already holds data: when its key
// is gone, startup fails without writing instead of creating one beside it.
// Nor does a key that has held data start a new, empty business where its
// database is gone (moved away, or a restore cut short): the start fails, so
// the failure screen offers the restore and names the data kept beside.
QString LocalSqlCipherDatabase::keyFor(const QString& path) {
    if (QFileInfo(path).size() == 0) {
        if (m_keyStore.keyWasUsed())
            throw StateError(QString::fromUtf16(databaseMissingSentence));
        return m_keyStore.getOrCreateKey();
    }
    if (auto key = m_keyStore.existingKey())
        return *key;
    throw StateError(QString::fromUtf16(databaseKeyMissingSentence));
}

void LocalSqlCipherDatabase::open() {
    if (m_connection)
        return;
    const QString path = m_pathProvider();
    // The key comes first so that a key store that cannot be read leaves no
    // new, empty database file behind.
    QString keyText = keyFor(path);
    const WipedOnExit wipedText(keyText);
    QByteArray key = decodeDatabaseKey(keyText);
    const WipedOnExit wipedKey(key);
    auto connection = openKeyedConnectionUnchecked(path, key);
    connection->execute("PRAGMA foreign_keys = ON;");
    // Per-connection settings, nothing in the file: a page cache that holds the
    // working set of a large business (the engine's 2 MB default decrypts the
    // same pages again on every search), and sorting space in memory.
    connection->execute(pageCacheStatement);
    connection->execute("PRAGMA temp_store = MEMORY;");
    // Reading every page of a large file takes seconds, so it is done at once
    // only where a write follows at once: a migration.
    std::optional<DeferredPageCheck> deferred;
    if (connection->userVersion() < currentSchemaVersion)
        checkEveryPage(*connection);
    else
        deferred.emplace(path, key);
    migrateSchema(*connection);
    m_keyStore.markKeyUsed();
    m_connection = std::move(connection);
    m_deferredPageCheck = std::move(deferred);
}

void LocalSqlCipherDatabase::close() {
    m_connection.reset();
    m_deferredPageCheck.reset();
}

std::optional<DeferredPageCheck> LocalSqlCipherDatabase::takeDeferredPageCheck() {
    return std::exchange(m_deferredPageCheck, std::nullopt);
}

void LocalSqlCipherDatabase::checkEveryPageNow() {
    if (!m_deferredPageCheck)
        return;
    checkEveryPage(connection());
    m_deferredPageCheck.reset();
}

} // namespace tolvane
