#include "backup/database_restore.h"
#include "backup/backup_header.h"
#include "backup/backup_messages.h"
#include "backup/database_export.h"
#include "backup/file_copy.h"
#include "backup/restore_step_seam.h"
#include "backup/scratch_file.h"
#include "platform/durable_file.h"
#include "platform/errors.h"
#include "platform/file_failure.h"
#include "platform/wiped.h"
#include "storage/keyed_connection.h"
#include "storage/schema_migration.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace tolvane {
namespace {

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

// Keeps the file also under prefix + local YYYYMMDD-HHMMSS + suffix in its
// own folder, with -2, -3 … after the time when that name is taken. The file
// stays where it is, and no file is ever replaced.
QString keepBeside(const QString& path, const char16_t* prefix, const QString& suffix,
                   Instant now) {
    const QDir folder = QFileInfo(path).dir();
    const QString stamp = QDateTime::fromMSecsSinceEpoch(millisecondTime(now))
                              .toLocalTime()
                              .toString(u"yyyyMMdd-HHmmss"_s);
    for (int attempt = 1;; ++attempt) {
        const QString name = QString::fromUtf16(prefix) + stamp +
                             (attempt > 1 ? u"-%1"_s.arg(attempt) : QString()) + suffix;
        const QString target = folder.filePath(name);
        if (keepUnderNewName(path, target))
            return target;
    }
}

// This machine's database key. A key store that cannot be read is kept
// beside and replaced by one with a new key: the database it belonged to is
// replaced anyway, and stays openable with it should it become readable again.
QByteArray machineKey(WindowsDatabaseKeyStore& keyStore, Instant now, RestoreOutcome& outcome) {
    try {
        if (auto existing = keyStore.existingKey()) {
            const WipedOnExit wiped(*existing);
            return decodeDatabaseKey(*existing);
        }
    } catch (const TolvaneError&) {
        outcome.previousKeyStore =
            keepBeside(keyStore.storageFile(), previousKeyStorePrefix, u".dat"_s, now);
        restore_step_seam::passed(RestoreStep::keyStoreKept);
        QString key = keyStore.replaceWithNewKey();
        const WipedOnExit wiped(key);
        restore_step_seam::passed(RestoreStep::keyStoreReplaced);
        return decodeDatabaseKey(key);
    }
    QString key = keyStore.getOrCreateKey();
    const WipedOnExit wiped(key);
    return decodeDatabaseKey(key);
}

// After a failed restore the database is still the one the kept key store
// belongs to, so that store goes back under its name over the new one, in one
// rename. Should that fail too, the start that follows fails and names it.
void putBackKeyStore(const QString& file, const RestoreOutcome& outcome) {
    if (!outcome.previousKeyStore)
        return;
    try {
        replaceFile(*outcome.previousKeyStore, file);
    } catch (const TolvaneError&) {
    }
}

// A journal left beside the database belongs to that file alone: it goes
// with it under the kept name, and must not stay beside the restored copy,
// which the engine would otherwise "roll back" with the old file's pages.
void keepJournalWith(const QString& journal, const QString& keptDatabase) {
    const QString keptJournal = keptDatabase + u"-journal"_s;
    QFile left(journal);
    if (!keepUnderNewName(journal, keptJournal))
        failFileAccess(u"move"_s, journal, left);
    if (!left.remove()) {
        QFile::remove(keptJournal);
        failFileAccess(u"move"_s, journal, left);
    }
}

// Puts the restored copy under the database's name in one rename over it,
// after the database it replaces was kept under its before-restore name: a
// crash at any moment leaves the one or the other in place, and never
// neither. A failure before the rename leaves the files as they were.
void putInPlace(ScratchFile& restored, const QString& databasePath,
                WindowsDatabaseKeyStore& keyStore, Instant now, RestoreOutcome& outcome) {
    const QString journal = databasePath + u"-journal"_s;
    if (QFileInfo::exists(databasePath)) {
        outcome.previousDatabase = keepBeside(databasePath, previousDatabasePrefix, u".db"_s, now);
        restore_step_seam::passed(RestoreStep::previousDataKept);
    }
    bool journalKept = false;
    try {
        if (outcome.previousDatabase && QFileInfo::exists(journal)) {
            keepJournalWith(journal, *outcome.previousDatabase);
            journalKept = true;
            restore_step_seam::passed(RestoreStep::journalKept);
        }
        keyStore.markKeyUsed();
        restore_step_seam::passed(RestoreStep::keyMarkedUsed);
        replaceFile(restored.path(), databasePath);
    } catch (...) {
        if (journalKept)
            QFile::rename(*outcome.previousDatabase + u"-journal"_s, journal);
        if (outcome.previousDatabase)
            QFile::remove(*outcome.previousDatabase);
        throw;
    }
    restored.keep();
    restore_step_seam::passed(RestoreStep::restoredInPlace);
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
    QByteArray key = deriveBackupKey(passphrase, header.salt, header.iterations);
    const WipedOnExit wipedKey(key);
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
    try {
        QByteArray localKey = machineKey(keyStore, now, outcome);
        const WipedOnExit wipedLocalKey(localKey);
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
        putInPlace(restored, databasePath, keyStore, now, outcome);
    } catch (...) {
        putBackKeyStore(keyStore.storageFile(), outcome);
        throw;
    }
    reportProgress(progress, 100);
    return outcome;
}

QStringList keptBeforeRestore(const QString& databasePath, const QString& keyStorePath) {
    QStringList kept;
    const auto collect = [&](const QString& beside, const char16_t* prefix, const QString& suffix) {
        const QDir folder = QFileInfo(beside).dir();
        for (const QString& name : folder.entryList({QString::fromUtf16(prefix) + u'*' + suffix},
                                                    QDir::Files, QDir::Name))
            kept << QDir::toNativeSeparators(folder.filePath(name));
    };
    collect(databasePath, previousDatabasePrefix, u".db"_s);
    collect(keyStorePath, previousKeyStorePrefix, u".dat"_s);
    return kept;
}

} // namespace tolvane
