#pragma once

#include "storage/sqlite_connection.h"

#include <QString>

#include <functional>

namespace tolvane {

// How far a backup or a restore has come, from 0 to 100.
using BackupProgress = std::function<void(int percent)>;

inline void reportProgress(const BackupProgress& progress, int percent) {
    if (progress)
        progress(percent);
}

// Writes a backup of the open database to targetPath: the clear header,
// then the database exported by the engine under a key derived from the
// passphrase, so no page reaches the disk unencrypted. The file is written
// beside the target and renamed into place only when whole; a failure
// leaves nothing under the target's name and no file beside it. Runs on the
// database's one connection, so no other work changes the data meanwhile.
// Throws InvalidArgument for a passphrase shorter than 12 characters.
void backUpDatabase(SqliteConnection& connection, const QString& targetPath,
                    const QString& passphrase, const BackupProgress& progress = {});

} // namespace tolvane
