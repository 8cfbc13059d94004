#pragma once

#include "backup/database_backup.h"
#include "storage/instant.h"
#include "storage/windows_database_key_store.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tolvane {

// The names a restore keeps the replaced files under, before the local time
// YYYYMMDD-HHMMSS and the file's own extension.
inline constexpr auto previousDatabasePrefix = u"tolvane-before-restore-";
inline constexpr auto previousKeyStorePrefix = u"tolvane-key-store-before-restore-";

// What a restore set aside: the database it replaced and, when the key store
// could not be read, that key store. Each under a dated name in its own folder.
struct RestoreOutcome {
    std::optional<QString> previousDatabase;
    std::optional<QString> previousKeyStore;
};

// Replaces the closed database at databasePath with the backup's data. The
// backup is opened with the passphrase's key and checked before anything is
// touched: a file that is no backup, a wrong passphrase, a damaged file or
// one from a newer version is refused with its StateError and changes no
// file. Then its data is copied under this machine's database key, migrated
// to the current schema, and only then put in place, in one rename over the
// database; the database it replaces is first kept beside it as
// tolvane-before-restore-YYYYMMDD-HHMMSS.db (local time of now), never over
// an existing file. A crash at any moment leaves the old data or the restored
// data under the database's name. A key store that cannot be read is kept
// beside the same way and replaced by a new one; a failed restore puts it back.
// The key store records that its key holds data.
RestoreOutcome restoreDatabase(const QString& backupPath, const QString& passphrase,
                               const QString& databasePath, WindowsDatabaseKeyStore& keyStore,
                               Instant now, const BackupProgress& progress = {});

// The files restores kept beside the database and beside the key store, as
// full paths, the databases first, each kind oldest first.
QStringList keptBeforeRestore(const QString& databasePath, const QString& keyStorePath);

} // namespace tolvane
