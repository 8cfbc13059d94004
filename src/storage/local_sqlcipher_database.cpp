#include "storage/local_sqlcipher_database.h"
#include "platform/application_data_folder.h"
#include "platform/errors.h"
#include "storage/schema_migration.h"

#include <QDir>
#include <QFileInfo>

#include <sqlcipher/sqlite3.h>

using namespace Qt::StringLiterals;

namespace tolvane {
namespace {

QByteArray decodeKey(const QString& keyText) {
    const auto decoded = QByteArray::fromBase64Encoding(
        keyText.toLatin1(),
        QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || keyText.contains(u'+') || keyText.contains(u'/'))
        throw FormatError(u"The database key is not valid base64url text."_s);
    return *decoded;
}

// The raw-key statement: the key bytes as lowercase hexadecimal inside
// SQLCipher's x'' literal. Its only content is digits made here.
std::string keyStatement(const QByteArray& key) {
    return "PRAGMA key = \"x'" + key.toHex().toStdString() + "'\";";
}

} // namespace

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
    const QByteArray key = decodeKey(keyFor(path));
    auto connection = std::make_unique<SqliteConnection>(path);
    // Leaving this block by an exception destroys the connection, closing it.
    // The engine would otherwise write its own diagnostics to standard error.
    connection->execute("PRAGMA cipher_log_level = NONE;");
    connection->executeOnce(keyStatement(key));
    const bool isSqlCipher =
        connection->queryOne("PRAGMA cipher_version;", {}, [](const SqlRow&) { return true; })
            .value_or(false);
    if (!isSqlCipher)
        throw StateError(QString::fromUtf16(engineNotSqlCipherSentence));
    connection->execute("SELECT count(*) FROM sqlite_master;");
    // Every page's authentication code, read from the file before anything
    // is written: a page damaged on disk stops the start here instead of
    // failing some later read, or a write made on top of it.
    if (const auto damage =
            connection->queryOne("PRAGMA cipher_integrity_check;", {}, [](const SqlRow& row) {
                return row.text("cipher_integrity_check");
            }))
        throw DatabaseError(SQLITE_CORRUPT, *damage);
    connection->execute("PRAGMA foreign_keys = ON;");
    // Per-connection settings, nothing in the file: a page cache that holds the
    // working set of a large business (the engine's 2 MB default decrypts the
    // same pages again on every search), and sorting space in memory.
    connection->execute(pageCacheStatement);
    connection->execute("PRAGMA temp_store = MEMORY;");
    migrateSchema(*connection);
    m_connection = std::move(connection);
}

} // namespace tolvane
