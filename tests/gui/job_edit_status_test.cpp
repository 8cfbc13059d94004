#include "gui/scheduling/job_history_screen.h"
#include "gui/widgets/outlined_drop_down.h"
#include "job_edit_support.h"
#include "jobs/job_status.h"
#include "support/test_registry.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

namespace {

QStringList storedEvents(GuiFixture& fixture) {
    QStringList events;
    for (const auto& row : storedRows(
             fixture, "SELECT status, comment FROM job_event ORDER BY order_time_ms, event_id;"))
        events << storedText(row, "status") + u'|' + storedText(row, "comment");
    return events;
}

// Active appointments as "date period override".
QStringList activeAppointments(GuiFixture& fixture) {
    QStringList appointments;
    for (const auto& row :
         storedRows(fixture, "SELECT scheduled_date, period, capacity_override FROM appointment "
                             "WHERE active = 1 ORDER BY created_at;"))
        appointments << storedText(row, "scheduled_date") + u' ' + storedText(row, "period") +
                            u' ' + QString::number(row.at("capacity_override").get<int>());
    return appointments;
}

int storedStatus(GuiFixture& fixture) {
    return storedRows(fixture, "SELECT current_status FROM job;")
        .front()
        .at("current_status")
        .get<int>();
}

// A follow-up visit booked for the job, which makes it Scheduled.
Appointment bookFollowUp(GuiFixture& fixture, const Job& job) {
    const Appointment appointment = newAppointment(
        job.job_id, QDate(2025, 3, 7), AppointmentPeriod::afternoon, false, fixture.clock.now());
    fixture.jobs.scheduleFollowUp(appointment);
    return appointment;
}

const QString notSaved = u"The changes could not be saved."_s;
const QString changedElsewhere =
    u"This job's status changed after the job was opened. Go back and open the job again."_s;
const QString hasAppointment = u"This job has an active appointment. Use Appointment and history "
                               u"to reschedule, close, or cancel it."_s;

} // namespace

class JobEditStatusTest : public QObject {
    Q_OBJECT

private slots:
    void statusFlow_data() {
        QTest::addColumn<int>("initial");
        QTest::addColumn<bool>("withAppointment");
        QTest::addColumn<QString>("chosen");
        // For Scheduled: how far the booking gets ("booked", "no date", "no period").
        QTest::addColumn<QString>("booking");
        QTest::addColumn<bool>("writeFails");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QStringList>("newEvents");
        QTest::addColumn<QStringList>("appointments");
        QTest::addColumn<bool>("closed");

        const QStringList none;
        const QStringList booked{u"2025-03-05 morning 0"_s};
        const QStringList followUp{u"2025-03-07 afternoon 0"_s};
        QTest::newRow("deferred to completed")
            << 1 << false << u"Completed"_s << QString() << false << u"Completed"_s << QString()
            << 4 << QStringList{u"Completed|Status changed from Deferred."_s} << none << true;
        QTest::newRow("canceled to in process")
            << 5 << false << u"In process"_s << QString() << false << u"In process"_s << QString()
            << 3 << QStringList{u"In process|Status changed from Canceled."_s} << none << true;
        QTest::newRow("completed to deferred, write fails")
            << 4 << false << u"Deferred"_s << QString() << true << u"Deferred"_s << notSaved << 4
            << none << none << false;
        QTest::newRow("deferred to scheduled, booked")
            << 1 << false << u"Scheduled"_s << u"booked"_s << false << u"Scheduled"_s << QString()
            << 2 << QStringList{u"Scheduled|"_s} << booked << true;
        QTest::newRow("completed to scheduled, booked")
            << 4 << false << u"Scheduled"_s << u"booked"_s << false << u"Scheduled"_s << QString()
            << 2 << QStringList{u"Scheduled|"_s} << booked << true;
        QTest::newRow("deferred to scheduled, no date")
            << 1 << false << u"Scheduled"_s << u"no date"_s << false << u"Deferred"_s << QString()
            << 1 << none << none << false;
        QTest::newRow("deferred to scheduled, no period")
            << 1 << false << u"Scheduled"_s << u"no period"_s << false << u"Deferred"_s << QString()
            << 1 << none << none << false;
        QTest::newRow("deferred to scheduled, write fails")
            << 1 << false << u"Scheduled"_s << u"booked"_s << true << u"Deferred"_s << notSaved << 1
            << none << none << false;
        QTest::newRow("with appointment, to completed")
            << 2 << true << u"Completed"_s << QString() << false << u"Scheduled"_s << hasAppointment
            << 2 << none << followUp << false;
        QTest::newRow("with appointment, to canceled")
            << 2 << true << u"Canceled"_s << QString() << false << u"Scheduled"_s << hasAppointment
            << 2 << none << followUp << false;
    }

    void statusFlow() {
        QFETCH(int, initial);
        QFETCH(bool, withAppointment);
        QFETCH(QString, chosen);
        QFETCH(QString, booking);
        QFETCH(bool, writeFails);
        GuiFixture fixture;
        AdaJob ada(fixture, initial);
        if (withAppointment)
            bookFollowUp(fixture, ada.job);
        const QStringList eventsBefore = storedEvents(fixture);
        JobEditHarness harness(fixture, ada.loaded());
        waitLoaded(harness);
        QCOMPARE(harness.statusShown(), JobStatus::fromCode(initial).label);
        if (writeFails)
            fixture.jobs.clearActingUser();

        choose(harness.dropDown(u"statusDropDown"_s), chosen);
        if (!booking.isEmpty()) {
            answerDateDialog(harness.screen, booking != u"no date"_s);
            if (booking != u"no date"_s)
                answerPeriodDialog(harness.screen, booking == u"booked"_s);
        } else if (!withAppointment) {
            // Nothing is written until the changes are saved.
            QTRY_VERIFY(harness.dropDown(u"statusDropDown"_s)->isEnabled());
            fixture.executor.waitForIdle();
            QCOMPARE(storedStatus(fixture), initial);
            click(harness.screen, u"saveButton"_s);
        }
        QFETCH(bool, closed);
        if (closed) {
            QTRY_COMPARE(harness.reported, std::vector<bool>{true});
        } else {
            QFETCH(QString, message);
            QTRY_COMPARE(harness.message(), message);
            finishPendingWork(fixture.executor);
            QVERIFY(harness.reported.empty());
            QTEST(harness.statusShown(), "shown");
            QVERIFY(harness.screen->findChild<QPushButton*>(u"saveButton"_s)->isEnabled());
        }
        QTEST(storedStatus(fixture), "stored");
        QTEST(storedEvents(fixture).mid(eventsBefore.size()), "newEvents");
        QTEST(activeAppointments(fixture), "appointments");
    }

    // A failed booking returns to the status shown just before it, and the
    // change made before it is still saved with its history entry.
    void aFailedBookingKeepsTheEarlierChoice() {
        GuiFixture fixture;
        AdaJob ada(fixture);
        JobEditHarness harness(fixture, ada.loaded());
        waitLoaded(harness);
        choose(harness.dropDown(u"statusDropDown"_s), u"Completed"_s);
        QTRY_VERIFY(harness.dropDown(u"statusDropDown"_s)->isEnabled());
        fixture.jobs.clearActingUser();
        choose(harness.dropDown(u"statusDropDown"_s), u"Scheduled"_s);
        answerDateDialog(harness.screen, true);
        answerPeriodDialog(harness.screen, true);
        QTRY_COMPARE(harness.message(), notSaved);
        QCOMPARE(harness.statusShown(), u"Completed"_s);

        fixture.jobs.setActingUser(u"user-ada"_s);
        click(harness.screen, u"saveButton"_s);
        QTRY_COMPARE(harness.reported, std::vector<bool>{true});
        QCOMPARE(storedStatus(fixture), 4);
        QCOMPARE(storedEvents(fixture), QStringList{u"Completed|Status changed from Deferred."_s});
        QVERIFY(activeAppointments(fixture).isEmpty());
    }

    void bookingTakesThePickedDay() {
        GuiFixture fixture;
        AdaJob ada(fixture);
        JobEditHarness harness(fixture, ada.loaded());
        waitLoaded(harness);
        choose(harness.dropDown(u"statusDropDown"_s), u"Scheduled"_s);
        QDialog* dateDialog = nullptr;
        QTRY_VERIFY(dateDialog = harness.screen->findChild<QDialog*>(u"datePickerDialog"_s));
        QCOMPARE(dateDialog->windowTitle(), u"Select the appointment date"_s);
        auto* calendar = dateDialog->findChild<QCalendarWidget*>(u"datePickerCalendar"_s);
        // Today (the clock's local day) first; 2000-01-01 up to 2100-01-01.
        QCOMPARE(calendar->selectedDate(), QDate(2025, 3, 5));
        QCOMPARE(calendar->minimumDate(), QDate(2000, 1, 1));
        QCOMPARE(calendar->maximumDate(), QDate(2100, 1, 1));
        calendar->setSelectedDate(QDate(2025, 4, 1));
        answerDateDialog(harness.screen, true);
        answerPeriodDialog(harness.screen, true);
        QTRY_COMPARE(harness.reported, std::vector<bool>{true});
        QCOMPARE(activeAppointments(fixture), QStringList{u"2025-04-01 morning 0"_s});
    }

    // Closing the history screen makes the job's status as it now stands the
    // status as loaded: only a change made here afterwards is a status change.
    void returningFromHistoryTakesTheStoredStatus_data() {
        QTest::addColumn<QString>("chosenAfter");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QStringList>("newEvents");
        QTest::newRow("unchanged") << QString() << 3 << QStringList();
        QTest::newRow("changed afterwards")
            << u"Completed"_s << 4 << QStringList{u"Completed|Status changed from In process."_s};
    }

    void returningFromHistoryTakesTheStoredStatus() {
        QFETCH(QString, chosenAfter);
        GuiFixture fixture;
        AdaJob ada(fixture);
        const Appointment visit = bookFollowUp(fixture, ada.job);
        JobEditHarness harness(fixture, ada.loaded());
        waitLoaded(harness);
        click(harness.screen, u"historyButton"_s);
        auto* history = qobject_cast<JobHistoryScreen*>(harness.stack.topPage());
        QVERIFY(history);

        // The visit is closed on the history screen, which then closes.
        fixture.jobs.closeAppointment(visit);
        const QStringList eventsBefore = storedEvents(fixture);
        history->backButton()->click();
        QTRY_COMPARE(harness.statusShown(), u"In process"_s);
        if (!chosenAfter.isEmpty()) {
            choose(harness.dropDown(u"statusDropDown"_s), chosenAfter);
            QTRY_VERIFY(harness.dropDown(u"statusDropDown"_s)->isEnabled());
        }
        click(harness.screen, u"saveButton"_s);
        QTRY_COMPARE(harness.reported, std::vector<bool>{true});
        QTEST(storedStatus(fixture), "stored");
        QTEST(storedEvents(fixture).mid(eventsBefore.size()), "newEvents");
    }

    // Until the status read after the history screen lands, neither the status
    // nor a save can be chosen: a save would store the status from before.
    void theStatusWaitsForItsReadAfterHistory() {
        GuiFixture fixture;
        AdaJob ada(fixture);
        const Appointment visit = bookFollowUp(fixture, ada.job);
        JobEditHarness harness(fixture, ada.loaded());
        waitLoaded(harness);
        click(harness.screen, u"historyButton"_s);
        auto* history = qobject_cast<JobHistoryScreen*>(harness.stack.topPage());
        QVERIFY(history);
        fixture.executor.waitForIdle();
        fixture.jobs.closeAppointment(visit);
        auto* save = harness.screen->findChild<QPushButton*>(u"saveButton"_s);
        {
            ExecutorHold hold(fixture.executor);
            history->backButton()->click();
            QTRY_COMPARE(harness.stack.topPage(), harness.screen.data());
            QVERIFY(!harness.dropDown(u"statusDropDown"_s)->isEnabled());
            QVERIFY(!save->isEnabled());
            click(harness.screen, u"saveButton"_s);
            QCOMPARE(save->text(), u"Save changes"_s);
        }
        QTRY_VERIFY(save->isEnabled());
        QVERIFY(harness.dropDown(u"statusDropDown"_s)->isEnabled());
        QCOMPARE(harness.statusShown(), u"In process"_s);
        finishPendingWork(fixture.executor);
        QVERIFY(harness.reported.empty());
        QCOMPARE(storedStatus(fixture), 3);
    }

    // The job's status moved on after the page read it (a history read that
    // failed, another desk): every kind of save checks it in its transaction,
    // refuses and writes nothing.
    void aStatusChangedSinceOpeningIsRefused_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no status change") << QString() << u"Deferred"_s;
        QTest::newRow("status change") << u"Completed"_s << u"Completed"_s;
        QTest::newRow("booking") << u"Scheduled"_s << u"Deferred"_s;
    }

    void aStatusChangedSinceOpeningIsRefused() {
        QFETCH(QString, chosen);
        GuiFixture fixture;
        AdaJob ada(fixture);
        JobEditHarness harness(fixture, ada.loaded());
        waitLoaded(harness);
        fixture.executor.waitForIdle();
        // Booked and closed elsewhere: In process, with no active appointment.
        fixture.jobs.closeAppointment(bookFollowUp(fixture, ada.job));
        const QStringList before = dump(fixture);

        if (!chosen.isEmpty())
            choose(harness.dropDown(u"statusDropDown"_s), chosen);
        if (chosen == u"Scheduled"_s) {
            answerDateDialog(harness.screen, true);
            answerPeriodDialog(harness.screen, true);
        } else {
            QTRY_VERIFY(harness.dropDown(u"statusDropDown"_s)->isEnabled());
            click(harness.screen, u"saveButton"_s);
        }
        QTRY_COMPARE(harness.message(), changedElsewhere);
        QCOMPARE(dump(fixture), before);
        QVERIFY(harness.reported.empty());
        QTEST(harness.statusShown(), "shown");
    }

    // The job was booked elsewhere while the date and period were chosen: the
    // store refuses the second appointment and nothing of it is written.
    void aBookingTheStoreRefusesWritesNothing() {
        GuiFixture fixture;
        AdaJob ada(fixture);
        JobEditHarness harness(fixture, ada.loaded());
        waitLoaded(harness);
        choose(harness.dropDown(u"statusDropDown"_s), u"Scheduled"_s);
        answerDateDialog(harness.screen, true);
        fixture.executor.waitForIdle();
        bookFollowUp(fixture, ada.job);
        const QStringList before = dump(fixture);
        answerPeriodDialog(harness.screen, true);

        QTRY_VERIFY(!harness.message().isEmpty());
        QCOMPARE(harness.message(), notSaved);
        QCOMPARE(dump(fixture), before);
        QCOMPARE(activeAppointments(fixture), QStringList{u"2025-03-07 afternoon 0"_s});
        QCOMPARE(harness.statusShown(), u"Deferred"_s);
        QVERIFY(harness.reported.empty());
        QVERIFY(harness.screen->findChild<QPushButton*>(u"saveButton"_s)->isEnabled());
    }
};

TOLVANE_TEST_CLASS(JobEditStatusTest)
#include "job_edit_status_test.moc"
