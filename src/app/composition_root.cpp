#include "app/composition_root.h"
#include "gui/app/database_startup_failure_app.h"
#include "gui/app/tolvane_app.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace tolvane {

CompositionRoot::CompositionRoot(std::optional<QString> databaseRoot) {
    std::optional<QString> keyStoreFile;
    DatabasePathProvider databasePath = &LocalSqlCipherDatabase::defaultDatabasePath;
    if (databaseRoot) {
        const QDir root(*databaseRoot);
        keyStoreFile = root.filePath(QString::fromUtf16(keyStoreFileName));
        databasePath = [file = root.filePath(QString::fromUtf16(databaseFileName))] { return file; };
    }
    m_keyStore = std::make_unique<WindowsDatabaseKeyStore>(keyStoreFile);
    m_database = std::make_unique<LocalSqlCipherDatabase>(*m_keyStore, databasePath);
    m_steering = std::make_unique<DatabaseSteering>(
        DatabaseLocation::local, [database = m_database.get()]() -> LocalSqlCipherDatabase& { return *database; });
}

// Members go in reverse order: the window first (it hands its last work to
// the executor), then the executor, which finishes that work, then the services.
CompositionRoot::~CompositionRoot() = default;

void CompositionRoot::start() {
    m_executor.run([steering = m_steering.get()] { steering->open(); })
        .then(this, [this] { buildServicesAndShowApplication(); })
        .onFailed(this, [this] { showStartupFailure(); });
}

void CompositionRoot::buildServicesAndShowApplication() {
    m_identityRepository = std::make_unique<SqlCipherLocalIdentityRepository>(*m_database);
    m_customerJobRepository = std::make_unique<SqlCipherCustomerJobRepository>(*m_database, m_clock);
    m_signInService = std::make_unique<LocalSignInService>(*m_identityRepository, LocalPasswordHasher(), m_clock);
    show(std::make_unique<TolvaneApp>(WorkspaceServices{
        .signInService = *m_signInService,
        .database = *m_database,
        .actingUserSeat = *m_customerJobRepository,
        .executor = m_executor,
        .customerJobs = *m_customerJobRepository,
        .scheduling = *m_customerJobRepository,
        .clock = m_clock,
    }));
}

void CompositionRoot::showStartupFailure() { show(std::make_unique<DatabaseStartupFailureApp>()); }

void CompositionRoot::show(std::unique_ptr<QWidget> window) {
    m_window = std::move(window);
    m_window->show();
    emit started();
}

} // namespace tolvane
