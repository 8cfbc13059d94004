#pragma once

#include "gui/backup/database_recovery.h"
#include "storage/instant.h"
#include "storage/local_sqlcipher_database.h"
#include "storage/windows_database_key_store.h"

#include <functional>

namespace tolvane {

class DatabaseExecutor;

// Backs up and restores the program's one database on the executor, through
// its one connection. A restore closes the database, replaces its file, and
// opens it again with reopen (on the worker); when the restore is refused or
// fails, the database that was open is opened again as it was. When the data
// was replaced but reopen fails, the database is left closed and the restore
// fails with RestoredButNotOpened.
class ExecutorDatabaseRecovery final : public DatabaseRecovery {
public:
    struct Target {
        LocalSqlCipherDatabase& database;
        WindowsDatabaseKeyStore& keyStore;
        DatabasePathProvider databasePath;
        const Clock& clock;
        // Opens the restored database as a start does.
        std::function<void()> reopen;
    };

    ExecutorDatabaseRecovery(DatabaseExecutor& executor, Target target);

    QFuture<void> backUp(const QString& targetPath, const QString& passphrase) override;
    QFuture<void> restore(const QString& backupPath, const QString& passphrase) override;

private:
    DatabaseExecutor& m_executor;
    Target m_target;
};

} // namespace tolvane
