#include "backup/backup_header.h"
#include "backup/backup_messages.h"
#include "platform/errors.h"
#include "platform/wiped.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <openssl/err.h>
#include <openssl/evp.h>

using namespace Qt::StringLiterals;

namespace tolvane {
namespace {

constexpr char magic[] = "Tolvane Services backup\n";
constexpr int magicLength = sizeof(magic) - 1;
constexpr std::uint32_t formatVersion = 1;
constexpr int keyLength = 32;
constexpr int checksumLength = 32;
// A stated count beyond this is no backup of ours; it would only stall the restore.
constexpr std::uint32_t maximumIterations = backupIterations * 10;

static_assert(BackupHeader::encodedLength ==
              magicLength + 4 + 4 + backupSaltLength + 8 + keyLength + checksumLength);

template <typename Number> void append(QByteArray& bytes, Number value) {
    char buffer[sizeof(Number)];
    qToBigEndian(value, buffer);
    bytes.append(buffer, sizeof(Number));
}

template <typename Number> Number read(const QByteArray& bytes, int& offset) {
    const Number value = qFromBigEndian<Number>(bytes.constData() + offset);
    offset += sizeof(Number);
    return value;
}

QByteArray checksum(QByteArrayView bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

} // namespace

QByteArray BackupHeader::encode() const {
    QByteArray bytes(magic, magicLength);
    append(bytes, formatVersion);
    append(bytes, iterations);
    bytes += salt;
    append(bytes, databaseLength);
    bytes += keyCheck;
    bytes += checksum(bytes);
    return bytes;
}

BackupHeader BackupHeader::decode(const QByteArray& bytes, std::int64_t fileLength) {
    if (!bytes.startsWith(QByteArrayView(magic, magicLength)))
        refuse(notABackupSentence);
    if (bytes.size() < encodedLength)
        refuse(damagedBackupSentence);
    int offset = magicLength;
    const auto version = read<std::uint32_t>(bytes, offset);
    // A later format may lay out the rest differently, so it is judged first.
    if (version > formatVersion)
        refuse(newerBackupSentence);
    const QByteArrayView covered(bytes.constData(), encodedLength - checksumLength);
    if (version != formatVersion || checksum(covered) != bytes.mid(covered.size(), checksumLength))
        refuse(damagedBackupSentence);

    BackupHeader header;
    header.iterations = read<std::uint32_t>(bytes, offset);
    header.salt = bytes.mid(offset, backupSaltLength);
    offset += backupSaltLength;
    header.databaseLength = read<std::uint64_t>(bytes, offset);
    header.keyCheck = bytes.mid(offset, keyLength);
    if (header.iterations < backupIterations || header.iterations > maximumIterations ||
        header.databaseLength == 0 ||
        header.databaseLength != std::uint64_t(fileLength - encodedLength))
        refuse(damagedBackupSentence);
    return header;
}

QByteArray deriveBackupKey(const QString& passphrase, const QByteArray& salt,
                           std::uint32_t iterations) {
    QByteArray secret = passphrase.toUtf8();
    const WipedOnExit wiped(secret);
    QByteArray key(keyLength, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(secret.constData(), static_cast<int>(secret.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()),
                          static_cast<int>(salt.size()), static_cast<int>(iterations), EVP_sha256(),
                          keyLength, reinterpret_cast<unsigned char*>(key.data())) != 1)
        throw PlatformError(static_cast<std::int32_t>(ERR_get_error()),
                            u"The backup key derivation failed."_s);
    return key;
}

QByteArray backupKeyCheck(const QByteArray& key) {
    return checksum(QByteArray("Tolvane Services backup key check\n") + key);
}

void requireBackupPassphrase(const QString& passphrase) {
    if (passphrase.size() < minimumBackupPassphraseLength)
        throw InvalidArgument(u"passphrase"_s,
                              QString::fromUtf16(backupPassphraseTooShortSentence));
}

} // namespace tolvane
