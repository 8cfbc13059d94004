#include "gui/scheduling/date_picker_dialog.h"
#include "gui/scheduling/event_dialog.h"
#include "gui/scheduling/job_history_screen.h"
#include "gui/widgets/list_row_delegate.h"
#include "gui/widgets/outlined_drop_down.h"
#include "gui/widgets/outlined_text_area.h"
#include "job_screens_support.h"
#include "storage/calendar_date.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <ctime>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

namespace {

const QDate bookedDay(2024, 5, 3);
const Instant bookedAt = parseInstant(u"2025-03-01T10:00:00Z"_s);

// The history page opened for one job, with what it reports when it leaves.
struct HistoryHarness : SectionWithPages {
    HistoryHarness(GuiFixture& fixture, const Job& job)
        : screen(new JobHistoryScreen(fixture.services(), stack, job)) {
        QObject::connect(screen, &JobHistoryScreen::finished, [this] { ++finishedCount; });
        stack.push(screen);
        // Rows are clicked where they are drawn.
        stack.show();
    }

    // Waits for the first read to show the content.
    void waitLoaded() const {
        QTRY_VERIFY(screen->findChild<QWidget*>(u"appointmentCard"_s)->isVisibleTo(screen));
    }
    bool shows(const QString& name) const {
        auto* widget = screen->findChild<QWidget*>(name);
        return widget && widget->isVisibleTo(screen);
    }
    QString label(const QString& name) const { return screen->findChild<QLabel*>(name)->text(); }
    QPushButton* button(const QString& name) const { return screen->findChild<QPushButton*>(name); }
    QListView* list() const { return screen->findChild<QListView*>(u"historyList"_s); }
    QStringList rows() const { return rowTexts(list()); }
    // The error card's sentence, or nothing while it is hidden.
    QString error() const { return shows(u"errorCard"_s) ? label(u"errorText"_s) : QString(); }
    bool busy() const { return shows(u"progressLabel"_s); }

    QPointer<JobHistoryScreen> screen;
    int finishedCount = 0;
};

// Answers the entry dialog as staff would.
void saveEntry(QWidget* root, const QString& type, const QString& comment) {
    EventDialog* dialog = openDialog<EventDialog>(root);
    QVERIFY(dialog);
    if (!type.isEmpty())
        choose(dialog->findChild<OutlinedDropDown*>(u"entryTypeDropDown"_s), type);
    auto* area = dialog->findChild<OutlinedTextArea*>(u"entryCommentField"_s);
    area->input()->clear();
    QTest::keyClicks(area->input(), comment);
    click(dialog, u"saveEntryButton"_s);
}

// Opens the row's menu as a click on it would and returns it.
QMenu* openEntryMenu(HistoryHarness& harness, int row) {
    QListView* list = harness.list();
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    return openDialog<QMenu>(harness.screen, u"entryMenu"_s);
}

void triggerMenu(QMenu* menu, const QString& actionName) {
    QVERIFY(menu);
    auto* action = menu->findChild<QAction*>(actionName);
    QVERIFY2(action, qPrintable(actionName));
    action->trigger();
}

// Picks a day in the open date picker, then a period in the period dialog.
void pickSlot(QWidget* root, QDate day, const QString& periodButton) {
    auto* picker = openDialog<DatePickerDialog>(root);
    QVERIFY(picker);
    picker->calendar()->setSelectedDate(day);
    click(picker, u"datePickerOkButton"_s);
    QDialog* periods = nullptr;
    QTRY_VERIFY((periods = openDialog<QDialog>(root, u"appointmentPeriodDialog"_s)));
    click(periods, periodButton);
}

// Ada's deferred job 1000017 at 12 Elm St.
Job storedAdaJob(GuiFixture& fixture) {
    const Address elm =
        storedAddress(fixture, u"a-elm"_s, u"12 Elm St"_s, u"Springfield"_s, u"IL"_s, u"62701"_s);
    const Customer ada = storedCustomer(fixture, u"c-ada"_s, u"Ada"_s, u"Lovelace"_s, u"a-elm"_s);
    return storedJob(fixture, ada, u"1000017"_s, elm, bookedAt);
}

// Books the job's appointment as a follow-up would, before the page opens.
Appointment book(GuiFixture& fixture, const Job& job, bool capacityOverride = false) {
    Appointment appointment{.appointmentId = u"ap1"_s,
                            .jobId = job.job_id,
                            .scheduledDate = bookedDay,
                            .period = AppointmentPeriod::morning,
                            .capacityOverride = capacityOverride,
                            .active = true,
                            .state = AppointmentState::scheduled,
                            .createdAt = bookedAt,
                            .updatedAt = bookedAt};
    fixture.jobs.scheduleFollowUp(appointment);
    return appointment;
}

JobEvent storedEntry(GuiFixture& fixture, const Job& job, const QString& id, const QString& status,
                     Instant at, const QString& comment = QString(),
                     std::optional<Instant> eventDate = std::nullopt) {
    const JobEvent entry{.eventId = id,
                         .jobId = job.job_id,
                         .status = status,
                         .comment = comment,
                         .eventDate = eventDate,
                         .orderTimeMs = std::nullopt,
                         .occurredAt = at,
                         .createdAt = at,
                         .updatedAt = at};
    fixture.jobs.saveJobEvent(entry);
    return entry;
}

QStringList appointmentRows(GuiFixture& fixture) {
    return columns(fixture, "SELECT * FROM appointment ORDER BY created_at, appointment_id;",
                   {"scheduled_date", "period", "active", "disposition", "capacity_override"});
}

QString jobStatus(GuiFixture& fixture) {
    return columns(fixture, "SELECT * FROM job;", {"current_status"}).join(u',');
}

// Newest first, as the page lists them.
QStringList eventRows(GuiFixture& fixture) {
    return columns(fixture, "SELECT * FROM job_event ORDER BY order_time_ms DESC;",
                   {"status", "comment"});
}

// The process's zone for one test, put back when it ends.
class ZoneSwitch {
public:
    explicit ZoneSwitch(const QByteArray& zone)
        : m_before(qgetenv("TZ")) {
        set(zone);
    }
    ~ZoneSwitch() { set(m_before); }

private:
    static void set(const QByteArray& zone) {
        qputenv("TZ", zone);
        tzset();
    }
    QByteArray m_before;
};

} // namespace

class JobHistoryScreenTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheActiveAppointmentAndTheHistory() {
        GuiFixture fixture;
        const Job job = storedAdaJob(fixture);
        book(fixture, job, true);
        HistoryHarness harness(fixture, job);
        QCOMPARE(harness.screen->title(), u"Job 1000017 history"_s);
        QVERIFY(harness.shows(u"loadingProgress"_s));
        harness.waitLoaded();

        QCOMPARE(harness.label(u"appointmentLine"_s), u"Current appointment: 5/3/2024 - Morning"_s);
        QVERIFY(harness.shows(u"capacityOverrideLine"_s));
        QVERIFY(!harness.shows(u"followUpButton"_s));
        QVERIFY(!harness.shows(u"errorCard"_s));
        QVERIFY(!harness.busy());
        const QStringList texts = shownTexts(harness.screen);
        for (const QString& expected :
             {u"Appointment and history"_s, u"Add history entry"_s, u"Capacity override"_s,
              u"APPOINTMENT PLANNING"_s, u"Reschedule"_s, u"APPOINTMENT DISPOSITION"_s,
              u"Close appointment"_s, u"Cancel appointment"_s, u"VISIT ACTIVITY"_s,
              u"Record arrival"_s, u"Record departure"_s, u"HISTORY"_s})
            QVERIFY2(texts.contains(expected), qPrintable(expected));
        // Booked 2025-03-01 10:00 UTC, 4:00 AM in Chicago.
        QCOMPARE(harness.rows(), QStringList{u"Scheduled | 3/1/2025 4:00 AM | Appointment: 5/3/2024"
                                             u" | Follow-up appointment."_s});
    }

    void withoutAnAppointmentOffersAFollowUp() {
        GuiFixture fixture;
        const Job job = storedAdaJob(fixture);
        HistoryHarness harness(fixture, job);
        harness.waitLoaded();
        QCOMPARE(harness.label(u"noAppointmentLabel"_s), u"This job has no active appointment."_s);
        QCOMPARE(harness.button(u"followUpButton"_s)->text(), u"Schedule follow-up"_s);
        QVERIFY(!harness.shows(u"rescheduleButton"_s));
        QVERIFY(harness.shows(u"noHistoryLabel"_s));
        QCOMPARE(harness.label(u"noHistoryLabel"_s), u"No history entries."_s);
    }

    void datesShowInTheLocalZone_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("occurredAt");
        QTest::addColumn<QString>("shown");
        // The appointment was booked at 2025-03-01 10:00 UTC.
        QTest::addColumn<QString>("booked");
        const auto chicago = "America/Chicago"_ba;
        const auto tokyo = "Asia/Tokyo"_ba;
        const auto bookedWest = u"3/1/2025 4:00 AM"_s;
        const auto bookedEast = u"3/1/2025 7:00 PM"_s;
        QTest::newRow("west: the evening before")
            << chicago << u"2024-05-03T03:30:00Z"_s << u"5/2/2024 10:30 PM"_s << bookedWest;
        QTest::newRow("east: midday")
            << tokyo << u"2024-05-03T03:30:00Z"_s << u"5/3/2024 12:30 PM"_s << bookedEast;
        QTest::newRow("west: just after midnight")
            << chicago << u"2024-11-09T06:05:00Z"_s << u"11/9/2024 12:05 AM"_s << bookedWest;
        QTest::newRow("east: noon")
            << tokyo << u"2024-12-31T03:00:00Z"_s << u"12/31/2024 12:00 PM"_s << bookedEast;
        QTest::newRow("east: one in the morning")
            << tokyo << u"2024-01-14T16:01:00Z"_s << u"1/15/2024 1:01 AM"_s << bookedEast;
    }
    void datesShowInTheLocalZone() {
        QFETCH(QByteArray, zone);
        QFETCH(QString, occurredAt);
        QFETCH(QString, shown);
        QFETCH(QString, booked);
        const ZoneSwitch inZone(zone);
        GuiFixture fixture;
        const Job job = storedAdaJob(fixture);
        // Booked in this zone: the day is kept as the instant of its local
        // midnight, and shows as that day again.
        book(fixture, job);
        storedEntry(fixture, job, u"e-note"_s, u"Note"_s, parseInstant(occurredAt));
        HistoryHarness harness(fixture, job);
        harness.waitLoaded();
        QCOMPARE(harness.rows(),
                 (QStringList{u"Note | "_s + shown,
                              u"Scheduled | "_s + booked +
                                  u" | Appointment: 5/3/2024 | Follow-up appointment."_s}));
        QCOMPARE(harness.label(u"appointmentLine"_s), u"Current appointment: 5/3/2024 - Morning"_s);
    }

    void recordingVisitActivityStoresAnEntry_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("initialType");
        QTest::addColumn<QString>("chosenType");
        QTest::addColumn<QStringList>("types");
        const QStringList standard{u"Note"_s, u"Parts ordered"_s, u"Customer unavailable"_s,
                                   u"Unrepairable"_s, u"Completed"_s};
        QTest::newRow("arrival") << u"recordArrivalButton"_s << u"Arrived"_s << QString()
                                 << QStringList{u"Arrived"_s} + standard;
        QTest::newRow("departure changed to parts ordered")
            << u"recordDepartureButton"_s << u"Departed"_s << u"Parts ordered"_s
            << QStringList{u"Departed"_s} + standard;
        QTest::newRow("a new entry")
            << u"addEntryButton"_s << u"Note"_s << u"Unrepairable"_s << standard;
    }
    void recordingVisitActivityStoresAnEntry() {
        QFETCH(QString, button);
        QFETCH(QString, initialType);
        QFETCH(QString, chosenType);
        QFETCH(QStringList, types);
        GuiFixture fixture;
        const Job job = storedAdaJob(fixture);
        HistoryHarness harness(fixture, job);
        harness.waitLoaded();

        click(harness.screen, button);
        EventDialog* dialog = openDialog<EventDialog>(harness.screen);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), u"History entry"_s);
        auto* type = dialog->findChild<OutlinedDropDown*>(u"entryTypeDropDown"_s);
        QCOMPARE(type->label(), u"Type"_s);
        QCOMPARE(dialog->findChild<OutlinedTextArea*>(u"entryCommentField"_s)->label(),
                 u"Comment"_s);
        QCOMPARE(itemTexts(type), types);
        QCOMPARE(type->comboBox()->currentText(), initialType);
        QCOMPARE(dialog->findChild<QPushButton*>(u"saveEntryButton"_s)->text(), u"Save entry"_s);
        saveEntry(harness.screen, chosenType, u"  Tech on <b>site</b>  "_s);

        const QString stored = chosenType.isEmpty() ? initialType : chosenType;
        QTRY_COMPARE(harness.rows(),
                     QStringList{stored + u" | 3/5/2025 8:07 AM | Tech on <b>site</b>"_s});
        const auto rows = storedRows(fixture, "SELECT * FROM job_event;");
        QCOMPARE(rows.size(), std::size_t{1});
        QCOMPARE(storedText(rows[0], "status"), stored);
        QCOMPARE(storedText(rows[0], "comment"), u"Tech on <b>site</b>"_s);
        QVERIFY(rows[0].at("event_date").is_null());
        QCOMPARE(storedText(rows[0], "occurred_at"), u"2025-03-05T14:07:09.120Z"_s);
        QCOMPARE(storedText(rows[0], "created_by_user_id"), u"user-ada"_s);
        QCOMPARE(jobStatus(fixture), u"1"_s);
    }

    void cancelingTheEntryDialogStoresNothing() {
        GuiFixture fixture;
        const Job job = storedAdaJob(fixture);
        HistoryHarness harness(fixture, job);
        harness.waitLoaded();
        const QString before = fixture.database.contents();
        click(harness.screen, u"addEntryButton"_s);
        EventDialog* dialog = openDialog<EventDialog>(harness.screen);
        QCOMPARE(dialog->findChild<QPushButton*>(u"cancelButton"_s)->text(), u"Cancel"_s);
        click(dialog, u"cancelButton"_s);
        QTRY_VERIFY(!openDialog<EventDialog>(harness.screen));
        finishPendingWork(fixture.executor);
        QCOMPARE(fixture.database.contents(), before);
        QVERIFY(!harness.busy());
    }

    void editingAnEntryKeepsItsIdentityAndPlace() {
        GuiFixture fixture;
        const Job job = storedAdaJob(fixture);
        const Instant earlier = parseInstant(u"2025-03-02T15:00:00Z"_s);
        const Instant appointmentDay = localMidnightInstant(bookedDay);
        storedEntry(fixture, job, u"e-status"_s, u"In process"_s, earlier,
                    u"Status changed from Scheduled."_s, appointmentDay);
        storedEntry(fixture, job, u"e-later"_s, u"Note"_s, earlier + std::chrono::hours(1));
        const auto before =
            storedRows(fixture, "SELECT * FROM job_event WHERE event_id = 'e-status';");
        HistoryHarness harness(fixture, job);
        harness.waitLoaded();

        triggerMenu(openEntryMenu(harness, 1), u"editEntryAction"_s);
        EventDialog* dialog = openDialog<EventDialog>(harness.screen);
        QVERIFY(dialog);
        // A status outside the standard types is listed first and chosen.
        QCOMPARE(itemTexts(dialog->findChild<OutlinedDropDown*>(u"entryTypeDropDown"_s)).first(),
                 u"In process"_s);
        QCOMPARE(dialog->findChild<OutlinedTextArea*>(u"entryCommentField"_s)->text(),
                 u"Status changed from Scheduled."_s);
        saveEntry(harness.screen, u"Completed"_s, u"Repaired"_s);

        QTRY_COMPARE(
            harness.rows(),
            (QStringList{u"Note | 3/2/2025 10:00 AM"_s,
                         u"Completed | 3/2/2025 9:00 AM | Appointment: 5/3/2024 | Repaired"_s}));
        const auto after =
            storedRows(fixture, "SELECT * FROM job_event WHERE event_id = 'e-status';");
        QCOMPARE(after.size(), std::size_t{1});
        for (const char* kept : {"job_id", "event_date", "occurred_at", "created_at",
                                 "order_time_ms", "created_by_user_id"})
            QVERIFY2(after[0].at(kept) == before[0].at(kept), kept);
        QCOMPARE(storedText(after[0], "updated_at"), u"2025-03-05T14:07:09.120Z"_s);
        QCOMPARE(columns(fixture,
                         "SELECT * FROM job_event_audit WHERE event_id = 'e-status' "
                         "ORDER BY action_time_ms, action;",
                         {"action"}),
                 (QStringList{u"created"_s, u"updated"_s}));
    }

    void deletingAnEntryAsksFirst() {
        GuiFixture fixture;
        const Job job = storedAdaJob(fixture);
        storedEntry(fixture, job, u"e-note"_s, u"Note"_s, bookedAt, u"Wrong job"_s);
        HistoryHarness harness(fixture, job);
        harness.waitLoaded();

        QMenu* menu = openEntryMenu(harness, 0);
        QVERIFY(menu);
        QCOMPARE(menu->findChild<QAction*>(u"editEntryAction"_s)->text(), u"Edit entry"_s);
        QCOMPARE(menu->findChild<QAction*>(u"deleteEntryAction"_s)->text(),
                 u"Delete mistaken entry"_s);
        triggerMenu(menu, u"deleteEntryAction"_s);
        QDialog* confirmation = openConfirmation(harness.screen);
        QVERIFY(confirmation);
        QCOMPARE(confirmation->windowTitle(), u"Delete history entry?"_s);
        QCOMPARE(confirmation->findChild<QLabel*>(u"confirmationText"_s)->text(),
                 u"Delete only if this entry was recorded by mistake."_s);
        QCOMPARE(confirmation->findChild<QPushButton*>(u"cancelButton"_s)->text(), u"Keep entry"_s);
        QCOMPARE(confirmation->findChild<QPushButton*>(u"confirmButton"_s)->text(),
                 u"Delete entry"_s);
        click(confirmation, u"cancelButton"_s);
        finishPendingWork(fixture.executor);
        QCOMPARE(eventRows(fixture), QStringList{u"Note|Wrong job"_s});

        triggerMenu(openEntryMenu(harness, 0), u"deleteEntryAction"_s);
        click(openConfirmation(harness.screen), u"confirmButton"_s);
        QTRY_VERIFY(harness.shows(u"noHistoryLabel"_s));
        QCOMPARE(eventRows(fixture), QStringList());
        QCOMPARE(columns(fixture, "SELECT * FROM job_event_audit ORDER BY action_time_ms, action;",
                         {"event_id", "action"}),
                 (QStringList{u"e-note|created"_s, u"e-note|deleted"_s}));
    }

    void entriesOfAppointmentsHaveNoMenu() {
        GuiFixture fixture;
        const Job job = storedAdaJob(fixture);
        Instant at = bookedAt;
        for (const QString& status : {u"Scheduled"_s, u"Rescheduled"_s, u"Canceled"_s,
                                      u"Appointment closed"_s, u"Deferred"_s, u"In process"_s}) {
            at += std::chrono::minutes(1);
            storedEntry(fixture, job, u"e-"_s + status, status, at);
        }
        HistoryHarness harness(fixture, job);
        harness.waitLoaded();
        QAbstractItemModel* model = harness.list()->model();
        QStringList withMenu;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            const bool menu = index.data(list_row::trailingMark).value<list_row::TrailingMark>() ==
                              list_row::TrailingMark::menu;
            QCOMPARE(openEntryMenu(harness, row) != nullptr, menu);
            if (QMenu* open = openDialog<QMenu>(harness.screen, u"entryMenu"_s))
                open->close();
            if (menu)
                withMenu << index.data().toString();
        }
        QCOMPARE(withMenu, (QStringList{u"In process"_s, u"Deferred"_s}));
    }

    void endingTheAppointment_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("keepText");
        QTest::addColumn<QString>("disposition");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("eventStatus");
        QTest::newRow("cancel") << u"cancelAppointmentButton"_s << u"Cancel appointment?"_s
                                << u"The job will remain and return to Deferred status."_s
                                << u"Keep appointment"_s << u"canceled"_s << u"1"_s
                                << u"Canceled"_s;
        QTest::newRow("close") << u"closeAppointmentButton"_s << u"Close this appointment?"_s
                               << u"The appointment will leave the Calendar, its history will "
                                  u"remain, and the job will stay open as In process."_s
                               << u"Keep appointment open"_s << u"closed"_s << u"3"_s
                               << u"Appointment closed"_s;
    }
    void endingTheAppointment() {
        QFETCH(QString, button);
        QFETCH(QString, title);
        QFETCH(QString, sentence);
        QFETCH(QString, keepText);
        QFETCH(QString, disposition);
        QFETCH(QString, status);
        QFETCH(QString, eventStatus);
        GuiFixture fixture;
        const Job job = storedAdaJob(fixture);
        book(fixture, job);
        HistoryHarness harness(fixture, job);
        harness.waitLoaded();

        click(harness.screen, button);
        QDialog* confirmation = openConfirmation(harness.screen);
        QVERIFY(confirmation);
        QCOMPARE(confirmation->windowTitle(), title);
        QCOMPARE(confirmation->findChild<QLabel*>(u"confirmationText"_s)->text(), sentence);
        QCOMPARE(confirmation->findChild<QPushButton*>(u"cancelButton"_s)->text(), keepText);
        QCOMPARE(confirmation->findChild<QPushButton*>(u"confirmButton"_s)->text(),
                 harness.button(button)->text());
        click(confirmation, u"cancelButton"_s);
        finishPendingWork(fixture.executor);
        QCOMPARE(appointmentRows(fixture), QStringList{u"2024-05-03|morning|1|scheduled|0"_s});

        click(harness.screen, button);
        click(openConfirmation(harness.screen), u"confirmButton"_s);
        QTRY_VERIFY(harness.shows(u"followUpButton"_s));
        QCOMPARE(appointmentRows(fixture),
                 QStringList{u"2024-05-03|morning|0|"_s + disposition + u"|0"_s});
        QCOMPARE(jobStatus(fixture), status);
        QCOMPARE(eventRows(fixture),
                 (QStringList{eventStatus + u"|"_s, u"Scheduled|Follow-up appointment."_s}));
        QCOMPARE(harness.rows().first(),
                 eventStatus + u" | 3/5/2025 8:07 AM | Appointment: 5/3/2024"_s);
    }

    void reschedulingMovesTheAppointment() {
        GuiFixture fixture;
        const Job job = storedAdaJob(fixture);
        book(fixture, job);
        HistoryHarness harness(fixture, job);
        harness.waitLoaded();

        click(harness.screen, u"rescheduleButton"_s);
        auto* picker = openDialog<DatePickerDialog>(harness.screen);
        QVERIFY(picker);
        QCOMPARE(picker->windowTitle(), u"Select the new appointment date"_s);
        QCOMPARE(picker->calendar()->selectedDate(), bookedDay);
        QCOMPARE(picker->calendar()->minimumDate(), QDate(2000, 1, 1));
        QCOMPARE(picker->calendar()->maximumDate(), QDate(2100, 1, 1));
        pickSlot(harness.screen, QDate(2024, 5, 7), u"afternoonSelectButton"_s);

        QTRY_COMPARE(harness.label(u"appointmentLine"_s),
                     u"Current appointment: 5/7/2024 - Afternoon"_s);
        QCOMPARE(appointmentRows(fixture), (QStringList{u"2024-05-03|morning|0|rescheduled|0"_s,
                                                        u"2024-05-07|afternoon|1|scheduled|0"_s}));
        QCOMPARE(jobStatus(fixture), u"2"_s);
        QCOMPARE(harness.rows().mid(0, 2),
                 (QStringList{u"Scheduled | 3/5/2025 8:07 AM | Appointment: 5/7/2024"_s,
                              u"Rescheduled | 3/5/2025 8:07 AM | Appointment: 5/3/2024 | "
                              u"Previous appointment 2024-05-03 morning."_s}));
    }

    void aFollowUpBooksTheJobAgain() {
        GuiFixture fixture;
        const Job job = storedAdaJob(fixture);
        HistoryHarness harness(fixture, job);
        harness.waitLoaded();

        click(harness.screen, u"followUpButton"_s);
        auto* picker = openDialog<DatePickerDialog>(harness.screen);
        QVERIFY(picker);
        QCOMPARE(picker->windowTitle(), u"Select the follow-up appointment date"_s);
        // Tomorrow by the clock: it says 5 March 2025.
        QCOMPARE(picker->calendar()->selectedDate(), QDate(2025, 3, 6));
        pickSlot(harness.screen, QDate(2024, 5, 9), u"morningSelectButton"_s);

        QTRY_COMPARE(harness.label(u"appointmentLine"_s),
                     u"Current appointment: 5/9/2024 - Morning"_s);
        QTRY_COMPARE(harness.stack.findChild<QLabel*>(u"briefNotice"_s)->text(),
                     u"Follow-up scheduled for 5/9/2024 morning."_s);
        QCOMPARE(appointmentRows(fixture), QStringList{u"2024-05-09|morning|1|scheduled|0"_s});
        QCOMPARE(jobStatus(fixture), u"2"_s);
        QCOMPARE(eventRows(fixture), QStringList{u"Scheduled|Follow-up appointment."_s});
    }

    void aFailedChangeShowsItsSentence_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("add") << u"add"_s << u"The history entry could not be added. Try again."_s;
        QTest::newRow("edit") << u"edit"_s
                              << u"The history entry could not be updated. Try again."_s;
        QTest::newRow("delete") << u"delete"_s
                                << u"The history entry could not be deleted. Try again."_s;
        QTest::newRow("cancel") << u"cancel"_s
                                << u"The appointment could not be canceled. Try again."_s;
        QTest::newRow("close") << u"close"_s
                               << u"The appointment could not be closed. Try again."_s;
        QTest::newRow("reschedule")
            << u"reschedule"_s << u"The appointment could not be rescheduled. Try again."_s;
        QTest::newRow("follow-up") << u"followUp"_s
                                   << u"The follow-up appointment could not be saved. No changes "
                                      u"were made. Try again."_s;
    }
    void aFailedChangeShowsItsSentence() {
        QFETCH(QString, change);
        QFETCH(QString, sentence);
        GuiFixture fixture;
        const Job job = storedAdaJob(fixture);
        // The follow-up needs a job without an appointment.
        if (change != u"followUp")
            book(fixture, job);
        storedEntry(fixture, job, u"e-note"_s, u"Note"_s, bookedAt + std::chrono::hours(1));
        HistoryHarness harness(fixture, job);
        harness.waitLoaded();
        const QStringList shown = harness.rows();
        // Every write needs the signed-in user; reads do not.
        fixture.jobs.clearActingUser();
        const QString before = fixture.database.contents();

        if (change == u"add") {
            click(harness.screen, u"addEntryButton"_s);
            saveEntry(harness.screen, QString(), u"x"_s);
        } else if (change == u"edit") {
            triggerMenu(openEntryMenu(harness, 0), u"editEntryAction"_s);
            saveEntry(harness.screen, QString(), u"x"_s);
        } else if (change == u"delete") {
            triggerMenu(openEntryMenu(harness, 0), u"deleteEntryAction"_s);
            click(openConfirmation(harness.screen), u"confirmButton"_s);
        } else if (change == u"cancel" || change == u"close") {
            click(harness.screen, change + u"AppointmentButton"_s);
            click(openConfirmation(harness.screen), u"confirmButton"_s);
        } else {
            click(harness.screen, change + u"Button"_s);
            pickSlot(harness.screen, QDate(2024, 5, 9), u"morningSelectButton"_s);
        }

        QTRY_COMPARE(harness.error(), sentence);
        QVERIFY(!harness.busy());
        QVERIFY(harness.shows(u"dismissButton"_s));
        QVERIFY(!harness.shows(u"retryButton"_s));
        QCOMPARE(harness.rows(), shown);
        QCOMPARE(fixture.database.contents(), before);

        click(harness.screen, u"dismissButton"_s);
        QCOMPARE(harness.error(), QString());
        QCOMPARE(harness.rows(), shown);
    }

    // The appointment was ended elsewhere after the page read it: the change
    // is refused with its sentence, nothing is written, and the card shows the
    // job as it now stands.
    void aChangeToAnAppointmentEndedElsewhereIsRefused_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("cancel") << u"cancel"_s
                                << u"The appointment could not be canceled. Try again."_s;
        QTest::newRow("close") << u"close"_s
                               << u"The appointment could not be closed. Try again."_s;
        QTest::newRow("reschedule")
            << u"reschedule"_s << u"The appointment could not be rescheduled. Try again."_s;
    }

    void aChangeToAnAppointmentEndedElsewhereIsRefused() {
        QFETCH(QString, change);
        QFETCH(QString, sentence);
        GuiFixture fixture;
        const Job job = storedAdaJob(fixture);
        const Appointment appointment = book(fixture, job);
        HistoryHarness harness(fixture, job);
        harness.waitLoaded();
        QVERIFY(harness.shows(u"rescheduleButton"_s));
        fixture.executor.waitForIdle();
        fixture.jobs.cancelAppointment(appointment);
        const QStringList before = dump(fixture);

        if (change == u"reschedule"_s) {
            click(harness.screen, u"rescheduleButton"_s);
            pickSlot(harness.screen, QDate(2024, 5, 9), u"morningSelectButton"_s);
        } else {
            click(harness.screen, change + u"AppointmentButton"_s);
            click(openConfirmation(harness.screen), u"confirmButton"_s);
        }

        QTRY_COMPARE(harness.error(), sentence);
        QCOMPARE(dump(fixture), before);
        QVERIFY(harness.shows(u"followUpButton"_s));
        QVERIFY(!harness.shows(u"rescheduleButton"_s));
        QCOMPARE(harness.rows().first().section(u" | "_s, 0, 0), u"Canceled"_s);
        QCOMPARE(jobStatus(fixture), u"1"_s);
    }

    void aFailedAvailabilityReadBooksNothing() {
        GuiFixture fixture;
        const Job job = storedAdaJob(fixture);
        HistoryHarness harness(fixture, job);
        harness.waitLoaded();
        const QString before = fixture.database.contents();
        fixture.connection.setOpen(false);
        click(harness.screen, u"followUpButton"_s);
        auto* picker = openDialog<DatePickerDialog>(harness.screen);
        click(picker, u"datePickerOkButton"_s);
        QTRY_COMPARE(harness.error(),
                     u"Appointment availability could not be loaded. Try again."_s);
        QVERIFY(!openDialog<QDialog>(harness.screen, u"appointmentPeriodDialog"_s));
        QVERIFY(harness.shows(u"dismissButton"_s));
        fixture.connection.setOpen(true);
        QCOMPARE(fixture.database.contents(), before);
    }

    void aFailedReadOffersRetryAndCopy() {
        GuiFixture fixture;
        const Job job = storedAdaJob(fixture);
        storedEntry(fixture, job, u"e-note"_s, u"Note"_s, bookedAt);
        fixture.connection.setOpen(false);
        HistoryHarness harness(fixture, job);
        QTRY_COMPARE(harness.error(), u"Job history could not be loaded."_s);
        // Nothing is known about the appointment, so nothing is offered for it.
        QVERIFY(!harness.shows(u"appointmentCard"_s));
        QVERIFY(harness.shows(u"retryButton"_s));
        QCOMPARE(harness.button(u"retryButton"_s)->text(), u"Retry"_s);
        QVERIFY(!harness.shows(u"dismissButton"_s));

        QCOMPARE(harness.button(u"copyErrorButton"_s)->text(), u"Copy error"_s);
        click(harness.screen, u"copyErrorButton"_s);
        QCOMPARE(QApplication::clipboard()->text(), u"Job history could not be loaded."_s);
        QCOMPARE(harness.stack.findChild<QLabel*>(u"briefNotice"_s)->text(),
                 u"Error copied to clipboard."_s);

        fixture.connection.setOpen(true);
        click(harness.screen, u"retryButton"_s);
        QTRY_VERIFY(harness.shows(u"appointmentCard"_s));
        QCOMPARE(harness.error(), QString());
        QCOMPARE(harness.rows(), QStringList{u"Note | 3/1/2025 4:00 AM"_s});
    }

    void aChangeFreezesThePageUntilItsReread() {
        GuiFixture fixture;
        const Job job = storedAdaJob(fixture);
        book(fixture, job);
        HistoryHarness harness(fixture, job);
        harness.waitLoaded();
        {
            ExecutorHold hold(fixture.executor);
            click(harness.screen, u"recordArrivalButton"_s);
            saveEntry(harness.screen, QString(), QString());
            QVERIFY(harness.busy());
            QCOMPARE(harness.label(u"progressLabel"_s), u"Adding history entry..."_s);
            QVERIFY(!harness.screen->backButton()->isEnabled());
            for (const QString& name :
                 {u"addEntryButton"_s, u"rescheduleButton"_s, u"closeAppointmentButton"_s,
                  u"cancelAppointmentButton"_s, u"recordArrivalButton"_s,
                  u"recordDepartureButton"_s, u"dismissButton"_s, u"retryButton"_s})
                QVERIFY2(!harness.button(name)->isEnabled(), qPrintable(name));
            QVERIFY(!harness.list()->isEnabled());
            QVERIFY(harness.button(u"copyErrorButton"_s)->isEnabled());
            harness.screen->backButton()->click();
            QVERIFY(harness.stack.hasPages());
        }
        QTRY_VERIFY(!harness.busy());
        QVERIFY(harness.screen->backButton()->isEnabled());
        QCOMPARE(harness.rows().first(), u"Arrived | 3/5/2025 8:07 AM"_s);

        harness.screen->backButton()->click();
        QCOMPARE(harness.finishedCount, 1);
        QVERIFY(!harness.stack.hasPages());
    }

    void twoQuickPressesRunOnlyTheFirst() {
        GuiFixture fixture;
        const Job job = storedAdaJob(fixture);
        book(fixture, job);
        HistoryHarness harness(fixture, job);
        harness.waitLoaded();
        ExecutorHold hold(fixture.executor);
        // Both presses land before the first dialog takes over the window.
        harness.button(u"recordArrivalButton"_s)->click();
        harness.button(u"cancelAppointmentButton"_s)->click();
        QDialog* confirmation = openConfirmation(harness.screen);
        QVERIFY(confirmation);
        saveEntry(harness.screen, QString(), u"first"_s);
        click(confirmation, u"confirmButton"_s);
        hold.release();
        QTRY_VERIFY(!harness.busy());
        finishPendingWork(fixture.executor);

        QCOMPARE(eventRows(fixture),
                 (QStringList{u"Arrived|first"_s, u"Scheduled|Follow-up appointment."_s}));
        QCOMPARE(appointmentRows(fixture), QStringList{u"2024-05-03|morning|1|scheduled|0"_s});
        QCOMPARE(harness.error(), QString());
    }

    void closingWhileTheReadIsHeldDropsIt() {
        GuiFixture fixture;
        const Job job = storedAdaJob(fixture);
        auto harness = std::make_unique<HistoryHarness>(fixture, job);
        ExecutorHold hold(fixture.executor);
        harness->screen->backButton()->click();
        QCOMPARE(harness->finishedCount, 1);
        QTRY_VERIFY(!harness->screen);
        hold.release();
        finishPendingWork(fixture.executor);
    }

    void closingWhileAChangeIsHeldStillStoresIt() {
        GuiFixture fixture;
        const Job job = storedAdaJob(fixture);
        book(fixture, job);
        auto harness = std::make_unique<HistoryHarness>(fixture, job);
        harness->waitLoaded();
        ExecutorHold hold(fixture.executor);
        click(harness->screen, u"cancelAppointmentButton"_s);
        click(openConfirmation(harness->screen), u"confirmButton"_s);
        // The workspace goes away with the page while the change waits.
        harness.reset();
        hold.release();
        finishPendingWork(fixture.executor);
        QCOMPARE(appointmentRows(fixture), QStringList{u"2024-05-03|morning|0|canceled|0"_s});
        QCOMPARE(jobStatus(fixture), u"1"_s);
    }
};

TOLVANE_TEST_CLASS(JobHistoryScreenTest)
#include "job_history_screen_test.moc"
