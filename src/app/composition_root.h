#pragma once

#include "gui/backup/executor_database_recovery.h"
#include "gui/database_executor.h"
#include "gui/files/file_chooser.h"
#include "gui/pages/change_notices.h"
#include "gui/pages/office_server_link.h"
#include "gui/pages/workspace_services.h"
#include "gui/printing/qt_print_service.h"
#include "identity/local_sign_in_service.h"
#include "identity/sqlcipher_local_identity_repository.h"
#include "platform/secure_credential_storage.h"
#include "repository/sqlcipher_customer_job_repository.h"
#include "storage/database_steering.h"
#include "storage/instant.h"
#include "storage/local_sqlcipher_database.h"
#include "storage/windows_database_key_store.h"

#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace tolvane {

// Builds every long-lived object of the program in its fixed order, opens the
// database once and shows the root application, or the startup failure
// screen when anything from the open onwards fails. A restore from a backup
// starts the program again from the open, with the same executor and the
// data folder still held. A desk kept on an office's server shows the root
// application over the server's data instead; the file stays open beside it,
// so the desk can go back to it at once.
class CompositionRoot final : public QObject, public DatabaseRecovery, public OfficeServerLink {
    Q_OBJECT

public:
    // With a root, the key store and the database file live in that folder;
    // without, in their default locations. Accounts of the earlier release
    // are looked for in the given credential storage; files are chosen
    // through the given dialogs.
    explicit CompositionRoot(
        std::optional<QString> databaseRoot,
        std::unique_ptr<SecureCredentialStorage> credentialStorage = systemCredentialStorage(),
        std::unique_ptr<FileChooser> files = nullptr);
    ~CompositionRoot() override;

    // Opens the database and imports the earlier release's accounts on the
    // worker thread, then shows the outcome.
    void start();
    QWidget* rootWindow() const { return m_window.get(); }

    QFuture<void> backUp(const QString& targetPath, const QString& passphrase) override;
    // After success a new root application starts at sign-in with the
    // restored data, saying that it was restored. When the data was replaced
    // but will not open, and after any failure that leaves no open database,
    // the startup failure screen replaces the window.
    QFuture<void> restore(const QString& backupPath, const QString& passphrase) override;

    bool inOffice() const override { return m_office != nullptr; }
    std::optional<OfficeServerSettings> keptSettings() override;
    std::optional<QString> keptPassword() override;
    QFuture<OfficeDatabaseState> check(const OfficeServerSettings& settings,
                                       const QString& password) override;
    QFuture<void> setUp(const OfficeServerSettings& settings, const QString& password) override;
    QFuture<BusinessMoveResult> moveBusiness(const OfficeServerSettings& settings,
                                             const QString& password,
                                             BusinessMoveProgress progress) override;
    QFuture<void> restoreBackup(const OfficeServerSettings& settings, const QString& password,
                                const QString& backupPath, const QString& passphrase) override;
    void useOffice(const OfficeServerSettings& settings, const QString& password) override;
    void useThisComputer() override;
    OfficeServerWatch& serverWatch() override { return m_serverWatch; }
    QFuture<void> retryServer() override;

signals:
    // The root window is shown.
    void started();

private:
    struct OfficeServices;

    QString officeSettingsFile() const;
    // Replaces the office's services by new ones over the settings, or by
    // none; the ones replaced go once the work queued for them has run.
    void replaceOfficeServices(const std::optional<OfficeServerSettings>& settings);
    void showAfterCurrentEvent(std::function<WorkspaceServices()> services);
    WorkspaceServices fileWorkspaceServices();
    WorkspaceServices officeWorkspaceServices();
    bool holdDataFolder();
    // On the worker: the open of a start, then the earlier release's accounts.
    void openAndImport();
    // On the worker, after the start's open: the check of every page that the
    // open left, started on a thread of its own.
    void startPageCheck();
    // On the worker, as its first work after the start's open: waits for the
    // page check, and closes the database when a page is damaged, so that no
    // work held behind reaches the file.
    void holdWorkUntilPageCheckEnds();
    // The failure screen replaces the window when the page check fails.
    void followPageCheck();
    void buildServicesAndShowApplication();
    // The notice says what just happened, when there is something to say.
    void showStartupFailure(const QString& notice = QString());
    void show(std::unique_ptr<QWidget> window);

    // First, so it is released last, after everything that used the folder.
    std::unique_ptr<QLockFile> m_dataFolderLock;
    DatabasePathProvider m_databasePath;
    SystemClock m_clock;
    QtPrintService m_printing;
    std::unique_ptr<WindowsDatabaseKeyStore> m_keyStore;
    std::unique_ptr<LocalSqlCipherDatabase> m_database;
    std::unique_ptr<DatabaseSteering> m_steering;
    std::unique_ptr<SecureCredentialStorage> m_credentialStorage;
    std::unique_ptr<SqlCipherLocalIdentityRepository> m_identityRepository;
    std::unique_ptr<SqlCipherCustomerJobRepository> m_customerJobRepository;
    std::unique_ptr<LocalSignInService> m_signInService;
    std::unique_ptr<FileChooser> m_files;
    std::unique_ptr<ExecutorDatabaseRecovery> m_recovery;
    // What the last open found, so the first page shows sign-in or setup at
    // once, while the executor may still be held by the page check.
    bool m_accountsExist = false;
    // The page check's outcome; none when the open checked every page itself.
    std::optional<QFuture<void>> m_pageCheck;
    // The check cannot be stopped part way (the engine reads the whole file in
    // one call): closing the program meanwhile lets it end, then joins it.
    std::jthread m_pageCheckThread;
    // Where the office's listener posts what the other desks changed; it
    // outlives the office's services, which hold the listener.
    ChangeNotices m_changeNotices;
    // The office's services while the desk works on its data.
    std::shared_ptr<OfficeServices> m_office;
    // Told from the executor while it runs, so it outlives it.
    OfficeServerWatch m_serverWatch;
    // Declared after the services it runs against, so it is stopped first.
    DatabaseExecutor m_executor;
    // Checks and set-ups of office servers, beside the executor's work.
    DatabaseExecutor m_connectionChecks;
    std::unique_ptr<QWidget> m_window;
};

} // namespace tolvane
