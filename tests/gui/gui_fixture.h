#pragma once

#include "fake_file_chooser.h"
#include "fake_print_service.h"
#include "gui/backup/executor_database_recovery.h"
#include "gui/database_executor.h"
#include "gui/pages/workspace_services.h"
#include "gui/widgets/outlined_text_field.h"
#include "identity/local_sign_in_service.h"
#include "identity/sqlcipher_local_identity_repository.h"
#include "repository/sqlcipher_customer_job_repository.h"
#include "storage/acting_user.h"
#include "storage/instant.h"
#include "support/executor_hold.h"
#include "support/fixed_clock.h"
#include "support/test_database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <mutex>
#include <vector>

namespace tolvane::test {

// Records what the workspace asks of the acting-user seat, in order.
class RecordingActingUserSeat final : public ActingUserSeat {
public:
    void setActingUser(const QString& userId) override { record(QStringLiteral("set ") + userId); }
    void clearActingUser() override { record(QStringLiteral("clear")); }
    std::vector<QString> calls() const;

private:
    void record(const QString& call);

    mutable std::mutex m_mutex;
    std::vector<QString> m_calls;
};

// The database seen through a switch: while closed, every use fails with the
// "not open" state error, as a lost database would.
class SwitchableConnection final : public ConnectionSource {
public:
    explicit SwitchableConnection(ConnectionSource& database)
        : m_database(database) {}
    SqliteConnection& connection() override;
    void setOpen(bool open) { m_open = open; }

private:
    ConnectionSource& m_database;
    std::atomic<bool> m_open = true;
};

// The business repository as the screens see it, with a look at job searches:
// each query that reaches it is recorded (a paged search once, at its first
// page; the later pages by where they start), and while held each search or
// page waits for a permit before it runs. Its next job number can be forced, as when
// another save took the number first.
class ObservedCustomerJobs final : public CustomerJobRepository {
public:
    explicit ObservedCustomerJobs(CustomerJobRepository& repository)
        : m_repository(repository) {}

    std::vector<QString> searchedQueries() const;
    std::vector<JobSearchPosition> pagesRead() const;
    void holdSearches() { m_holdSearches = true; }
    void permitSearch() { m_searchPermits.release(); }
    void forceNextJobNumber(const QString& number);

    std::vector<Customer> searchCustomers(const QString& query) override;
    std::vector<JobSearchResult> searchJobs(const QString& query, JobAddressSearchScope scope,
                                            std::optional<int> statusCode) override;
    JobSearchPage searchJobsPage(const QString& query, JobAddressSearchScope scope,
                                 std::optional<int> statusCode,
                                 const std::optional<JobSearchPosition>& after,
                                 std::size_t limit) override;
    std::optional<Job> findJob(const QString& jobId) override;
    std::optional<Address> findBillingAddress(const QString& customerId) override;
    std::vector<CustomerServiceAddress> listServiceAddresses(const QString& customerId,
                                                             bool activeOnly = true) override;
    QString nextJobNumber() override;
    void saveCustomer(const Customer& customer) override;
    void saveAddress(const Address& address) override;
    void linkServiceAddress(const CustomerServiceAddress& link) override;
    void saveServiceAddress(const CustomerServiceAddress& saved,
                            std::optional<Instant> updatedAtAsRead = std::nullopt) override;
    void setDefaultBillingAddress(const CustomerServiceAddress& saved, Instant updatedAt) override;
    void saveJob(const Job& job) override;
    void createJobBundle(const JobBundle& bundle) override;

private:
    CustomerJobRepository& m_repository;
    mutable std::mutex m_mutex;
    std::vector<QString> m_searchedQueries;
    std::vector<JobSearchPosition> m_pagesRead;
    std::optional<QString> m_forcedJobNumber;
    std::atomic<bool> m_holdSearches = false;
    QSemaphore m_searchPermits;
};

// A real encrypted database with the identity services and a cheap hasher,
// the business repository with an acting user, the serial executor, a
// recording acting-user seat, printing without a printer and a save dialog
// answered by the test.
struct GuiFixture {
    GuiFixture();

    WorkspaceServices services();
    // A standalone account with the given role and password.
    LocalIdentity addAccount(const QString& loginName, const QString& displayName,
                             const QString& role,
                             const QString& password = QStringLiteral("secret1"));

    TestDatabase database;
    SwitchableConnection connection;
    SqlCipherLocalIdentityRepository repository;
    FixedClock clock;
    LocalSignInService signInService;
    SqlCipherCustomerJobRepository jobs;
    ObservedCustomerJobs customerJobs;
    RecordingActingUserSeat seat;
    FakePrintService printing;
    FakeFileChooser files;
    // Backs up and restores the fixture's database; a restore opens it again.
    ExecutorDatabaseRecovery recovery;
    // Last, so it has finished all work before anything it uses goes away.
    DatabaseExecutor executor;
};

// The input of the named text field under root.
QLineEdit* input(const QWidget* root, const QString& fieldName);
// Replaces the named field's text as typed by a user.
void typeInto(const QWidget* root, const QString& fieldName, const QString& text);
void click(const QWidget* root, const QString& buttonName);
// Every text shown under root: labels, button texts, field labels, tooltips
// and the texts of menu entries.
QStringList shownTexts(const QWidget* root);
// The one open dialog of this kind under root, or null.
template <typename Dialog>
Dialog* openDialog(const QWidget* root, const QString& name = QString()) {
    for (Dialog* dialog : root->findChildren<Dialog*>(name)) {
        if (dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Every row of the fixture's database, once the executor is idle.
QStringList dump(GuiFixture& fixture);
// Noon of day in the local zone.
Instant localNoon(QDate day);
// Runs what the executor has finished and delivered meanwhile, after the
// held work ran: results of closed screens arrive here, or not at all.
void finishPendingWork(DatabaseExecutor& executor);

} // namespace tolvane::test
