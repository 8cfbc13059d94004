#include "identity/sqlcipher_local_identity_repository.h"
#include "identity/identity_messages.h"
#include "platform/errors.h"
#include "storage/sql_dialect.h"
#include "storage/upsert.h"

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace tolvane {
namespace {

const std::string& saveStatement() {
    static const std::string sql =
        upsertStatement("local_user",
                        {"user_id", "login_name", "display_name", "role", "account_mode", "enabled",
                         "password_salt", "password_hash", "extension_granted", "permissions_json",
                         "server_verified_at", "last_trusted_at"},
                        {"user_id"});
    return sql;
}

SqlValue flag(bool value) {
    return std::int64_t{value ? 1 : 0};
}

SqlValue optionalInstant(const std::optional<Instant>& instant) {
    return instant ? SqlValue{instantText(*instant)} : SqlValue{nullptr};
}

QString permissionsJson(const QStringList& permissions) {
    auto list = nlohmann::json::array();
    for (const auto& permission : permissions)
        list.push_back(permission.toStdString());
    return QString::fromStdString(list.dump());
}

// Only the string items of the stored array count as permissions.
QStringList permissionsFromJson(const QString& text) {
    const auto list = nlohmann::json::parse(text.toStdString(), nullptr, false);
    if (!list.is_array())
        throw FormatError(u"Stored account permissions are not a JSON list: "_s + text);
    QStringList permissions;
    for (const auto& item : list)
        if (item.is_string())
            permissions.append(QString::fromStdString(item.get<std::string>()));
    return permissions;
}

LocalIdentity identityFromRow(const SqlRow& row) {
    return LocalIdentity{
        .userId = row.text("user_id"),
        .loginName = row.text("login_name"),
        .displayName = row.text("display_name"),
        .role = row.text("role"),
        .accountMode = row.text("account_mode"),
        .enabled = row.integer("enabled") == 1,
        .passwordSalt = row.text("password_salt"),
        .passwordHash = row.text("password_hash"),
        .extensionGranted = row.integer("extension_granted") == 1,
        .permissions = permissionsFromJson(row.text("permissions_json")),
        .serverVerifiedAt = row.optionalInstant("server_verified_at"),
        .lastTrustedAt = row.optionalInstant("last_trusted_at"),
    };
}

void saveWith(DatabaseConnection& connection, const LocalIdentity& identity) {
    connection.execute(saveStatement(),
                       {identity.userId, normalizedLoginName(identity.loginName),
                        identity.displayName, identity.role, identity.accountMode,
                        flag(identity.enabled), identity.passwordSalt, identity.passwordHash,
                        flag(identity.extensionGranted), permissionsJson(identity.permissions),
                        optionalInstant(identity.serverVerifiedAt),
                        optionalInstant(identity.lastTrustedAt)});
}

void requireOneChangedAccount(const DatabaseConnection& connection) {
    if (connection.changes() == 0)
        throw StateError(QString::fromUtf16(localUserNotFoundSentence));
}

} // namespace

SqlCipherLocalIdentityRepository::SqlCipherLocalIdentityRepository(
    DatabaseConnectionSource& database)
    : m_database(database) {}

bool SqlCipherLocalIdentityRepository::hasAccounts() {
    return m_database.connection()
        .queryOne("SELECT 1 FROM local_user LIMIT 1;", {}, [](const SqlRow&) { return true; })
        .has_value();
}

std::vector<LocalIdentity> SqlCipherLocalIdentityRepository::listAccounts() {
    DatabaseConnection& connection = m_database.connection();
    const SqlDialect& dialect = sqlDialect(connection.engine());
    return connection.queryAll(std::string("SELECT * FROM local_user ORDER BY ")
                                   .append(dialect.orderIgnoringCaseOpen)
                                   .append("login_name")
                                   .append(dialect.orderIgnoringCaseClose)
                                   .append(";"),
                               {}, identityFromRow);
}

std::optional<LocalIdentity>
SqlCipherLocalIdentityRepository::findByLoginName(const QString& loginName) {
    DatabaseConnection& connection = m_database.connection();
    const SqlDialect& dialect = sqlDialect(connection.engine());
    return connection.queryOne(std::string("SELECT * FROM local_user WHERE ")
                                   .append(dialect.equalIgnoringCaseOpen)
                                   .append("login_name")
                                   .append(dialect.equalIgnoringCaseClose)
                                   .append(" LIMIT 1;"),
                               {loginName.trimmed()}, identityFromRow);
}

std::optional<LocalIdentity> SqlCipherLocalIdentityRepository::findByUserId(const QString& userId) {
    return m_database.connection().queryOne("SELECT * FROM local_user WHERE user_id = ? LIMIT 1;",
                                            {userId}, identityFromRow);
}

void SqlCipherLocalIdentityRepository::save(const LocalIdentity& identity) {
    saveWith(m_database.connection(), identity);
}

void SqlCipherLocalIdentityRepository::setEnabled(const QString& userId, bool enabled) {
    DatabaseConnection& connection = m_database.connection();
    connection.execute("UPDATE local_user SET enabled = ? WHERE user_id = ?;",
                       {flag(enabled), userId});
    requireOneChangedAccount(connection);
}

void SqlCipherLocalIdentityRepository::setPassword(const QString& userId,
                                                   const HashedPassword& password) {
    DatabaseConnection& connection = m_database.connection();
    connection.execute(
        "UPDATE local_user SET password_salt = ?, password_hash = ? WHERE user_id = ?;",
        {password.salt, password.hash, userId});
    requireOneChangedAccount(connection);
}

void SqlCipherLocalIdentityRepository::importAccounts(
    const std::vector<LocalIdentity>& identities) {
    runInTransaction(m_database, [&](DatabaseConnection& connection) {
        for (const auto& identity : identities)
            saveWith(connection, identity);
        for (const auto& identity : identities) {
            const auto stored = findByUserId(identity.userId);
            if (!stored || stored->loginName != normalizedLoginName(identity.loginName) ||
                stored->passwordHash != identity.passwordHash)
                throw StateError(QString::fromUtf16(legacyImportUnverifiedSentence));
        }
    });
}

} // namespace tolvane
