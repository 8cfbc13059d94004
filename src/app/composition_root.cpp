#include "app/composition_root.h"
#include "app/data_folder_lock.h"
#include "gui/app/already_running_app.h"
#include "gui/app/database_startup_failure_app.h"
#include "gui/app/tolvane_app.h"
#include "gui/deliver.h"
#include "identity/legacy_identity_importer.h"
#include "identity/secure_local_identity_repository.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace tolvane {

CompositionRoot::CompositionRoot(std::optional<QString> databaseRoot,
                                 std::unique_ptr<SecureCredentialStorage> credentialStorage)
    : m_credentialStorage(std::move(credentialStorage)) {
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
}

// Members go in reverse order: the window first (it hands its last work to
// the executor), then the executor, which finishes that work, then the services.
CompositionRoot::~CompositionRoot() = default;

void CompositionRoot::start() {
    if (!holdDataFolder())
        return;
    deliver(
        this,
        m_executor.run([steering = m_steering.get(), database = m_database.get(),
                        credentials = m_credentialStorage.get()] {
            steering->open();
            SqlCipherLocalIdentityRepository accounts(*database);
            SecureLocalIdentityRepository legacyAccounts(*credentials);
            LegacyIdentityImporter(legacyAccounts, accounts).importIfRequired();
        }),
        [this] { buildServicesAndShowApplication(); }, [this] { showStartupFailure(); });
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

void CompositionRoot::buildServicesAndShowApplication() {
    m_identityRepository = std::make_unique<SqlCipherLocalIdentityRepository>(*m_database);
    m_customerJobRepository =
        std::make_unique<SqlCipherCustomerJobRepository>(*m_database, m_clock);
    m_signInService =
        std::make_unique<LocalSignInService>(*m_identityRepository, LocalPasswordHasher(), m_clock);
    show(std::make_unique<TolvaneApp>(WorkspaceServices{
        .signInService = *m_signInService,
        .database = *m_database,
        .actingUserSeat = *m_customerJobRepository,
        .executor = m_executor,
        .customerJobs = *m_customerJobRepository,
        .scheduling = *m_customerJobRepository,
        .billing = *m_customerJobRepository,
        .printing = m_printing,
        .saveFiles = m_saveFiles,
        .clock = m_clock,
        .userAdministration =
            [repository = m_identityRepository.get()](const LocalIdentity& signedIn) {
                return LocalUserAdministrationClient(*repository, LocalPasswordHasher(), signedIn);
            },
    }));
}

void CompositionRoot::showStartupFailure() {
    show(std::make_unique<DatabaseStartupFailureApp>());
}

void CompositionRoot::show(std::unique_ptr<QWidget> window) {
    m_window = std::move(window);
    m_window->show();
    emit started();
}

} // namespace tolvane
