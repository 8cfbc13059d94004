#include "identity/local_password_hasher.h"
#include "platform/errors.h"
#include "platform/secure_random.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

using namespace Qt::StringLiterals;

namespace tolvane {
namespace {

QByteArray decodeBase64(const QString& text, const QString& what) {
    auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Characters outside Latin-1 become '?', which the strict decoder rejects too.
    if (!decoded)
        throw FormatError(u"The stored password %1 is not valid base64."_s.arg(what));
    return std::move(*decoded);
}

QString encodeBase64(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64());
}

} // namespace

LocalPasswordHasher::LocalPasswordHasher(int iterations, RandomBytesSource randomSource)
    : m_iterations(iterations)
    , m_randomSource(randomSource ? std::move(randomSource)
                                  : RandomBytesSource(secureRandomBytes)) {
    if (iterations < 1)
        throw InvalidArgument(u"iterations"_s, QString::number(iterations));
}

HashedPassword LocalPasswordHasher::create(const QString& password) const {
    const QByteArray salt = m_randomSource(saltLength);
    return HashedPassword{.hash = encodeBase64(derive(password, salt)), .salt = encodeBase64(salt)};
}

bool LocalPasswordHasher::verify(const QString& password, const QString& storedSalt,
                                 const QString& storedHash) const {
    const QByteArray derived = derive(password, decodeBase64(storedSalt, u"salt"_s));
    const QByteArray expected = decodeBase64(storedHash, u"hash"_s);
    if (derived.size() != expected.size())
        return false;
    // Constant time, so the answer's timing does not reveal where the bytes differ.
    return CRYPTO_memcmp(derived.constData(), expected.constData(),
                         static_cast<size_t>(derived.size())) == 0;
}

QByteArray LocalPasswordHasher::derive(const QString& password, const QByteArray& salt) const {
    const QByteArray secret = password.toUtf8();
    QByteArray key(derivedKeyLength, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(secret.constData(), static_cast<int>(secret.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()),
                          static_cast<int>(salt.size()), m_iterations, EVP_sha256(),
                          derivedKeyLength, reinterpret_cast<unsigned char*>(key.data())) != 1)
        throw PlatformError(static_cast<std::int32_t>(ERR_get_error()),
                            u"The password derivation failed."_s);
    return key;
}

} // namespace tolvane
