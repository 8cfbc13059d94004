#include "storage/local_sqlcipher_database.h"
#include "platform/application_data_folder.h"
#include "platform/errors.h"
#include "storage/keyed_connection.h"
#include "storage/schema_migration.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace tolvane {

LocalSqlCipherDatabase::LocalSqlCipherDatabase(DatabaseKeyStore& keyStore,
                                               DatabasePathProvider pathProvider)
    : m_keyStore(keyStore)
    , m_pathProvider(std::move(pathProvider)) {}

LocalSqlCipherDatabase::~LocalSqlCipherDatabase() = default;

QString LocalSqlCipherDatabase::defaultDatabasePath() {
    const QDir folder(
        QDir(applicationDataFolder()).filePath(QString::fromUtf16(applicationFolderName)));
    if (!QDir().mkpath(folder.path()))
        throw PlatformError(0,
                            u"Unable to create %1."_s.arg(QDir::toNativeSeparators(folder.path())));
    return folder.filePath(QString::fromUtf16(databaseFileName));
}

SqliteConnection& LocalSqlCipherDatabase::connection() {
    if (!m_connection)
        throw StateError(QString::fromUtf16(databaseNotOpenSentence));
    return *m_connection;
}

// A new key can never open a database that already holds data: when its key
// is gone, startup fails without writing instead of creating one beside it.
QString LocalSqlCipherDatabase::keyFor(const QString& path) {
    if (QFileInfo(path).size() == 0)
        return m_keyStore.getOrCreateKey();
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
    auto connection = openKeyedConnection(path, decodeDatabaseKey(keyFor(path)));
    connection->execute("PRAGMA foreign_keys = ON;");
    // Per-connection settings, nothing in the file: a page cache that holds the
    // working set of a large business (the engine's 2 MB default decrypts the
    // same pages again on every search), and sorting space in memory.
    connection->execute(pageCacheStatement);
    connection->execute("PRAGMA temp_store = MEMORY;");
    migrateSchema(*connection);
    m_connection = std::move(connection);
}

void LocalSqlCipherDatabase::close() {
    m_connection.reset();
}

} // namespace tolvane
