#include "app/composition_root.h"
#include "app/data_folder_lock.h"
#include "backup/database_restore.h"
#include "gui/app/already_running_app.h"
#include "gui/app/database_startup_failure_app.h"
#include "gui/app/tolvane_app.h"
#include "gui/backup/backup_texts.h"
#include "gui/deliver.h"
#include "gui/files/qt_file_chooser.h"
#include "gui/widgets/brief_notice.h"
#include "identity/legacy_identity_importer.h"
#include "identity/secure_local_identity_repository.h"
#include "platform/text_constant.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace tolvane {

CompositionRoot::CompositionRoot(std::optional<QString> databaseRoot,
                                 std::unique_ptr<SecureCredentialStorage> credentialStorage,
                                 std::unique_ptr<FileChooser> files)
    : m_credentialStorage(std::move(credentialStorage))
    , m_files(files ? std::move(files) : std::make_unique<QtFileChooser>()) {
    std::optional<QString> keyStoreFile;
    m_databasePath = &LocalSqlCipherDatabase::defaultDatabasePath;
    if (databaseRoot) {
        const QDir root(*databaseRoot);
        keyStoreFile = root.filePath(QString::fromUtf16(keyStoreFileName));
        m_databasePath = [file = root.filePath(QString::fromUtf16(databaseFileName))] {
            return file;
        };
    }
    m_keyStore = std::make_unique<WindowsDatabaseKeyStore>(keyStoreFile);
    m_database = std::make_unique<LocalSqlCipherDatabase>(*m_keyStore, m_databasePath);
    m_steering = std::make_unique<DatabaseSteering>(
        DatabaseLocation::local,
        [database = m_database.get()]() -> LocalSqlCipherDatabase& { return *database; });
    m_recovery = std::make_unique<ExecutorDatabaseRecovery>(
        m_executor, ExecutorDatabaseRecovery::Target{
                        .database = *m_database,
                        .keyStore = *m_keyStore,
                        .databasePath = m_databasePath,
                        .clock = m_clock,
                        // The restore checked every page of the copy it put
                        // in place, just before its migration wrote.
                        .reopen =
                            [this] {
                                openAndImport();
                                m_database->takeDeferredPageCheck();
                            },
                    });
}

// Members go in reverse order: the window first (it hands its last work to
// the executor), then the executor, which finishes that work, then the services.
CompositionRoot::~CompositionRoot() = default;

void CompositionRoot::start() {
    if (!holdDataFolder())
        return;
    deliver(
        this, m_executor.run([this] {
            openAndImport();
            startPageCheck();
        }),
        [this] {
            buildServicesAndShowApplication();
            followPageCheck();
        },
        [this] { showStartupFailure(); });
    // Queued before any screen can ask for work, so that none runs before
    // every page has been found whole.
    m_executor.run([this] { holdWorkUntilPageCheckEnds(); });
}

void CompositionRoot::openAndImport() {
    // The steering opens the database once per run; after a restore closed it,
    // the database itself opens it again.
    m_steering->open();
    m_database->open();
    SqlCipherLocalIdentityRepository accounts(*m_database);
    m_accountsExist = accounts.hasAccounts();
    if (m_accountsExist)
        return;
    // A write follows at once: the earlier release's accounts, or the first
    // administrator. A database without accounts is a new business, so
    // reading all its pages first costs next to nothing.
    m_database->checkEveryPageNow();
    SecureLocalIdentityRepository legacyAccounts(*m_credentialStorage);
    m_accountsExist = LegacyIdentityImporter(legacyAccounts, accounts).importIfRequired() > 0;
}

void CompositionRoot::startPageCheck() {
    std::optional<DeferredPageCheck> check = m_database->takeDeferredPageCheck();
    if (!check)
        return;
    QPromise<void> outcome;
    m_pageCheck = outcome.future();
    outcome.start();
    m_pageCheckThread =
        std::jthread([check = std::move(*check), outcome = std::move(outcome)]() mutable {
            try {
                check.run();
            } catch (...) {
                outcome.setException(std::current_exception());
            }
            outcome.finish();
        });
}

void CompositionRoot::holdWorkUntilPageCheckEnds() {
    if (m_pageCheck && failureOf(*m_pageCheck))
        m_database->close();
}

void CompositionRoot::followPageCheck() {
    if (m_pageCheck)
        deliver(
            this, *m_pageCheck, [] {}, [this] { showStartupFailure(); });
}

QFuture<void> CompositionRoot::backUp(const QString& targetPath, const QString& passphrase) {
    return m_recovery->backUp(targetPath, passphrase);
}

QFuture<void> CompositionRoot::restore(const QString& backupPath, const QString& passphrase) {
    QFuture<void> restoring = m_recovery->restore(backupPath, passphrase);
    // Once the data is replaced, the window of the session before goes in
    // every case: the program starts again at sign-in, or at the failure
    // screen when the restored data will not open.
    deliver(
        this, restoring,
        [this] {
            buildServicesAndShowApplication();
            BriefNotice::post(m_window.get(), text(dataRestoredMessage));
        },
        [this](const std::exception_ptr& failure) {
            try {
                std::rethrow_exception(failure);
            } catch (const RestoredButNotOpened&) {
                showStartupFailure(text(restoredButNotOpenedMessage));
            } catch (...) {
                // A refused restore leaves the data open as it was; the screen
                // that asked shows why.
                if (!m_database->isOpen() &&
                    !qobject_cast<DatabaseStartupFailureApp*>(m_window.get()))
                    showStartupFailure();
            }
        });
    return restoring;
}

// Taken before the key store is read. A second copy shows why it stops and
// touches nothing; a folder that cannot even be found or locked is a failed start.
bool CompositionRoot::holdDataFolder() {
    try {
        m_dataFolderLock = lockDataFolder(QFileInfo(m_databasePath()).absolutePath());
        if (m_dataFolderLock)
            return true;
        show(std::make_unique<AlreadyRunningApp>());
    } catch (const std::exception&) {
        showStartupFailure();
    }
    return false;
}

// After a restore the services built before stay: they reach the database
// through its connection at every step, and work still queued for them runs
// against the restored data.
void CompositionRoot::buildServicesAndShowApplication() {
    if (!m_signInService) {
        m_identityRepository = std::make_unique<SqlCipherLocalIdentityRepository>(*m_database);
        m_customerJobRepository =
            std::make_unique<SqlCipherCustomerJobRepository>(*m_database, m_clock);
        m_signInService = std::make_unique<LocalSignInService>(*m_identityRepository,
                                                               LocalPasswordHasher(), m_clock);
    }
    show(std::make_unique<TolvaneApp>(
        WorkspaceServices{
            .signInService = *m_signInService,
            .database = *m_database,
            .actingUserSeat = *m_customerJobRepository,
            .executor = m_executor,
            .customerJobs = *m_customerJobRepository,
            .scheduling = *m_customerJobRepository,
            .billing = *m_customerJobRepository,
            .printing = m_printing,
            .clock = m_clock,
            .recovery = *this,
            .files = *m_files,
            .userAdministration =
                [repository = m_identityRepository.get()](const LocalIdentity& signedIn) {
                    return LocalUserAdministrationClient(*repository, LocalPasswordHasher(),
                                                         signedIn);
                },
        },
        m_accountsExist));
}

// A restore is offered only while this copy holds the data folder. The files
// earlier restores kept aside are named, so a person can go back to them.
void CompositionRoot::showStartupFailure(const QString& notice) {
    std::optional<RecoveryServices> recovery;
    if (m_dataFolderLock)
        recovery.emplace(RecoveryServices{*this, *m_files, m_clock});
    StartupFailureDetails details{.notice = notice, .keptFiles = {}};
    try {
        details.keptFiles = keptBeforeRestore(m_databasePath(), m_keyStore->storageFile());
    } catch (const TolvaneError&) {
        // No data folder to look in: nothing was kept there either.
    }
    show(std::make_unique<DatabaseStartupFailureApp>(recovery, details));
}

void CompositionRoot::show(std::unique_ptr<QWidget> window) {
    m_window = std::move(window);
    m_window->show();
    emit started();
}

} // namespace tolvane
