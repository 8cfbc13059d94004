#include "backup/database_backup.h"
#include "backup/backup_header.h"
#include "backup/database_export.h"
#include "backup/file_copy.h"
#include "backup/scratch_file.h"
#include "platform/errors.h"
#include "platform/file_failure.h"
#include "platform/secure_random.h"
#include "platform/wiped.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace tolvane {
namespace {

// The header, then the exported database's bytes, into a file beside the
// target that replaces it only once it is whole and flushed.
void writeBackupFile(const QString& targetPath, const BackupHeader& header,
                     const QString& databasePath, const BackupProgress& progress, int from,
                     int to) {
    QFile database(databasePath);
    if (!database.open(QIODevice::ReadOnly))
        failFileAccess(u"read"_s, databasePath, database);
    QSaveFile target(targetPath);
    if (!target.open(QIODevice::WriteOnly) || target.write(header.encode()) != header.encodedLength)
        failFileAccess(u"write"_s, targetPath, target);
    const qint64 total = std::max<qint64>(database.size(), 1);
    copyRemainingBytes(database, target, [&](qint64 copied) {
        reportProgress(progress, from + int((to - from) * copied / total));
    });
    if (!target.commit())
        failFileAccess(u"write"_s, targetPath, target);
}

} // namespace

void backUpDatabase(SqliteConnection& connection, const QString& targetPath,
                    const QString& passphrase, const BackupProgress& progress) {
    requireBackupPassphrase(passphrase);
    reportProgress(progress, 0);
    BackupHeader header;
    header.salt = secureRandomBytes(backupSaltLength);
    QByteArray key = deriveBackupKey(passphrase, header.salt, header.iterations);
    const WipedOnExit wiped(key);
    header.keyCheck = backupKeyCheck(key);
    reportProgress(progress, 30);

    const ScratchFile exported(targetPath);
    exportEncryptedCopy(connection, exported.path(), key);
    header.databaseLength = std::uint64_t(QFileInfo(exported.path()).size());
    reportProgress(progress, 70);
    writeBackupFile(targetPath, header, exported.path(), progress, 70, 100);
}

} // namespace tolvane
