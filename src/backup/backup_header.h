#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace tolvane {

inline constexpr int minimumBackupPassphraseLength = 12;
// PBKDF2-HMAC-SHA-256 rounds for a new backup's key.
inline constexpr std::uint32_t backupIterations = 600000;
inline constexpr int backupSaltLength = 16;

// The clear header in front of a backup's encrypted database: what it takes
// to derive the key from the passphrase, a value that tells a wrong
// passphrase from a damaged file, and the database's length. A checksum over
// it tells damage from a foreign file.
struct BackupHeader {
    std::uint32_t iterations = backupIterations;
    QByteArray salt;
    QByteArray keyCheck;
    std::uint64_t databaseLength = 0;

    static constexpr int encodedLength = 120;

    QByteArray encode() const;
    // Reads the header of a file of fileLength bytes that starts with bytes.
    // Throws a StateError with the refusal sentence for a file that is no
    // backup, a backup of a newer format, or a damaged one.
    static BackupHeader decode(const QByteArray& bytes, std::int64_t fileLength);
};

// The backup's raw database key, derived from the passphrase.
QByteArray deriveBackupKey(const QString& passphrase, const QByteArray& salt,
                           std::uint32_t iterations);
// The one-way check value of a key, kept in the header.
QByteArray backupKeyCheck(const QByteArray& key);

// Throws the InvalidArgument for a passphrase shorter than the minimum.
void requireBackupPassphrase(const QString& passphrase);

} // namespace tolvane
