#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace tolvane {

// A new password's stored form: base64 hash and base64 salt.
struct HashedPassword {
    QString hash;
    QString salt;

    bool operator==(const HashedPassword&) const = default;
};

// Source of salt bytes; the secure random source outside tests.
using RandomBytesSource = std::function<QByteArray(int count)>;

// PBKDF2-HMAC-SHA-256 password hashing with a 32-byte random salt and a
// 32-byte derived key, both stored as standard base64.
class LocalPasswordHasher {
public:
    static constexpr int productionIterations = 210000;
    static constexpr int saltLength = 32;
    static constexpr int derivedKeyLength = 32;

    explicit LocalPasswordHasher(int iterations = productionIterations,
                                 RandomBytesSource randomSource = {});

    int iterations() const { return m_iterations; }

    // A fresh salt and the hash of the password (its UTF-8 bytes, as typed).
    HashedPassword create(const QString& password) const;
    // Whether the password derives the stored hash with the stored salt, in
    // time independent of where the bytes differ. A salt or hash that is not
    // valid base64 throws FormatError.
    bool verify(const QString& password, const QString& storedSalt,
                const QString& storedHash) const;

private:
    QByteArray derive(const QString& password, const QByteArray& salt) const;

    int m_iterations;
    RandomBytesSource m_randomSource;
};

} // namespace tolvane
