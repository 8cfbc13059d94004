#pragma once

#include "backup/database_backup.h"
#include "storage/instant.h"
#include "storage/windows_database_key_store.h"

#include <QString>

#include <optional>

namespace tolvane {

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
// to the current schema, and only then put in place; the database it replaces
// is kept beside it as tolvane-before-restore-YYYYMMDD-HHMMSS.db (local time
// of now), never over an existing file. A key store that cannot be read is
// kept beside the same way and a new one made.
RestoreOutcome restoreDatabase(const QString& backupPath, const QString& passphrase,
                               const QString& databasePath, WindowsDatabaseKeyStore& keyStore,
                               Instant now, const BackupProgress& progress = {});

} // namespace tolvane
