#include "app/composition_root.h"
#include "app/data_folder_lock.h"
#include "backup/database_restore.h"
#include "backup/office_backup.h"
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
#include "storage/office_change_listener.h"
#include "storage/office_database.h"
#include "storage/postgres_schema.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace tolvane {

// The stores and accounts of the office's server, as a desk uses them.
struct CompositionRoot::OfficeServices {
    OfficeServices(const PostgresSettings& settings, Clock& clock, ServerReachability reachability,
                   ChangeNotices& notices)
        : database(settings, std::move(reachability))
        , identity(database)
        , repository(database, clock)
        , signIn(identity, LocalPasswordHasher(), clock)
        , listener(settings, [&notices](ChangeArea area) { notices.post(area); }) {}

    OfficeDatabase database;
    SqlCipherLocalIdentityRepository identity;
    SqlCipherCustomerJobRepository repository;
    LocalSignInService signIn;
    // The other desks' changes, heard on a connection of its own.
    OfficeChangeListener listener;
};

namespace {

template <typename T> QFuture<T> failedFuture(const std::exception_ptr& failure) {
    QPromise<T> promise;
    promise.start();
    promise.setException(failure);
    promise.finish();
    return promise.future();
}

} // namespace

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

// In an office the backup is of the office's data, read from its server;
// its working copy is made in this desk's data folder.
QFuture<void> CompositionRoot::backUp(const QString& targetPath, const QString& passphrase) {
    if (m_office)
        return m_executor.runWithProgress([office = m_office, databasePath = m_databasePath,
                                           targetPath, passphrase](const BackupProgress& progress) {
            backUpOffice(office->database.connection(), targetPath, passphrase,
                         QFileInfo(databasePath()).absolutePath(), progress);
        });
    return m_recovery->backUp(targetPath, passphrase);
}

// In an office only into an empty office database, this computer's file left
// as it is; after success the desk starts again at sign-in on the office. A
// refused or failed restore there leaves the session as it was, and the
// screen that asked shows why.
QFuture<void> CompositionRoot::restore(const QString& backupPath, const QString& passphrase) {
    if (m_office) {
        QFuture<void> restoring = m_executor.runWithProgress(
            [office = m_office, databasePath = m_databasePath, clock = &m_clock, backupPath,
             passphrase](const BackupProgress& progress) {
                restoreIntoOffice(backupPath, passphrase, office->database.connection(),
                                  QFileInfo(databasePath()).absolutePath(), clock->now(), progress);
            });
        deliver(this, restoring, [this] {
            buildServicesAndShowApplication();
            BriefNotice::post(m_window.get(), text(dataRestoredMessage));
        });
        return restoring;
    }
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
// against the restored data. A desk kept on an office starts on its data.
void CompositionRoot::buildServicesAndShowApplication() {
    if (!m_signInService) {
        m_identityRepository = std::make_unique<SqlCipherLocalIdentityRepository>(*m_database);
        m_customerJobRepository =
            std::make_unique<SqlCipherCustomerJobRepository>(*m_database, m_clock);
        m_signInService = std::make_unique<LocalSignInService>(*m_identityRepository,
                                                               LocalPasswordHasher(), m_clock);
        try {
            if (const std::optional<OfficeServerSettings> kept = keptSettings();
                kept && kept->inUse)
                replaceOfficeServices(kept);
        } catch (const TolvaneError&) {
            // Settings that cannot be read or used: the desk starts on this
            // computer's data, and the next connect writes them anew.
        }
    }
    if (m_office)
        show(std::make_unique<TolvaneApp>(officeWorkspaceServices()));
    else
        show(std::make_unique<TolvaneApp>(fileWorkspaceServices(), m_accountsExist));
}

WorkspaceServices CompositionRoot::fileWorkspaceServices() {
    return WorkspaceServices{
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
                return LocalUserAdministrationClient(*repository, LocalPasswordHasher(), signedIn);
            },
        .officeServer = this,
    };
}

WorkspaceServices CompositionRoot::officeWorkspaceServices() {
    OfficeServices& office = *m_office;
    return WorkspaceServices{
        .signInService = office.signIn,
        .database = office.database,
        .actingUserSeat = office.repository,
        .executor = m_executor,
        .customerJobs = office.repository,
        .scheduling = office.repository,
        .billing = office.repository,
        .printing = m_printing,
        .clock = m_clock,
        .recovery = *this,
        .files = *m_files,
        .userAdministration =
            [repository = &office.identity](const LocalIdentity& signedIn) {
                return LocalUserAdministrationClient(*repository, LocalPasswordHasher(), signedIn);
            },
        .changeNotices = &m_changeNotices,
        .officeServer = this,
    };
}

QString CompositionRoot::officeSettingsFile() const {
    return QFileInfo(m_keyStore->storageFile())
        .dir()
        .filePath(QString::fromUtf16(officeServerSettingsFileName));
}

std::optional<OfficeServerSettings> CompositionRoot::keptSettings() {
    return readOfficeServerSettings(officeSettingsFile());
}

std::optional<QString> CompositionRoot::keptPassword() {
    return readOfficeServerPassword(*m_credentialStorage);
}

// The connection is made on a thread of its own: the executor may be busy
// with this computer's data, and a server far away takes its time to answer.
QFuture<OfficeDatabaseState> CompositionRoot::check(const OfficeServerSettings& settings,
                                                    const QString& password) {
    return m_connectionChecks.run([settings, password] {
        return checkOfficeServer(postgresSettingsFor(settings, password));
    });
}

QFuture<void> CompositionRoot::setUp(const OfficeServerSettings& settings,
                                     const QString& password) {
    return m_connectionChecks.run([settings, password] {
        PostgresConnection connection(postgresSettingsFor(settings, password));
        if (postgresSchemaPresent(connection))
            throw StateError(text(officeNotEmptySentence));
        openPostgresSchema(connection);
    });
}

// On the executor, which owns this computer's file; the move only reads it.
QFuture<BusinessMoveResult> CompositionRoot::moveBusiness(const OfficeServerSettings& settings,
                                                          const QString& password,
                                                          BusinessMoveProgress progress) {
    if (m_office)
        return failedFuture<BusinessMoveResult>(
            std::make_exception_ptr(StateError(text(officeNotEmptySentence))));
    return m_executor.run(
        [settings, password, database = m_database.get(), progress = std::move(progress)] {
            PostgresConnection office(postgresSettingsFor(settings, password));
            openPostgresSchema(office);
            return moveBusinessToOffice(database->connection(), office, progress);
        });
}

// Beside the executor's work, as a check is: only the office and a scratch
// folder in the data folder are written.
QFuture<void> CompositionRoot::restoreBackup(const OfficeServerSettings& settings,
                                             const QString& password, const QString& backupPath,
                                             const QString& passphrase) {
    return m_connectionChecks.run([settings, password, backupPath, passphrase,
                                   scratchFolder = QFileInfo(m_databasePath()).absolutePath(),
                                   now = m_clock.now()] {
        PostgresConnection office(postgresSettingsFor(settings, password));
        openPostgresSchema(office);
        restoreIntoOffice(backupPath, passphrase, office, scratchFolder, now, {});
    });
}

void CompositionRoot::useOffice(const OfficeServerSettings& settings, const QString& password) {
    // Refuses incomplete settings before anything is kept.
    postgresSettingsFor(settings, password);
    writeOfficeServerPassword(*m_credentialStorage, password);
    OfficeServerSettings inUse = settings;
    inUse.inUse = true;
    writeOfficeServerSettings(officeSettingsFile(), inUse);
    replaceOfficeServices(inUse);
    showAfterCurrentEvent([this] { return officeWorkspaceServices(); });
}

void CompositionRoot::useThisComputer() {
    if (std::optional<OfficeServerSettings> kept = keptSettings()) {
        kept->inUse = false;
        writeOfficeServerSettings(officeSettingsFile(), *kept);
    }
    replaceOfficeServices(std::nullopt);
    showAfterCurrentEvent([this] { return fileWorkspaceServices(); });
}

// The request comes from a screen of the window that goes, so the window is
// replaced once that screen's work is done.
void CompositionRoot::showAfterCurrentEvent(std::function<WorkspaceServices()> services) {
    QMetaObject::invokeMethod(
        this,
        [this, services = std::move(services)] { show(std::make_unique<TolvaneApp>(services())); },
        Qt::QueuedConnection);
}

void CompositionRoot::replaceOfficeServices(const std::optional<OfficeServerSettings>& settings) {
    if (m_office) {
        // Work queued for the old services still runs against them; they go
        // after it, on the executor that owns their connection.
        m_executor.run([retired = std::move(m_office)] {});
    }
    m_serverWatch.setReachable(true);
    if (settings) {
        const std::optional<QString> password = keptPassword();
        m_office = std::make_shared<OfficeServices>(
            postgresSettingsFor(*settings, password.value_or(QString())), m_clock,
            [watch = &m_serverWatch](bool reachable) {
                QMetaObject::invokeMethod(
                    watch, [watch, reachable] { watch->setReachable(reachable); },
                    Qt::QueuedConnection);
            },
            m_changeNotices);
    }
}

// Any statement tells the watch whether the server answered; its failure
// says nothing more.
QFuture<void> CompositionRoot::retryServer() {
    return m_executor.run([office = m_office] {
        if (!office)
            return;
        try {
            office->database.connection().execute("SELECT 1;");
        } catch (const TolvaneError&) {
        }
    });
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
    // A window that replaces another takes the keyboard as the first one did.
    m_window->activateWindow();
    emit started();
}

} // namespace tolvane
