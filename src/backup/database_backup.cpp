#include "backup/database_backup.h"
#include "backup/backup_header.h"
#include "backup/database_export.h"
#include "backup/scratch_file.h"
#include "platform/errors.h"
#include "platform/secure_random.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace tolvane {
namespace {

constexpr qint64 copyChunk = 1 << 20;

[[noreturn]] void failWriting(const QString& path, const QFileDevice& file) {
    throw PlatformError(file.error(), u"Unable to write %1: %2"_s.arg(
                                          QDir::toNativeSeparators(path), file.errorString()));
}

// The header, then the exported database's bytes, into a file beside the
// target that replaces it only once it is whole and flushed.
void writeBackupFile(const QString& targetPath, const BackupHeader& header,
                     const QString& databasePath, const BackupProgress& progress, int from,
                     int to) {
    QFile database(databasePath);
    if (!database.open(QIODevice::ReadOnly))
        throw PlatformError(database.error(),
                            u"Unable to read %1: %2"_s.arg(QDir::toNativeSeparators(databasePath),
                                                           database.errorString()));
    QSaveFile target(targetPath);
    if (!target.open(QIODevice::WriteOnly) || target.write(header.encode()) != header.encodedLength)
        failWriting(targetPath, target);
    qint64 copied = 0;
    const qint64 total = database.size();
    while (!database.atEnd()) {
        const QByteArray chunk = database.read(copyChunk);
        if (chunk.isEmpty() && database.error() != QFileDevice::NoError)
            throw PlatformError(database.error(), database.errorString());
        if (target.write(chunk) != chunk.size())
            failWriting(targetPath, target);
        copied += chunk.size();
        reportProgress(progress, from + int((to - from) * copied / std::max<qint64>(total, 1)));
    }
    if (!target.commit())
        failWriting(targetPath, target);
}

} // namespace

void backUpDatabase(SqliteConnection& connection, const QString& targetPath,
                    const QString& passphrase, const BackupProgress& progress) {
    requireBackupPassphrase(passphrase);
    reportProgress(progress, 0);
    BackupHeader header;
    header.salt = secureRandomBytes(backupSaltLength);
    const QByteArray key = deriveBackupKey(passphrase, header.salt, header.iterations);
    header.keyCheck = backupKeyCheck(key);
    reportProgress(progress, 30);

    const ScratchFile exported(targetPath);
    exportEncryptedCopy(connection, exported.path(), key);
    header.databaseLength = std::uint64_t(QFileInfo(exported.path()).size());
    reportProgress(progress, 70);
    writeBackupFile(targetPath, header, exported.path(), progress, 70, 100);
}

} // namespace tolvane
