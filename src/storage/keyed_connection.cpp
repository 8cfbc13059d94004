#include "storage/keyed_connection.h"
#include "platform/errors.h"
#include "platform/wiped.h"
#include "storage/local_sqlcipher_database.h"

#include <QMutex>

#include <sqlcipher/sqlite3.h>

using namespace Qt::StringLiterals;

namespace tolvane {

QByteArray decodeDatabaseKey(const QString& keyText) {
    QByteArray encoded = keyText.toLatin1();
    const WipedOnExit wiped(encoded);
    const auto decoded = QByteArray::fromBase64Encoding(
        encoded, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || keyText.contains(u'+') || keyText.contains(u'/'))
        throw FormatError(u"The database key is not valid base64url text."_s);
    return *decoded;
}

namespace {

// The text around the key's raw literal, made in one buffer sized beforehand,
// so that no copy of the digits is left behind in freed memory.
std::string aroundRawKey(std::string_view before, const QByteArray& key, std::string_view after) {
    QByteArray digits = key.toHex();
    const WipedOnExit wiped(digits);
    std::string text;
    text.reserve(before.size() + size_t(digits.size()) + 3 + after.size());
    text.append(before).append("x'").append(digits.constData(), size_t(digits.size()));
    text.append("'").append(after);
    return text;
}

} // namespace

std::string rawKeyLiteral(const QByteArray& key) {
    return aroundRawKey({}, key, {});
}

std::unique_ptr<SqliteConnection> openKeyedConnectionUnchecked(const QString& path,
                                                               const QByteArray& key,
                                                               SqliteConnection::Access access) {
    auto connection = std::make_unique<SqliteConnection>(path, access);
    // Leaving this function by an exception destroys the connection, closing it.
    // The engine would otherwise write its own diagnostics to standard error.
    connection->execute("PRAGMA cipher_log_level = NONE;");
    std::string keyStatement = aroundRawKey("PRAGMA key = \"", key, "\";");
    {
        const WipedOnExit wiped(keyStatement);
        connection->executeOnce(keyStatement);
    }
    const bool isSqlCipher =
        connection->queryOne("PRAGMA cipher_version;", {}, [](const SqlRow&) { return true; })
            .value_or(false);
    if (!isSqlCipher)
        throw StateError(QString::fromUtf16(engineNotSqlCipherSentence));
    connection->execute("SELECT count(*) FROM sqlite_master;");
    return connection;
}

void checkEveryPage(SqliteConnection& connection) {
    // The check reads each page's authentication code from the file, so a
    // page damaged on disk stops here instead of failing some later read, or
    // a write made on top of it.
    if (const auto damage =
            connection.queryOne("PRAGMA cipher_integrity_check;", {}, [](const SqlRow& row) {
                return row.text("cipher_integrity_check");
            }))
        throw DatabaseError(SQLITE_CORRUPT, *damage);
}

std::unique_ptr<SqliteConnection> openKeyedConnection(const QString& path, const QByteArray& key) {
    auto connection = openKeyedConnectionUnchecked(path, key);
    checkEveryPage(*connection);
    return connection;
}

DeferredPageCheck::DeferredPageCheck(QString path, QByteArray key)
    : m_path(std::move(path))
    , m_key(std::move(key)) {}

DeferredPageCheck::DeferredPageCheck(DeferredPageCheck&& other) noexcept
    : m_path(std::move(other.m_path))
    , m_key(std::move(other.m_key)) {}

DeferredPageCheck& DeferredPageCheck::operator=(DeferredPageCheck&& other) noexcept {
    if (this != &other) {
        // The key held until now is wiped as it goes.
        const DeferredPageCheck previous(std::move(*this));
        m_path = std::move(other.m_path);
        m_key = std::move(other.m_key);
    }
    return *this;
}

DeferredPageCheck::~DeferredPageCheck() {
    const WipedOnExit wiped(m_key);
}

void DeferredPageCheck::run() const {
    page_check_seam::reached();
    const auto connection =
        openKeyedConnectionUnchecked(m_path, m_key, SqliteConnection::Access::readOnly);
    checkEveryPage(*connection);
}

#ifdef TOLVANE_TEST_SEAMS
namespace page_check_seam {
namespace {

QMutex holdLock;
std::function<void()> chosenHold;

} // namespace

void holdWith(std::function<void()> hold) {
    const QMutexLocker locked(&holdLock);
    chosenHold = std::move(hold);
}

void reached() {
    std::function<void()> hold;
    {
        const QMutexLocker locked(&holdLock);
        hold = chosenHold;
    }
    if (hold)
        hold();
}

} // namespace page_check_seam
#endif

} // namespace tolvane
