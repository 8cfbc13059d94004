#pragma once

#include "backup/database_restore.h"
#include "reliability/business.h"
#include "support/scoped_user_folders.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace tolvane::test {

inline const QString backupPassphrase = QStringLiteral("correct horse battery");
inline const QString backupMarker = QStringLiteral("Brindlemark9Clear");
// The restore clock's 2025-03-05T14:07:09.120Z in the tests' zone, America/Chicago.
inline const QString keptStamp = QStringLiteral("20250305-080709");

// A backup's clear header, and the engine's page, in bytes.
constexpr qsizetype headerLength = 120;
constexpr qsizetype pageSize = 4096;

// A data folder as the program leaves it: the key store and the database,
// holding one record of every kind.
struct DataFolder {
    DataFolder(const QString& path, const QString& text);

    QString databasePath() const { return path + QStringLiteral("/tolvane.db"); }
    QString keyStorePath() const { return path + QStringLiteral("/tolvane-key-store.dat"); }
    QStringList dump() const { return storedDump(databasePath(), keyStorePath()); }
    // Closes the database, as the program does before a restore.
    void close() { business->database.close(); }

    QString path;
    std::unique_ptr<Business> business;
};

// A folder that has never held any data of the program.
struct EmptyFolder {
    explicit EmptyFolder(const QString& path);
    QString databasePath() const { return path + QStringLiteral("/tolvane.db"); }
    QString keyStorePath() const { return path + QStringLiteral("/tolvane-key-store.dat"); }

    QString path;
};

// A backup of a marked business, and a second business, closed as the program
// closes it before a restore, to restore that backup into.
struct RestoreScene {
    RestoreScene();

    ScopedUserFolders folders;
    DataFolder source{folders.path(QStringLiteral("source")), backupMarker};
    QString backup = folders.path(QStringLiteral("backup.tvbackup"));
    DataFolder current{folders.path(QStringLiteral("current")), QStringLiteral("Current data")};
};

// Restores the backup into the files as the program does, at the restore clock's time.
RestoreOutcome restoreInto(const QString& backupPath, const QString& databasePath,
                           const QString& keyStorePath, const QString& typed = backupPassphrase);

} // namespace tolvane::test
