/*
 * Checks that a change made outside a screen reaches the job list, calendar and billing lists once
 * a notice for its area is posted, and that the user's position survives the new read. Records are
 * saved straight through the fixture, so a screen learns of them only by the notice or by being
 * shown again. Each screen gets its ChangeNotices through a changed copy of the fixture's
 * services, and a test first lets the opening read finish, then saves, posts and waits. Order
 * matters there: a notice posted before the save could be answered with the old rows. The return
 * of the program to the foreground is tested on ChangeNotices alone, without a screen.
 */
#include "billing/billing_entry.h"
#include "gui/billing/billing_screen.h"
#include "gui/calendar/calendar_screen.h"
#include "gui/jobs/job_list_model.h"
#include "gui/jobs/job_list_screen.h"
#include "gui/pages/change_notices.h"
#include "job_screens_support.h"
#include "scheduling/appointment.h"
#include "support/test_registry.h"

#include <QAbstractButton>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

// Lets the area travel inside a QVariant, which both the test data columns and the arguments
// recorded by QSignalSpy depend on.
Q_DECLARE_METATYPE(tolvane::ChangeArea)

namespace {

// Long enough for a folded burst to have been read, and then some.
void waitPastFolding(GuiFixture& fixture) {
    // The three waits go in this order: the folding time must run out before a read is started,
    // the executor must finish that read, and only then can its queued result be delivered to the
    // widgets. Tests that expect nothing to happen rely on this, since they have no change to wait
    // for.
    QTest::qWait(3 * ChangeFollower::foldMilliseconds);
    fixture.executor.waitForIdle();
    QCoreApplication::processEvents();
}

// Ada with many jobs, one a day, the newest first in the list.
struct ManyJobsOfAda {
    ManyJobsOfAda(GuiFixture& fixture, int count)
        : home(storedAddress(fixture, u"a-home"_s, u"12 Elm St"_s, u"Springfield"_s, u"IL"_s,
                             u"62701"_s))
        , ada(storedCustomer(fixture, u"c-ada"_s, u"Ada"_s, u"Lovelace"_s, u"a-home"_s)) {
        // Job numbers and dates rise together, so index 0 is 1000100 on 1 January and ends up last
        // in the list. With 40 jobs, index 39 is row 0 and index 38 is row 1.
        for (int index = 0; index < count; ++index)
            jobs.push_back(
                storedJob(fixture, ada, QString::number(1000100 + index), home,
                          parseInstant(u"2025-01-01T09:00:00Z"_s) + std::chrono::days(index)));
    }

    // Members are initialised in the order declared here, so the address is stored before the
    // customer that refers to it, and both before the jobs.
    Address home;
    Customer ada;
    std::vector<Job> jobs;
};

struct NoticedJobList : SectionWithPages {
    NoticedJobList(GuiFixture& fixture, ChangeNotices& notices, std::size_t pageSize) {
        WorkspaceServices services = fixture.services();
        // Only a pointer is handed over, so the tests declare their ChangeNotices before the
        // harness; it is then destroyed after the screen that uses it.
        services.changeNotices = &notices;
        screen = new JobListScreen(services, stack, pageSize);
        place(screen);
        base->resize(700, 420);
    }
    QListView* list() const { return screen->findChild<QListView*>(u"jobList"_s); }
    // The row's text begins with the job number, and the numbers used here have seven digits.
    // Comparing the number shows that the same job is still current, which a row index alone would
    // not.
    QString currentJobNumber() const {
        return list()->currentIndex().data(Qt::DisplayRole).toString().left(7);
    }

    JobListScreen* screen;
};

struct NoticedCalendar : SectionWithPages {
    NoticedCalendar(GuiFixture& fixture, ChangeNotices& notices) {
        WorkspaceServices services = fixture.services();
        services.changeNotices = &notices;
        screen = new CalendarScreen(services, stack);
        place(screen);
    }
    QString text(const QString& name) const { return screen->findChild<QLabel*>(name)->text(); }
    // The day's booking count is read from the button's accessible name, for example "2 of 8".
    QString dayName(int dayOfMonth) const {
        return screen->findChild<QAbstractButton*>(u"calendar-day-"_s + QString::number(dayOfMonth))
            ->accessibleName();
    }
    QListView* jobList() const { return screen->findChild<QListView*>(u"scheduledJobList"_s); }

    CalendarScreen* screen;
};

} // namespace

// Another desk's change, announced by a notice, shows in the lists on screen
// without the user asking, and the user keeps their place in them.
class ChangeNoticesTest : public QObject {
    Q_OBJECT

private slots:
    void theJobListReadsAgainOnlyForItsOwnArea_data() {
        QTest::addColumn<ChangeArea>("area");
        QTest::addColumn<bool>("readsAgain");
        QTest::newRow("jobs") << ChangeArea::jobs << true;
        QTest::newRow("billing") << ChangeArea::billing << false;
        QTest::newRow("appointments") << ChangeArea::appointments << false;
    }

    void theJobListReadsAgainOnlyForItsOwnArea() {
        QFETCH(ChangeArea, area);
        QFETCH(bool, readsAgain);
        GuiFixture fixture;
        ManyJobsOfAda business(fixture, 3);
        ChangeNotices notices;
        NoticedJobList harness(fixture, notices, 50);
        harness.stack.show();
        QTRY_COMPARE(rowTexts(harness.list()).size(), 3);
        // The opening search must be counted before the baseline is taken, or it could be mistaken
        // for one caused by the notices.
        fixture.executor.waitForIdle();
        const std::size_t searches = fixture.customerJobs.searchedQueries().size();

        // A burst of notices, as one desk's busy minute would send.
        for (int index = 0; index < 5; ++index)
            notices.post(area);
        waitPastFolding(fixture);
        // Five notices for jobs must add exactly one search, not five; five for another area must
        // add none.
        QCOMPARE(fixture.customerJobs.searchedQueries().size(), searches + (readsAgain ? 1 : 0));
    }

    void theJobListShowsAnotherDesksChangeKeepingRowsScrollAndSelection() {
        GuiFixture fixture;
        ManyJobsOfAda business(fixture, 40);
        ChangeNotices notices;
        NoticedJobList harness(fixture, notices, 10);
        harness.stack.show();
        QListView* list = harness.list();
        QTRY_COMPARE(rowTexts(list).size(), 10);
        // Scrolled down through three pages, the user on a row in the middle.
        for (int pages = 2; pages <= 3; ++pages) {
            // Reaching the bottom makes the list fetch its next page. Each page is awaited before
            // scrolling again, so the count goes from 10 to 20 to 30.
            list->scrollToBottom();
            QTRY_COMPARE(list->model()->rowCount(), pages * 10);
        }
        list->setCurrentIndex(list->model()->index(17, 0));
        // Set after the current row, because making a row current can itself scroll the list.
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
        const int scroll = list->verticalScrollBar()->value();
        // Without a real offset the later scroll comparison would pass even for a list that had
        // jumped to the top.
        QVERIFY(scroll > 0);
        const QString current = harness.currentJobNumber();

        // Another desk changes a job shown on the first page...
        Job changed = business.jobs.at(38);
        changed.reported_problem = u"Leaks under the door"_s;
        fixture.jobs.saveJob(changed);
        notices.post(ChangeArea::jobs);
        // Seeing the new text proves that the second read has arrived, so the checks after it
        // judge the refreshed list and not the old one. A refresh that fetched just the first page
        // would leave 10 rows instead of 30.
        QTRY_VERIFY(rowTexts(list).join(u'\n').contains(u"Leaks under the door"_s));

        // ...and the rows, the scroll and the current row are where they were.
        QCOMPARE(list->model()->rowCount(), 30);
        QCOMPARE(harness.currentJobNumber(), current);
        QCOMPARE(list->verticalScrollBar()->value(), scroll);
    }

    void aHiddenJobListReadsWhenShownAgain() {
        GuiFixture fixture;
        ManyJobsOfAda business(fixture, 2);
        ChangeNotices notices;
        NoticedJobList harness(fixture, notices, 50);
        harness.stack.show();
        QTRY_COMPARE(rowTexts(harness.list()).size(), 2);
        harness.screen->hide();
        // Dated later than the two January jobs, so it must appear as the first row.
        storedJob(fixture, business.ada, u"1000999"_s, business.home,
                  parseInstant(u"2025-06-01T09:00:00Z"_s));
        notices.post(ChangeArea::jobs);
        waitPastFolding(fixture);
        // The notice has had time to be acted on, so two rows here mean that the hidden list did
        // not refresh.
        QCOMPARE(rowTexts(harness.list()).size(), 2);

        // No further notice is posted: showing the screen is enough to bring in the change it
        // missed.
        harness.screen->show();
        QTRY_COMPARE(rowTexts(harness.list()).size(), 3);
        QVERIFY(rowTexts(harness.list()).at(0).startsWith(u"1000999"_s));
    }

    // Coming back to the program reads every list shown again, once; the
    // first activation (the window shown at sign-in) does not.
    void returningToTheProgramReportsEveryAreaOnce_data() {
        QTest::addColumn<QList<Qt::ApplicationState>>("states");
        // Counts full rounds over the areas, not single signals.
        QTest::addColumn<int>("reports");
        QTest::newRow("first activation")
            << QList<Qt::ApplicationState>{Qt::ApplicationActive} << 0;
        QTest::newRow("away and back")
            << QList<Qt::ApplicationState>{Qt::ApplicationActive, Qt::ApplicationInactive,
                                           Qt::ApplicationActive}
            << 1;
        // Hidden followed by inactive is one absence, and the repeated active state at the end
        // must not report again.
        QTest::newRow("hidden, then inactive, then back")
            << QList<Qt::ApplicationState>{Qt::ApplicationHidden, Qt::ApplicationInactive,
                                           Qt::ApplicationActive, Qt::ApplicationActive}
            << 1;
        // Here the program is inactive before it is ever active, so the first activation already
        // counts as a return.
        QTest::newRow("away and back twice")
            << QList<Qt::ApplicationState>{Qt::ApplicationInactive, Qt::ApplicationActive,
                                           Qt::ApplicationInactive, Qt::ApplicationActive}
            << 2;
    }

    void returningToTheProgramReportsEveryAreaOnce() {
        QFETCH(QList<Qt::ApplicationState>, states);
        QFETCH(int, reports);
        ChangeNotices notices;
        QSignalSpy changed(&notices, &ChangeNotices::changed);
        for (const Qt::ApplicationState state : states)
            notices.applicationStateChanged(state);
        // One round sends four signals, one for each area, so two returns give eight. They are
        // counted without waiting, so they must be sent during the call itself.
        QCOMPARE(changed.size(), 4 * reports);
        for (int index = 0; index < changed.size(); ++index)
            QCOMPARE(changed.at(index).at(0).value<ChangeArea>(), allChangeAreas.at(index % 4));
    }

    void theCalendarShowsAnotherDesksBookingKeepingTheDaysRow() {
        GuiFixture fixture;
        ManyJobsOfAda business(fixture, 3);
        // The fixture's clock reads 5 March 2025.
        const QDate today(2025, 3, 5);
        // Booked before the calendar is built, so its first read already finds two morning visits.
        for (int index = 0; index < 2; ++index)
            fixture.jobs.scheduleFollowUp(newAppointment(business.jobs.at(index).job_id, today,
                                                         AppointmentPeriod::morning, false,
                                                         fixture.clock.now()));
        ChangeNotices notices;
        NoticedCalendar harness(fixture, notices);
        harness.stack.show();
        QTRY_COMPARE(harness.text(u"morningCount"_s), u"2 / 4"_s);
        QTRY_VERIFY(harness.dayName(5).contains(u"2 of 8"_s));
        // The second row is chosen because a list that fell back to its first row would then be
        // noticed.
        harness.jobList()->setCurrentIndex(harness.jobList()->model()->index(1, 0));
        const QString current = harness.jobList()->currentIndex().data().toString();

        fixture.jobs.scheduleFollowUp(newAppointment(business.jobs.at(2).job_id, today,
                                                     AppointmentPeriod::afternoon, false,
                                                     fixture.clock.now()));
        notices.post(ChangeArea::appointments);
        QTRY_COMPARE(harness.text(u"afternoonCount"_s), u"1 / 4"_s);
        // The day's total and the afternoon count are awaited separately, as one may be updated
        // before the other. The third booking takes the day from 2 to 3 of 8 and leaves the
        // morning at 2.
        QTRY_VERIFY(harness.dayName(5).contains(u"3 of 8"_s));
        QCOMPARE(harness.jobList()->model()->rowCount(), 3);
        QCOMPARE(harness.jobList()->currentIndex().data().toString(), current);
    }

    void theBillingPageShowsAnotherDesksEntry() {
        GuiFixture fixture;
        ManyJobsOfAda business(fixture, 1);
        const Job& job = business.jobs.front();
        ChangeNotices notices;
        WorkspaceServices services = fixture.services();
        services.changeNotices = &notices;
        SectionWithPages section;
        auto* screen = new BillingScreen(services, section.stack, job.job_id, job.job_number);
        section.place(screen);
        section.stack.show();
        auto* entries = screen->findChild<QListView*>(u"entryList"_s);
        // An empty list looks the same before and after its first read, so waiting for zero rows
        // would prove nothing. The read is finished and delivered first, which also keeps it from
        // picking up the entry saved below.
        fixture.executor.waitForIdle();
        QCoreApplication::processEvents();
        QCOMPARE(rowTexts(entries).size(), 0);

        const Instant now = fixture.clock.now();
        fixture.jobs.saveBillingEntry(BillingEntry{.entryId = u"b-other-desk"_s,
                                                   .jobId = job.job_id,
                                                   .entryDate = QDate(2025, 3, 5),
                                                   .account = BillingAccount::customer,
                                                   .category = u"Labor"_s,
                                                   .description = u"Door seal"_s,
                                                   .amountCents = 4200,
                                                   .costCents = 0,
                                                   .reference = {},
                                                   .taxable = false,
                                                   .createdAt = now,
                                                   .updatedAt = now});
        notices.post(ChangeArea::billing);
        QTRY_COMPARE(rowTexts(entries).size(), 1);
        QVERIFY(rowTexts(entries).at(0).contains(u"Door seal"_s));
    }
};

TOLVANE_TEST_CLASS(ChangeNoticesTest)

#include "change_notices_test.moc"
