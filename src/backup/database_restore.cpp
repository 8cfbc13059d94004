#include "backup/database_restore.h"
#include "backup/backup_header.h"
#include "backup/backup_messages.h"
#include "backup/database_export.h"
#include "backup/file_copy.h"
#include "backup/scratch_file.h"
#include "platform/errors.h"
#include "platform/file_failure.h"
#include "storage/keyed_connection.h"
#include "storage/schema_migration.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace tolvane {
namespace {

constexpr auto previousDatabasePrefix = u"tolvane-before-restore-";
constexpr auto previousKeyStorePrefix = u"tolvane-key-store-before-restore-";

// The backup's database, after its header, as a file of its own the engine can open.
void extractDatabase(QFile& backup, const QString& targetPath) {
    QFile target(targetPath);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate))
        failFileAccess(u"write"_s, targetPath, target);
    copyRemainingBytes(backup, target);
    if (!target.flush())
        failFileAccess(u"write"_s, targetPath, target);
}

// Opens the backup's database with its key and refuses it unless every page
// holds, the engine finds it whole, and its schema is one this program knows.
std::unique_ptr<SqliteConnection> openCheckedBackup(const QString& path, const QByteArray& key) {
    try {
        auto connection = openKeyedConnection(path, key);
        if (connection->userVersion() > currentSchemaVersion)
            refuse(newerBackupSentence);
        const auto verdict =
            connection->queryOne("PRAGMA integrity_check;", {},
                                 [](const SqlRow& row) { return row.text("integrity_check"); });
        if (verdict != u"ok"_s)
            refuse(damagedBackupSentence);
        return connection;
    } catch (const DatabaseError&) {
        // The key fits the header's check, so the pages themselves are damaged.
        refuse(damagedBackupSentence);
    }
}

// Moves the file aside under prefix + local YYYYMMDD-HHMMSS + suffix in its own
// folder, with -2, -3 … after the time when that name is taken. Never replaces
// a file.
QString moveAside(const QString& path, const char16_t* prefix, const QString& suffix, Instant now) {
    const QDir folder = QFileInfo(path).dir();
    const QString stamp = QDateTime::fromMSecsSinceEpoch(millisecondTime(now))
                              .toLocalTime()
                              .toString(u"yyyyMMdd-HHmmss"_s);
    for (int attempt = 1;; ++attempt) {
        const QString name = QString::fromUtf16(prefix) + stamp +
                             (attempt > 1 ? u"-%1"_s.arg(attempt) : QString()) + suffix;
        const QString target = folder.filePath(name);
        if (QFileInfo::exists(target))
            continue;
        QFile file(path);
        if (file.rename(target))
            return target;
        if (!QFileInfo::exists(target))
            failFileAccess(u"move"_s, path, file);
    }
}

// This machine's database key. A key store that cannot be read is kept aside
// and a new one made: the database it belonged to is replaced anyway, and
// stays openable with it should that store become readable again.
QByteArray machineKey(WindowsDatabaseKeyStore& keyStore, Instant now, RestoreOutcome& outcome) {
    const QString file = keyStore.storageFile();
    try {
        if (auto key = keyStore.existingKey())
            return decodeDatabaseKey(*key);
    } catch (const TolvaneError&) {
        outcome.previousKeyStore = moveAside(file, previousKeyStorePrefix, u".dat"_s, now);
    }
    return decodeDatabaseKey(keyStore.getOrCreateKey());
}

// After a failed restore the database is still the one the set-aside key
// store belongs to, so that store goes back under its name in place of the
// new one made for the restore.
void putBackKeyStore(const QString& file, const RestoreOutcome& outcome) {
    if (!outcome.previousKeyStore)
        return;
    if (QFile::remove(file))
        QFile::rename(*outcome.previousKeyStore, file);
}

// Puts the restored copy under the database's name, keeping the database it
// replaces (and a journal left beside it, which belongs to that file alone).
void putInPlace(ScratchFile& restored, const QString& databasePath, Instant now,
                RestoreOutcome& outcome) {
    const QString journal = databasePath + u"-journal"_s;
    if (QFileInfo::exists(databasePath)) {
        outcome.previousDatabase = moveAside(databasePath, previousDatabasePrefix, u".db"_s, now);
        QFile leftJournal(journal);
        if (leftJournal.exists() &&
            !leftJournal.rename(*outcome.previousDatabase + u"-journal"_s)) {
            QFile::rename(*outcome.previousDatabase, databasePath);
            failFileAccess(u"move"_s, journal, leftJournal);
        }
    }
    QFile copy(restored.path());
    if (!copy.rename(databasePath)) {
        if (outcome.previousDatabase) {
            QFile::rename(*outcome.previousDatabase + u"-journal"_s, journal);
            QFile::rename(*outcome.previousDatabase, databasePath);
        }
        failFileAccess(u"move"_s, restored.path(), copy);
    }
    restored.keep();
}

} // namespace

RestoreOutcome restoreDatabase(const QString& backupPath, const QString& passphrase,
                               const QString& databasePath, WindowsDatabaseKeyStore& keyStore,
                               Instant now, const BackupProgress& progress) {
    requireBackupPassphrase(passphrase);
    reportProgress(progress, 0);
    QFile backup(backupPath);
    if (!backup.open(QIODevice::ReadOnly))
        failFileAccess(u"read"_s, backupPath, backup);
    const BackupHeader header =
        BackupHeader::decode(backup.read(BackupHeader::encodedLength), backup.size());
    const QByteArray key = deriveBackupKey(passphrase, header.salt, header.iterations);
    if (backupKeyCheck(key) != header.keyCheck)
        refuse(wrongBackupPassphraseSentence);
    reportProgress(progress, 30);

    const ScratchFile extracted(databasePath);
    extractDatabase(backup, extracted.path());
    backup.close();
    auto source = openCheckedBackup(extracted.path(), key);
    reportProgress(progress, 50);

    // Nothing has been touched up to here.
    RestoreOutcome outcome;
    const QByteArray localKey = machineKey(keyStore, now, outcome);
    try {
        ScratchFile restored(databasePath);
        exportEncryptedCopy(*source, restored.path(), localKey);
        source.reset();
        reportProgress(progress, 75);
        {
            auto copy = openKeyedConnection(restored.path(), localKey);
            copy->execute("PRAGMA foreign_keys = ON;");
            migrateSchema(*copy);
        }
        reportProgress(progress, 90);
        putInPlace(restored, databasePath, now, outcome);
    } catch (...) {
        putBackKeyStore(keyStore.storageFile(), outcome);
        throw;
    }
    reportProgress(progress, 100);
    return outcome;
}

} // namespace tolvane
