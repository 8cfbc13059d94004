#pragma once

#include "fake_file_chooser.h"
#include "fake_print_service.h"
#include "gui/backup/database_recovery.h"
#include "gui/database_executor.h"
#include "gui/pages/change_notices.h"
#include "gui/pages/workspace_services.h"
#include "gui/workspace/project_foundation_screen.h"
#include "identity/local_sign_in_service.h"
#include "identity/sqlcipher_local_identity_repository.h"
#include "repository/sqlcipher_customer_job_repository.h"
#include "storage/instant.h"
#include "storage/office_change_listener.h"
#include "storage/office_database.h"

#include <QString>

#include <memory>
#include <type_traits>
#include <utility>

namespace tolvane::test {

// One desk of an office as the program builds it: its own connection to the
// server, its own stores, sign-in and executor, and the other desks' changes
// heard by a listener of its own. Backups are refused, as on any office desk.
class OfficeDeskFixture final : public DatabaseRecovery {
public:
    explicit OfficeDeskFixture(const PostgresSettings& settings);
    ~OfficeDeskFixture() override;

    WorkspaceServices services();
    // Signs in at this desk as a person would and opens the workspace, shown;
    // fails the test when the sign-in is refused.
    void signIn(const QString& loginName, const QString& password);
    ProjectFoundationScreen& workspace() { return *m_workspace; }

    // Runs work on this desk's executor, as its screens do, and waits for it.
    template <typename Work> auto run(Work work) {
        auto future = executor.run(std::move(work));
        future.waitForFinished();
        if constexpr (!std::is_void_v<std::invoke_result_t<Work>>)
            return future.result();
    }

    QFuture<void> backUp(const QString& targetPath, const QString& passphrase) override;
    QFuture<void> restore(const QString& backupPath, const QString& passphrase) override;

    SystemClock clock;
    OfficeDatabase database;
    SqlCipherLocalIdentityRepository identity;
    SqlCipherCustomerJobRepository repository;
    LocalSignInService signInService;
    FakePrintService printing;
    FakeFileChooser files;
    // Outlives the listener that posts into it.
    ChangeNotices notices;
    OfficeChangeListener listener;
    // Finishes the workspace's last work before the services go.
    DatabaseExecutor executor;

private:
    std::unique_ptr<ProjectFoundationScreen> m_workspace;
};

// An enabled account of the office with this role, made through a desk's
// own sign-in service so that every desk can sign in with it.
LocalIdentity addOfficeAccount(OfficeDeskFixture& desk, const QString& loginName,
                               const QString& displayName, const QString& role,
                               const QString& password);

} // namespace tolvane::test
