#include "gui_fixture.h"

#include "gui/widgets/outlined_drop_down.h"
#include "gui/widgets/outlined_text_area.h"
#include "platform/errors.h"
#include "storage/identifier.h"
#include "storage/instant.h"
#include "storage/local_sqlcipher_database.h"
#include "support/database_dump.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QTest>

namespace tolvane::test {

using namespace Qt::StringLiterals;

std::vector<QString> RecordingActingUserSeat::calls() const {
    const std::lock_guard lock(m_mutex);
    return m_calls;
}

void RecordingActingUserSeat::record(const QString& call) {
    const std::lock_guard lock(m_mutex);
    m_calls.push_back(call);
}

SqliteConnection& SwitchableConnection::connection() {
    if (!m_open)
        throw StateError(QString::fromUtf16(databaseNotOpenSentence));
    return m_database.connection();
}

std::vector<QString> ObservedCustomerJobs::searchedQueries() const {
    const std::lock_guard lock(m_mutex);
    return m_searchedQueries;
}

std::vector<JobSearchPosition> ObservedCustomerJobs::pagesRead() const {
    const std::lock_guard lock(m_mutex);
    return m_pagesRead;
}

void ObservedCustomerJobs::forceNextJobNumber(const QString& number) {
    const std::lock_guard lock(m_mutex);
    m_forcedJobNumber = number;
}

std::vector<Customer> ObservedCustomerJobs::searchCustomers(const QString& query) {
    return m_repository.searchCustomers(query);
}

std::vector<JobSearchResult> ObservedCustomerJobs::searchJobs(const QString& query,
                                                              JobAddressSearchScope scope,
                                                              std::optional<int> statusCode) {
    {
        const std::lock_guard lock(m_mutex);
        m_searchedQueries.push_back(query);
    }
    if (m_holdSearches)
        m_searchPermits.acquire();
    return m_repository.searchJobs(query, scope, statusCode);
}

JobSearchPage ObservedCustomerJobs::searchJobsPage(const QString& query,
                                                   JobAddressSearchScope scope,
                                                   std::optional<int> statusCode,
                                                   const std::optional<JobSearchPosition>& after,
                                                   std::size_t limit) {
    {
        const std::lock_guard lock(m_mutex);
        if (after)
            m_pagesRead.push_back(*after);
        else
            m_searchedQueries.push_back(query);
    }
    if (m_holdSearches)
        m_searchPermits.acquire();
    return m_repository.searchJobsPage(query, scope, statusCode, after, limit);
}

std::optional<Job> ObservedCustomerJobs::findJob(const QString& jobId) {
    return m_repository.findJob(jobId);
}

std::optional<Address> ObservedCustomerJobs::findBillingAddress(const QString& customerId) {
    return m_repository.findBillingAddress(customerId);
}

std::vector<CustomerServiceAddress>
ObservedCustomerJobs::listServiceAddresses(const QString& customerId, bool activeOnly) {
    return m_repository.listServiceAddresses(customerId, activeOnly);
}

QString ObservedCustomerJobs::nextJobNumber() {
    {
        const std::lock_guard lock(m_mutex);
        if (m_forcedJobNumber)
            return *m_forcedJobNumber;
    }
    return m_repository.nextJobNumber();
}

void ObservedCustomerJobs::saveCustomer(const Customer& customer) {
    m_repository.saveCustomer(customer);
}

void ObservedCustomerJobs::saveAddress(const Address& address) {
    m_repository.saveAddress(address);
}

void ObservedCustomerJobs::linkServiceAddress(const CustomerServiceAddress& link) {
    m_repository.linkServiceAddress(link);
}

void ObservedCustomerJobs::saveServiceAddress(const CustomerServiceAddress& saved,
                                              std::optional<Instant> updatedAtAsRead) {
    m_repository.saveServiceAddress(saved, updatedAtAsRead);
}

void ObservedCustomerJobs::setDefaultBillingAddress(const CustomerServiceAddress& saved,
                                                    Instant updatedAt) {
    m_repository.setDefaultBillingAddress(saved, updatedAt);
}

void ObservedCustomerJobs::saveJob(const Job& job) {
    m_repository.saveJob(job);
}

void ObservedCustomerJobs::createJobBundle(const JobBundle& bundle) {
    m_repository.createJobBundle(bundle);
}

GuiFixture::GuiFixture()
    : connection(database.database())
    , repository(connection)
    , signInService(repository, LocalPasswordHasher(1000), clock)
    , jobs(connection, clock)
    , customerJobs(jobs)
    , recovery(executor, {.database = database.database(),
                          .keyStore = database.keyStore(),
                          .databasePath = [path = database.databasePath()] { return path; },
                          .clock = clock,
                          .reopen = [this] { database.database().open(); }}) {
    jobs.setActingUser(u"user-ada"_s);
}

WorkspaceServices GuiFixture::services() {
    return {signInService,
            database.database(),
            seat,
            executor,
            customerJobs,
            jobs,
            jobs,
            printing,
            clock,
            recovery,
            files,
            [this](const LocalIdentity& signedIn) {
                return LocalUserAdministrationClient(repository, LocalPasswordHasher(1000),
                                                     signedIn);
            }};
}

LocalIdentity GuiFixture::addAccount(const QString& loginName, const QString& displayName,
                                     const QString& role, const QString& password) {
    LocalIdentity identity =
        signInService.createAccount(displayName, loginName, password, newIdentifier());
    identity.role = role;
    repository.save(identity);
    return identity;
}

QLineEdit* input(const QWidget* root, const QString& fieldName) {
    const auto* field = root->findChild<OutlinedTextField*>(fieldName);
    return field ? field->input() : nullptr;
}

void typeInto(const QWidget* root, const QString& fieldName, const QString& text) {
    QLineEdit* line = input(root, fieldName);
    QVERIFY2(line, qPrintable(fieldName));
    line->clear();
    QTest::keyClicks(line, text);
}

void click(const QWidget* root, const QString& buttonName) {
    auto* button = root->findChild<QAbstractButton*>(buttonName);
    QVERIFY2(button, qPrintable(buttonName));
    QTest::mouseClick(button, Qt::LeftButton);
}

QStringList shownTexts(const QWidget* root) {
    QStringList texts;
    const auto add = [&texts](const QString& text) {
        if (!text.isEmpty())
            texts << text;
    };
    for (const QWidget* widget : root->findChildren<QWidget*>()) {
        add(widget->toolTip());
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            add(label->text());
        else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            add(button->text());
        else if (const auto* field = qobject_cast<const OutlinedTextField*>(widget))
            add(field->label());
        else if (const auto* area = qobject_cast<const OutlinedTextArea*>(widget))
            add(area->label());
        else if (const auto* dropDown = qobject_cast<const OutlinedDropDown*>(widget))
            add(dropDown->label());
    }
    for (const QAction* action : root->findChildren<QAction*>())
        add(action->text());
    return texts;
}

void finishPendingWork(DatabaseExecutor& executor) {
    executor.waitForIdle();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

QStringList dump(GuiFixture& fixture) {
    fixture.executor.waitForIdle();
    return databaseDump(fixture.database.connection());
}

Instant localNoon(QDate day) {
    return instantFromMilliseconds(QDateTime(day, QTime(12, 0), Qt::LocalTime).toMSecsSinceEpoch());
}

} // namespace tolvane::test
