#include "billing/billing_entry.h"
#include "gui/billing/billing_screen.h"
#include "gui/jobs/job_edit_screen.h"
#include "gui/workspace/project_foundation_screen.h"
#include "job_screens_support.h"
#include "jobs/office_test_database.h"
#include "office_desk_fixture.h"
#include "scheduling/appointment.h"
#include "storage/calendar_date.h"
#include "storage/identifier.h"
#include "storage/postgres_schema.h"
#include "storage/throwaway_server.h"
#include "support/test_registry.h"

#include <QAbstractButton>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

namespace {

constexpr auto password = u"secret1";

// A customer with a deferred job at her address, written at the desk through
// its own repository on its executor, as its job entry would write them.
Job enterJob(OfficeDeskFixture& desk, const QString& lastName, const QString& problem) {
    return desk.run([&desk, lastName, problem] {
        const Instant now = desk.clock.now();
        const Address home{newIdentifier(), u"12 Elm St"_s, QString(), QString(), u"Springfield"_s,
                           u"IL"_s,         u"62701"_s,     now,       now};
        desk.repository.saveAddress(home);
        const Customer customer{newIdentifier(), u"Ada"_s,  lastName,
                                u"555-0100"_s,   QString(), u"ada@example.com"_s,
                                home.address_id, now,       now};
        desk.repository.saveCustomer(customer);
        desk.repository.linkServiceAddress(
            CustomerServiceAddress{customer.customer_id, home, u"Home"_s, true, true});
        Job job;
        job.job_id = newIdentifier();
        job.customer_id = customer.customer_id;
        job.job_number = desk.repository.nextJobNumber();
        job.entry_source = u"Manual"_s;
        job.current_status = 1;
        job.service_address_id = home.address_id;
        job.service_address_1 = home.address_line_1;
        job.service_city = home.city;
        job.service_state = home.state;
        job.service_postal_code = home.postal_code;
        job.billing_address_id = home.address_id;
        job.billing_address_1 = home.address_line_1;
        job.billing_city = home.city;
        job.billing_state = home.state;
        job.billing_postal_code = home.postal_code;
        job.reported_problem = problem;
        job.created_at = now;
        job.updated_at = now;
        desk.repository.saveJob(job);
        return job;
    });
}

QListView* jobList(OfficeDeskFixture& desk) {
    return desk.workspace().findChild<QListView*>(u"jobList"_s);
}

bool listsJob(OfficeDeskFixture& desk, const Job& job) {
    QListView* list = jobList(desk);
    return list && rowTexts(list).join(u'\n').contains(job.job_number);
}

// Everything the desk asked of its executor has run and been delivered.
void settle(OfficeDeskFixture& desk) {
    desk.executor.waitForIdle();
    QCoreApplication::processEvents();
    desk.executor.waitForIdle();
    QCoreApplication::processEvents();
}

// Opens the job in job edit from the desk's job list, as a person would.
JobEditScreen* openJob(OfficeDeskFixture& desk, const Job& job) {
    desk.workspace().selectSection(ProjectFoundationScreen::jobs);
    [&] { QTRY_VERIFY_WITH_TIMEOUT(listsJob(desk, job), 5000); }();
    if (!listsJob(desk, job))
        return nullptr;
    QListView* list = jobList(desk);
    const QStringList rows = rowTexts(list);
    int row = 0;
    while (row < rows.size() && !rows.at(row).contains(job.job_number))
        ++row;
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    auto* edit = desk.workspace().findChild<JobEditScreen*>(u"jobEditScreen"_s);
    if (!edit)
        return nullptr;
    auto* save = edit->findChild<QPushButton*>(u"saveButton"_s);
    [&] { QTRY_VERIFY_WITH_TIMEOUT(save->isEnabled(), 5000); }();
    return save->isEnabled() ? edit : nullptr;
}

QString storedApplianceModel(DatabaseConnection& connection, const Job& job) {
    return connection
        .queryOne("SELECT appliance_model FROM job WHERE job_id = ?;", {job.job_id},
                  [](const SqlRow& row) { return row.text("appliance_model"); })
        .value_or(QString());
}

} // namespace

// Two desks of one office, each with its own connection, executor, listener
// and workspace: what one desk writes shows at the other without anyone
// asking, and a save over the other desk's newer write is refused.
class TwoDesksTest : public QObject {
    Q_OBJECT

private slots:
    // Skipped case by case: a skip in initTestCase would leave the test
    // classes run after this one in the same program running nothing.
    void initTestCase() {
        m_unavailable = throwawayServerUnavailableReason();
        if (!m_unavailable.isEmpty())
            return;
        const ThrowawayServer server;
        m_settings = server.settings();
        openPostgresSchema(*server.connect());
        OfficeDeskFixture setup(*m_settings);
        addOfficeAccount(setup, u"avery"_s, u"Avery"_s, u"employee"_s,
                         QString::fromUtf16(password));
        addOfficeAccount(setup, u"blake"_s, u"Blake"_s, u"employee"_s,
                         QString::fromUtf16(password));
    }

    void init() {
        if (!m_unavailable.isEmpty())
            QSKIP(qPrintable(m_unavailable));
        m_a = std::make_unique<OfficeDeskFixture>(*m_settings);
        m_b = std::make_unique<OfficeDeskFixture>(*m_settings);
        m_a->signIn(u"avery"_s, QString::fromUtf16(password));
        m_b->signIn(u"blake"_s, QString::fromUtf16(password));
        // A change committed before a desk listens is never heard.
        QTRY_VERIFY_WITH_TIMEOUT(m_a->listener.listening() && m_b->listener.listening(), 5000);
    }

    void cleanup() {
        m_b.reset();
        m_a.reset();
    }

    void aJobCreatedAtOneDeskAppearsInTheOthersJobList() {
        m_b->workspace().selectSection(ProjectFoundationScreen::jobs);
        QTRY_VERIFY(jobList(*m_b));
        settle(*m_b);

        const Job job = enterJob(*m_a, u"Lovelace"_s, u"Drum does not turn"_s);
        QTRY_VERIFY_WITH_TIMEOUT(listsJob(*m_b, job), 5000);
        QVERIFY(rowTexts(jobList(*m_b)).join(u'\n').contains(u"Lovelace"_s));
    }

    void aBookingAtOneDeskUpdatesTheOthersCalendarCounts() {
        const Job job = enterJob(*m_a, u"Byron"_s, u"No heat"_s);
        const QDate today = localCalendarDate(m_b->clock.now());
        m_b->workspace().selectSection(ProjectFoundationScreen::calendar);
        QLabel* morning = nullptr;
        QTRY_VERIFY((morning = m_b->workspace().findChild<QLabel*>(u"morningCount"_s)));
        settle(*m_b);
        const auto* day = m_b->workspace().findChild<QAbstractButton*>(
            u"calendar-day-"_s + QString::number(today.day()));
        QVERIFY(day);
        const int morningBefore = morning->text().section(u" / "_s, 0, 0).toInt();
        const QString dayBefore = day->accessibleName();

        m_a->run([&] {
            m_a->repository.scheduleFollowUp(newAppointment(
                job.job_id, today, AppointmentPeriod::morning, false, m_a->clock.now()));
        });
        QTRY_COMPARE_WITH_TIMEOUT(morning->text(), QString::number(morningBefore + 1) + u" / 4"_s,
                                  5000);
        QVERIFY(day->accessibleName() != dayBefore);
        const int dayUsed = dayBefore.section(u", "_s, -1).section(u" of "_s, 0, 0).toInt();
        QVERIFY2(day->accessibleName().contains(QString::number(dayUsed + 1) + u" of 8"_s),
                 qPrintable(day->accessibleName()));
    }

    void aPaymentPostedAtOneDeskShowsOnTheOthersBillingPage() {
        const Job job = enterJob(*m_a, u"Somerville"_s, u"Ice maker leaks"_s);
        JobEditScreen* edit = openJob(*m_b, job);
        QVERIFY(edit);
        click(edit, u"billingButton"_s);
        BillingScreen* billing = nullptr;
        QTRY_VERIFY((billing = m_b->workspace().findChild<BillingScreen*>(u"billingScreen"_s)));
        auto* payments = billing->findChild<QListView*>(u"paymentList"_s);
        QVERIFY(payments);
        settle(*m_b);
        QCOMPARE(rowTexts(payments).size(), 0);

        m_a->run([&] {
            m_a->repository.postPayment(BillingAccount::customer, 4250, job.job_id,
                                        u"Check 1042"_s);
        });
        QTRY_COMPARE_WITH_TIMEOUT(rowTexts(payments).size(), 1, 5000);
        const QString shown = rowTexts(payments).at(0);
        QVERIFY2(shown.contains(u"$42.50"_s) && shown.contains(u"Check 1042"_s), qPrintable(shown));
    }

    void aSaveOverTheOtherDesksNewerSaveIsRefusedKeepingWhatWasTyped() {
        const Job job = enterJob(*m_a, u"Herschel"_s, u"Door will not latch"_s);
        JobEditScreen* atA = openJob(*m_a, job);
        JobEditScreen* atB = openJob(*m_b, job);
        QVERIFY(atA && atB);

        typeInto(atA, u"applianceModelField"_s, u"WF45"_s);
        click(atA, u"saveButton"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!m_a->workspace().findChild<JobEditScreen*>(u"jobEditScreen"_s),
                                 5000);
        settle(*m_a);
        PostgresConnection server(*m_settings);
        QCOMPARE(storedApplianceModel(server, job), u"WF45"_s);
        const QStringList afterA = serverDump(server);

        typeInto(atB, u"applianceModelField"_s, u"WF50"_s);
        typeInto(atB, u"serialNumberField"_s, u"SN-77"_s);
        click(atB, u"saveButton"_s);
        auto* message = atB->findChild<QLabel*>(u"messageLabel"_s);
        QTRY_COMPARE_WITH_TIMEOUT(
            message->isVisibleTo(atB) ? message->text() : QString(),
            u"This job was changed at another desk. Reload it to see the changes."_s, 5000);
        settle(*m_b);

        QCOMPARE(input(atB, u"applianceModelField"_s)->text(), u"WF50"_s);
        QCOMPARE(input(atB, u"serialNumberField"_s)->text(), u"SN-77"_s);
        QVERIFY(atB->findChild<QPushButton*>(u"saveButton"_s)->isEnabled());
        QCOMPARE(serverDump(server), afterA);
    }

private:
    QString m_unavailable;
    std::optional<PostgresSettings> m_settings;
    std::unique_ptr<OfficeDeskFixture> m_a;
    std::unique_ptr<OfficeDeskFixture> m_b;
};

TOLVANE_TEST_CLASS(TwoDesksTest)

#include "two_desks_test.moc"
