#include "business.h"
#include "support/database_dump.h"

namespace tolvane::test {

Business::Business(const QString& keyStorePath, const QString& databasePath,
                   InMemoryCredentialStorage::Entries legacyEntries)
    : databasePath(databasePath)
    , keyStore(keyStorePath)
    , database(keyStore, [databasePath] { return databasePath; })
    , repository(database, clock)
    , accounts(database)
    , legacyStore(std::move(legacyEntries)) {
    repository.setActingUser(QString::fromUtf16(businessActorId));
}

std::string keyStatementOf(const QString& keyStorePath) {
    const QString key = WindowsDatabaseKeyStore(keyStorePath).existingKey().value();
    const QByteArray bytes = QByteArray::fromBase64(key.toLatin1(), QByteArray::Base64UrlEncoding);
    return "PRAGMA key = \"x'" + bytes.toHex().toStdString() + "'\";";
}

QStringList storedDump(const QString& databasePath, const QString& keyStorePath) {
    SqliteConnection connection(databasePath);
    connection.executeOnce(keyStatementOf(keyStorePath));
    return databaseDump(connection);
}

} // namespace tolvane::test
