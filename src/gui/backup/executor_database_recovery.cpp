#include "gui/backup/executor_database_recovery.h"
#include "backup/database_restore.h"
#include "gui/database_executor.h"
#include "platform/errors.h"

namespace tolvane {

ExecutorDatabaseRecovery::ExecutorDatabaseRecovery(DatabaseExecutor& executor, Target target)
    : m_executor(executor)
    , m_target(std::move(target)) {}

QFuture<void> ExecutorDatabaseRecovery::backUp(const QString& targetPath,
                                               const QString& passphrase) {
    return m_executor.runWithProgress(
        [&database = m_target.database, targetPath, passphrase](const BackupProgress& progress) {
            backUpDatabase(database.connection(), targetPath, passphrase, progress);
        });
}

QFuture<void> ExecutorDatabaseRecovery::restore(const QString& backupPath,
                                                const QString& passphrase) {
    return m_executor.runWithProgress(
        [target = m_target, backupPath, passphrase](const BackupProgress& progress) {
            const bool wasOpen = target.database.isOpen();
            target.database.close();
            try {
                restoreDatabase(backupPath, passphrase, target.databasePath(), target.keyStore,
                                target.clock.now(), progress);
            } catch (...) {
                // The database file in place is still the one that was open, so
                // work goes on with it. Should it no longer open, the restore's
                // own failure is still the one reported.
                if (wasOpen) {
                    try {
                        target.database.open();
                    } catch (...) {
                    }
                }
                throw;
            }
            // The data is the backup's now: should it not open, the database
            // stays closed, so that no work of the session before goes on.
            try {
                target.reopen();
            } catch (const std::exception& failure) {
                target.database.close();
                throw RestoredButNotOpened(errorDisplayText(failure));
            }
        });
}

} // namespace tolvane
