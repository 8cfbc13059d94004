#include "gui/calendar/calendar_month.h"
#include "gui/calendar/calendar_screen.h"
#include "gui/jobs/job_edit_screen.h"
#include "gui/jobs/job_entry_screen.h"
#include "gui/pages/page_stack.h"
#include "gui/widgets/confirmation_dialog.h"
#include "gui/widgets/theme_colors.h"
#include "gui/workspace/project_foundation_screen.h"
#include "job_screens_support.h"
#include "storage/calendar_date.h"
#include "support/test_registry.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <ctime>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

namespace {

// The fixture's clock reads 5 March 2025 in the test zone, a Wednesday.
const QDate today(2025, 3, 5);

// Ada at her home, with jobs booked into the calendar.
struct BookedBusiness {
    explicit BookedBusiness(GuiFixture& fixture)
        : fixture(fixture)
        , home(storedAddress(fixture, u"a-home"_s, u"12 Elm St"_s, u"Springfield"_s, u"IL"_s,
                             u"62701"_s))
        , ada(storedCustomer(fixture, u"c-ada"_s, u"Ada"_s, u"Lovelace"_s, u"a-home"_s)) {}

    // Count jobs booked into the period of the day, numbered on from the last.
    void book(QDate day, AppointmentPeriod period, int count, bool capacityOverride = false) {
        for (int index = 0; index < count; ++index) {
            const Job job = storedJob(fixture, ada, QString::number(1000100 + ++m_booked), home,
                                      fixture.clock.now());
            fixture.jobs.scheduleFollowUp(
                newAppointment(job.job_id, day, period, capacityOverride, fixture.clock.now()));
        }
    }

    GuiFixture& fixture;
    Address home;
    Customer ada;

private:
    int m_booked = 0;
};

struct CalendarHarness : SectionWithPages {
    explicit CalendarHarness(GuiFixture& fixture)
        : screen(new CalendarScreen(fixture.services(), stack)) {
        place(screen);
    }

    template <typename T = QWidget> T* child(const QString& name) const {
        return screen->findChild<T*>(name);
    }
    bool shows(const QString& name) const {
        auto* widget = child(name);
        return widget && widget->isVisibleTo(screen);
    }
    QString text(const QString& labelName) const { return child<QLabel>(labelName)->text(); }
    QAbstractButton* day(int dayOfMonth) const {
        return child<QAbstractButton>(u"calendar-day-"_s + QString::number(dayOfMonth));
    }
    bool settled() const { return !shows(u"dayProgress"_s) && !shows(u"monthProgress"_s); }
    QListView* jobList() const { return child<QListView>(u"scheduledJobList"_s); }

    QPointer<CalendarScreen> screen;
};

// The colour a day cell is filled with, away from its texts.
QColor fillOf(QWidget* cell) {
    const QImage image = cell->grab().toImage();
    return image.pixelColor(image.width() - 8, image.height() / 2);
}

ConfirmationDialog* openConfirmation(const CalendarHarness& harness) {
    auto* dialog = harness.screen->findChild<ConfirmationDialog*>();
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

// Fills job entry with a new customer and saves it.
void createJobThroughEntry(CalendarHarness& harness) {
    auto* entry = qobject_cast<JobEntryScreen*>(harness.stack.topPage());
    QVERIFY(entry);
    click(entry, u"newCustomerButton"_s);
    typeInto(entry, u"firstNameField"_s, u"Grace"_s);
    typeInto(entry, u"lastNameField"_s, u"Hopper"_s);
    typeInto(entry, u"serviceLine1Field"_s, u"7 Oak Ave"_s);
    typeInto(entry, u"serviceCityField"_s, u"Capital City"_s);
    typeInto(entry, u"serviceStateField"_s, u"IL"_s);
    typeInto(entry, u"serviceZipField"_s, u"62702"_s);
    click(entry, u"saveButton"_s);
    QTRY_VERIFY(!harness.stack.hasPages());
}

// The process's zone for one test, put back afterwards.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
        : m_previous(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone() {
        qputenv("TZ", m_previous);
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    QByteArray m_previous;
};

} // namespace

class CalendarScreenTest : public QObject {
    Q_OBJECT

private slots:
    void monthsFillWholeWeeksFromSunday_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("leading");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("cells");
        QTest::newRow("starts on Sunday") << QDate(2023, 10, 17) << 0 << 31 << 35;
        QTest::newRow("February of a leap year") << QDate(2024, 2, 29) << 4 << 29 << 35;
        QTest::newRow("2100 is no leap year") << QDate(2100, 2, 1) << 1 << 28 << 35;
        QTest::newRow("four whole weeks") << QDate(2026, 2, 14) << 0 << 28 << 28;
        QTest::newRow("six weeks") << QDate(2025, 11, 30) << 6 << 30 << 42;
        QTest::newRow("December") << QDate(2024, 12, 31) << 0 << 31 << 35;
    }

    void monthsFillWholeWeeksFromSunday() {
        QFETCH(QDate, day);
        QFETCH(int, leading);
        QFETCH(int, days);
        QFETCH(int, cells);
        QCOMPARE(monthLayout(day), (MonthLayout{leading, days, cells}));
    }

    void monthStepsRollOverTheYear() {
        QCOMPARE(firstOfMonth(QDate(2024, 12, 31), 1), QDate(2025, 1, 1));
        QCOMPARE(firstOfMonth(QDate(2025, 1, 15), -1), QDate(2024, 12, 1));
        QCOMPARE(firstOfMonth(QDate(2024, 1, 31), 1), QDate(2024, 2, 1));
        QCOMPARE(monthTitleText(QDate(2025, 1, 1)), u"January 2025"_s);
        QCOMPARE(fullDateText(QDate(2024, 2, 29)), u"Thursday, February 29, 2024"_s);
    }

    void dayCellsTellTheirUse_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("used");
        QTest::addColumn<QDate>("selected");
        QTest::addColumn<int>("monthState"); // 0 read, 1 loading, 2 failed
        QTest::addColumn<QString>("count");
        QTest::addColumn<int>("fill");
        QTest::addColumn<bool>("open");
        const QDate later(2025, 3, 20);
        const QDate earlier(2025, 3, 2);
        const int read = 0, loading = 1, failed = 2;
        QTest::newRow("today, full and selected")
            << today << 8 << today << read << u"8/8 used"_s << int(DayFill::today) << false;
        QTest::newRow("selected and partly booked")
            << later << 3 << later << read << u"3/8 used"_s << int(DayFill::selected) << true;
        QTest::newRow("eight is full")
            << later << 8 << today << read << u"8/8 used"_s << int(DayFill::full) << false;
        QTest::newRow("nine over capacity")
            << later << 9 << today << read << u"9/8 used"_s << int(DayFill::full) << false;
        QTest::newRow("partly booked")
            << later << 7 << today << read << u"7/8 used"_s << int(DayFill::partlyBooked) << true;
        QTest::newRow("open and empty")
            << later << 0 << today << read << u"0/8 used"_s << int(DayFill::openEmpty) << true;
        QTest::newRow("past day") << earlier << 2 << today << read << u"2/8 used"_s
                                  << int(DayFill::plain) << false;
        QTest::newRow("past day selected")
            << earlier << 0 << earlier << read << u"0/8 used"_s << int(DayFill::selected) << false;
        QTest::newRow("month loading")
            << later << 0 << today << loading << u"--"_s << int(DayFill::plain) << false;
        QTest::newRow("month failed")
            << later << 0 << today << failed << u"--"_s << int(DayFill::plain) << false;
    }

    void dayCellsTellTheirUse() {
        QFETCH(QDate, day);
        QFETCH(int, used);
        QFETCH(QDate, selected);
        QFETCH(int, monthState);
        QFETCH(QString, count);
        QFETCH(int, fill);
        QFETCH(bool, open);
        const DayCellView view = dayCellView(
            day, used, MonthCountsState{today, selected, monthState == 1, monthState == 2});
        QCOMPARE(view.countText, count);
        QCOMPARE(int(view.fill), fill);
        QCOMPARE(view.open, open);
        QVERIFY(view.accessibleName.endsWith(u", available openings"_s) == open);
    }

    void showsTheMonthWithItsCountsAndTheSelectedDay() {
        GuiFixture fixture;
        BookedBusiness business(fixture);
        business.book(today, AppointmentPeriod::morning, 3);
        business.book(today, AppointmentPeriod::morning, 1, true);
        business.book(today, AppointmentPeriod::afternoon, 1);
        business.book(QDate(2025, 3, 20), AppointmentPeriod::afternoon, 2);
        business.book(QDate(2025, 4, 1), AppointmentPeriod::morning, 1);
        CalendarHarness harness(fixture);
        QTRY_VERIFY(harness.settled());

        QCOMPARE(harness.text(u"monthTitle"_s), u"March 2025"_s);
        QCOMPARE(harness.text(u"selectedDayTitle"_s), u"Wednesday, March 5, 2025"_s);
        QVERIFY(harness.day(31) && !harness.day(32));
        QCOMPARE(harness.day(5)->accessibleName(),
                 u"Wednesday, March 5, 2025, 5 of 8 slots used, available openings"_s);
        QVERIFY(harness.day(5)->isChecked());
        QCOMPARE(harness.day(20)->accessibleName(),
                 u"Thursday, March 20, 2025, 2 of 8 slots used, available openings"_s);
        QCOMPARE(harness.day(4)->accessibleName(), u"Tuesday, March 4, 2025, 0 of 8 slots used"_s);
        // 1 March is a Saturday: the last column of the first week.
        harness.stack.show();
        QVERIFY(QTest::qWaitForWindowExposed(&harness.stack));
        QCOMPARE(harness.day(1)->x(), harness.day(8)->x());
        QCOMPARE(harness.day(2)->y(), harness.day(8)->y());
        QVERIFY(harness.day(2)->x() < harness.day(1)->x());
        QVERIFY(harness.day(1)->y() < harness.day(2)->y());

        QCOMPARE(harness.text(u"morningCount"_s), u"4 / 4"_s);
        QCOMPARE(harness.text(u"morningBadge"_s), u"Full"_s);
        QCOMPARE(harness.child<QPushButton>(u"morningScheduleButton"_s)->text(),
                 u"Review override"_s);
        QCOMPARE(harness.child<QProgressBar>(u"morningCapacity"_s)->accessibleName(),
                 u"Morning capacity: 4 of 4 appointments"_s);
        QCOMPARE(harness.text(u"afternoonCount"_s), u"1 / 4"_s);
        QCOMPARE(harness.text(u"afternoonBadge"_s), u"Available"_s);
        QCOMPARE(harness.child<QPushButton>(u"afternoonScheduleButton"_s)->text(),
                 u"Schedule a job"_s);
        // Afternoon first, then by job number; an override says so.
        QCOMPARE(rowTexts(harness.jobList()),
                 (QStringList{u"1000105 - Ada Lovelace | 12 Elm St, Springfield"_s,
                              u"1000101 - Ada Lovelace | 12 Elm St, Springfield"_s,
                              u"1000102 - Ada Lovelace | 12 Elm St, Springfield"_s,
                              u"1000103 - Ada Lovelace | 12 Elm St, Springfield"_s,
                              u"1000104 - Ada Lovelace | 12 Elm St, Springfield - Override"_s}));

        click(harness.screen, u"calendar-day-4"_s);
        QTRY_VERIFY(harness.settled());
        QCOMPARE(harness.text(u"selectedDayTitle"_s), u"Tuesday, March 4, 2025"_s);
        QVERIFY(harness.shows(u"noJobsLabel"_s));
        QCOMPARE(harness.text(u"noJobsLabel"_s), u"No jobs scheduled for this date."_s);
        QCOMPARE(harness.text(u"morningCount"_s), u"0 / 4"_s);
        QVERIFY(harness.day(4)->isChecked() && !harness.day(5)->isChecked());
    }

    void movesByMonthAndKeepsTheSelectedDay() {
        GuiFixture fixture;
        fixture.clock.set(parseInstant(u"2024-12-30T18:00:00Z"_s));
        BookedBusiness business(fixture);
        business.book(QDate(2024, 12, 30), AppointmentPeriod::morning, 1);
        business.book(QDate(2025, 1, 2), AppointmentPeriod::afternoon, 2);
        business.book(QDate(2024, 2, 29), AppointmentPeriod::afternoon, 1);
        CalendarHarness harness(fixture);
        QTRY_VERIFY(harness.settled());
        QCOMPARE(harness.text(u"monthTitle"_s), u"December 2024"_s);

        click(harness.screen, u"nextMonthButton"_s);
        QTRY_VERIFY(harness.settled());
        QCOMPARE(harness.text(u"monthTitle"_s), u"January 2025"_s);
        QCOMPARE(harness.screen->visibleMonth(), QDate(2025, 1, 1));
        QCOMPARE(harness.day(2)->accessibleName(),
                 u"Thursday, January 2, 2025, 2 of 8 slots used, available openings"_s);
        // The selected day stays, with its cards, though the grid moved on.
        QCOMPARE(harness.screen->selectedDate(), QDate(2024, 12, 30));
        QCOMPARE(harness.text(u"selectedDayTitle"_s), u"Monday, December 30, 2024"_s);
        QCOMPARE(harness.text(u"morningCount"_s), u"1 / 4"_s);
        QVERIFY(!harness.day(30)->isChecked());

        for (int step = 0; step < 11; ++step) {
            click(harness.screen, u"previousMonthButton"_s);
            QTRY_VERIFY(harness.settled());
        }
        QCOMPARE(harness.text(u"monthTitle"_s), u"February 2024"_s);
        QVERIFY(harness.day(29) && !harness.day(30));
        QCOMPARE(harness.day(29)->accessibleName(),
                 u"Thursday, February 29, 2024, 1 of 8 slots used"_s);
    }

    void theKeyboardStaysOnTheMonthButtonWhileTheMonthIsRead() {
        GuiFixture fixture;
        CalendarHarness harness(fixture);
        harness.stack.show();
        QVERIFY(QTest::qWaitForWindowActive(&harness.stack));
        QTRY_VERIFY(harness.settled());
        auto* previous = harness.child<QToolButton>(u"previousMonthButton"_s);
        previous->setFocus();
        QTest::keyClick(previous, Qt::Key_Space);
        QTRY_VERIFY(harness.settled());
        QTRY_VERIFY(previous->hasFocus());
        QTest::keyClick(previous, Qt::Key_Space);
        QTRY_COMPARE(harness.text(u"monthTitle"_s), u"January 2025"_s);
    }

    void monthButtonsWaitForTheMonth() {
        GuiFixture fixture;
        ExecutorHold hold(fixture.executor);
        CalendarHarness harness(fixture);
        QVERIFY(harness.shows(u"monthProgress"_s));
        QVERIFY(!harness.child<QToolButton>(u"previousMonthButton"_s)->isEnabled());
        QVERIFY(!harness.child<QToolButton>(u"nextMonthButton"_s)->isEnabled());
        QCOMPARE(harness.day(5)->accessibleName(),
                 u"Wednesday, March 5, 2025, 0 of 8 slots used"_s);
        // The day is read too: nothing can be chosen or booked meanwhile.
        QVERIFY(!harness.day(6)->isEnabled());
        QVERIFY(!harness.child<QPushButton>(u"morningScheduleButton"_s)->isEnabled());
        QCOMPARE(harness.child<QProgressBar>(u"dayProgress"_s)->accessibleName(),
                 u"Loading calendar appointments"_s);
        hold.release();
        QTRY_VERIFY(harness.settled());
        QVERIFY(harness.child<QToolButton>(u"nextMonthButton"_s)->isEnabled());
        QVERIFY(harness.day(6)->isEnabled());
    }

    void readFailuresOfferRetry() {
        GuiFixture fixture;
        BookedBusiness business(fixture);
        business.book(today, AppointmentPeriod::morning, 2);
        fixture.connection.setOpen(false);
        CalendarHarness harness(fixture);
        QTRY_VERIFY(harness.shows(u"dayErrorCard"_s));
        QTRY_VERIFY(harness.shows(u"monthError"_s));
        QCOMPARE(harness.text(u"dayErrorLabel"_s), u"Calendar appointments could not be loaded."_s);
        QCOMPARE(harness.text(u"monthErrorLabel"_s), u"Monthly slot counts could not be loaded."_s);
        QVERIFY(!harness.shows(u"morningCard"_s));
        QVERIFY(!harness.shows(u"scheduledJobList"_s));
        QCOMPARE(harness.day(5)->accessibleName(),
                 u"Wednesday, March 5, 2025, 0 of 8 slots used"_s);

        fixture.connection.setOpen(true);
        click(harness.screen, u"monthRetryButton"_s);
        QTRY_VERIFY(harness.settled());
        QVERIFY(!harness.shows(u"monthError"_s));
        QCOMPARE(harness.day(5)->accessibleName(),
                 u"Wednesday, March 5, 2025, 2 of 8 slots used, available openings"_s);
        QVERIFY(harness.shows(u"dayErrorCard"_s));
        click(harness.screen, u"dayRetryButton"_s);
        QTRY_VERIFY(!harness.shows(u"dayErrorCard"_s));
        QTRY_COMPARE(harness.text(u"morningCount"_s), u"2 / 4"_s);
    }

    void aFullPeriodAsksBeforeBookingOverCapacity() {
        GuiFixture fixture;
        BookedBusiness business(fixture);
        business.book(today, AppointmentPeriod::morning, 4);
        CalendarHarness harness(fixture);
        QTRY_VERIFY(harness.settled());

        click(harness.screen, u"morningScheduleButton"_s);
        QTRY_VERIFY(openConfirmation(harness));
        QPointer<ConfirmationDialog> dialog = openConfirmation(harness);
        QCOMPARE(dialog->findChild<QLabel*>(u"dialogTitle"_s)->text(), u"This period is full"_s);
        QCOMPARE(dialog->findChild<QLabel*>(u"confirmationText"_s)->text(),
                 u"Morning already has 4 of 4 appointments. You can schedule another job without "
                 u"changing the normal capacity."_s);
        QCOMPARE(dialog->findChild<QPushButton*>(u"cancelButton"_s)->text(), u"Cancel"_s);
        click(dialog, u"cancelButton"_s);
        QTRY_VERIFY(!dialog);
        QVERIFY(!harness.stack.hasPages());

        // Dismissing is no either.
        click(harness.screen, u"morningScheduleButton"_s);
        QTRY_VERIFY(openConfirmation(harness));
        dialog = openConfirmation(harness);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!dialog);
        QVERIFY(!harness.stack.hasPages());

        click(harness.screen, u"morningScheduleButton"_s);
        QTRY_VERIFY(openConfirmation(harness));
        dialog = openConfirmation(harness);
        QCOMPARE(dialog->findChild<QPushButton*>(u"confirmButton"_s)->text(), u"Schedule anyway"_s);
        click(dialog, u"confirmButton"_s);
        QVERIFY(harness.stack.hasPages());
        auto* entry = qobject_cast<JobEntryScreen*>(harness.stack.topPage());
        QCOMPARE(entry->findChild<QLabel*>(u"appointmentLabel"_s)->text(),
                 u"Appointment: 3/5/2025 — Morning (capacity override)"_s);
        // While the page is open the calendar is busy.
        QCOMPARE(harness.child<QProgressBar>(u"dayProgress"_s)->accessibleName(), u"Opening job"_s);
        QVERIFY(!harness.child<QPushButton>(u"afternoonScheduleButton"_s)->isEnabled());

        createJobThroughEntry(harness);
        QCOMPARE(storedRows(fixture, "SELECT capacity_override FROM appointment WHERE "
                                     "capacity_override = 1 AND scheduled_date = '2025-03-05' "
                                     "AND period = 'morning';")
                     .size(),
                 std::size_t(1));
        // Both the day and the month are read again.
        QTRY_COMPARE(harness.text(u"morningCount"_s), u"5 / 4"_s);
        QTRY_COMPARE(harness.day(5)->accessibleName(),
                     u"Wednesday, March 5, 2025, 5 of 8 slots used, available openings"_s);
        QVERIFY(harness.child<QPushButton>(u"afternoonScheduleButton"_s)->isEnabled());
    }

    void aPeriodWithRoomOpensJobEntryDirectly() {
        GuiFixture fixture;
        BookedBusiness business(fixture);
        business.book(QDate(2025, 3, 12), AppointmentPeriod::afternoon, 3);
        CalendarHarness harness(fixture);
        QTRY_VERIFY(harness.settled());
        click(harness.screen, u"calendar-day-12"_s);
        QTRY_VERIFY(harness.settled());

        click(harness.screen, u"afternoonScheduleButton"_s);
        QVERIFY(!openConfirmation(harness));
        QVERIFY(harness.stack.hasPages());
        auto* entry = qobject_cast<JobEntryScreen*>(harness.stack.topPage());
        QCOMPARE(entry->findChild<QLabel*>(u"appointmentLabel"_s)->text(),
                 u"Appointment: 3/12/2025 — Afternoon"_s);
        createJobThroughEntry(harness);
        const auto rows = storedRows(fixture, "SELECT * FROM appointment WHERE job_id IN "
                                              "(SELECT job_id FROM job WHERE contract_id = '' "
                                              "AND service_address_1 = '7 Oak Ave');");
        QCOMPARE(rows.size(), std::size_t(1));
        QCOMPARE(storedText(rows.front(), "scheduled_date"), u"2025-03-12"_s);
        QCOMPARE(rows.front().at("capacity_override").get<int>(), 0);
        QTRY_COMPARE(harness.text(u"afternoonCount"_s), u"4 / 4"_s);
        QTRY_COMPARE(harness.day(12)->accessibleName(),
                     u"Wednesday, March 12, 2025, 4 of 8 slots used, available openings"_s);
    }

    void leavingJobEntryWithoutAJobReadsNothing() {
        GuiFixture fixture;
        CalendarHarness harness(fixture);
        QTRY_VERIFY(harness.settled());
        click(harness.screen, u"morningScheduleButton"_s);
        QVERIFY(harness.stack.hasPages());
        ExecutorHold hold(fixture.executor);
        harness.stack.topPage()->backButton()->click();
        QVERIFY(!harness.stack.hasPages());
        // A read would wait on the held executor and show its progress.
        QVERIFY(harness.settled());
        QVERIFY(harness.child<QPushButton>(u"morningScheduleButton"_s)->isEnabled());
        QVERIFY(harness.day(6)->isEnabled());
    }

    void aBookedJobOpensForEditing() {
        GuiFixture fixture;
        BookedBusiness business(fixture);
        business.book(today, AppointmentPeriod::afternoon, 1);
        CalendarHarness harness(fixture);
        QTRY_VERIFY(harness.settled());
        QListView* list = harness.jobList();
        list->setCurrentIndex(list->model()->index(0, 0));
        QTest::keyClick(list, Qt::Key_Return);
        auto* edit = qobject_cast<JobEditScreen*>(harness.stack.topPage());
        QVERIFY(edit);
        QCOMPARE(edit->title(), u"Edit job 1000101"_s);

        // Leaving job edit reads the day again, whatever was done there.
        ExecutorHold hold(fixture.executor);
        edit->backButton()->click();
        QVERIFY(!harness.stack.hasPages());
        QVERIFY(!harness.settled());
    }

    void closingWhileTheMonthIsReadDropsTheResult() {
        GuiFixture fixture;
        BookedBusiness business(fixture);
        business.book(today, AppointmentPeriod::morning, 1);
        auto harness = std::make_unique<CalendarHarness>(fixture);
        QTRY_VERIFY(harness->settled());
        ExecutorHold hold(fixture.executor);
        click(harness->screen, u"nextMonthButton"_s);
        QVERIFY(harness->shows(u"monthProgress"_s));
        harness.reset();
        hold.release();
        finishPendingWork(fixture.executor);
    }

    void leavingTheSectionWhileItsMonthIsReadDropsTheResult() {
        GuiFixture fixture;
        ProjectFoundationScreen workspace(fixture.addAccount(u"emery"_s, u"Emery"_s, u"employee"_s),
                                          fixture.services(), {});
        ExecutorHold hold(fixture.executor);
        workspace.selectSection(ProjectFoundationScreen::calendar);
        QPointer<CalendarScreen> calendar = workspace.findChild<CalendarScreen*>();
        QVERIFY(calendar);
        QVERIFY(calendar->findChild<QProgressBar*>(u"monthProgress"_s)->isVisibleTo(calendar));
        workspace.selectSection(ProjectFoundationScreen::home);
        QVERIFY(!calendar);
        hold.release();
        finishPendingWork(fixture.executor);
        // Every visit starts afresh on today's month.
        workspace.selectSection(ProjectFoundationScreen::calendar);
        calendar = workspace.findChild<CalendarScreen*>();
        QCOMPARE(calendar->visibleMonth(), QDate(2025, 3, 1));
    }

    // The day starts at local midnight: east of UTC the same instant is a day later.
    void todayIsTheLocalDay_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("west") << QByteArray("America/Chicago") << QDate(2025, 2, 28);
        QTest::newRow("east") << QByteArray("Asia/Tokyo") << QDate(2025, 3, 1);
        QTest::newRow("east, daylight saving")
            << QByteArray("Australia/Sydney") << QDate(2025, 3, 1);
    }

    void todayIsTheLocalDay() {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, expected);
        const ScopedTimeZone scoped(zone.constData());
        GuiFixture fixture;
        fixture.clock.set(parseInstant(u"2025-03-01T03:00:00Z"_s));
        CalendarHarness harness(fixture);
        QTRY_VERIFY(harness.settled());
        QCOMPARE(harness.screen->selectedDate(), expected);
        QCOMPARE(harness.screen->visibleMonth(), QDate(expected.year(), expected.month(), 1));
        click(harness.screen, u"morningScheduleButton"_s);
        createJobThroughEntry(harness);
        const auto rows = storedRows(fixture, "SELECT scheduled_date FROM appointment;");
        QCOMPARE(rows.size(), std::size_t(1));
        QCOMPARE(storedText(rows.front(), "scheduled_date"), dateText(expected));
        QTRY_VERIFY(harness.day(expected.day())->accessibleName().contains(u", 1 of 8"_s));
    }

    // Left open past midnight, the calendar takes today from the clock as it
    // reads again: the day before is past, no longer open and no longer today.
    void todayFollowsTheClockPastMidnight() {
        GuiFixture fixture;
        CalendarHarness harness(fixture);
        harness.stack.show();
        QTRY_VERIFY(harness.settled());
        QCOMPARE(harness.day(5)->accessibleName(),
                 u"Wednesday, March 5, 2025, 0 of 8 slots used, available openings"_s);
        QCOMPARE(fillOf(harness.day(5)), theme::primary());

        fixture.clock.set(localNoon(QDate(2025, 3, 6)));
        click(harness.screen, u"calendar-day-20"_s);
        QTRY_VERIFY(harness.settled());
        QCOMPARE(harness.day(5)->accessibleName(),
                 u"Wednesday, March 5, 2025, 0 of 8 slots used"_s);
        QVERIFY(fillOf(harness.day(5)) != theme::primary());
        QCOMPARE(fillOf(harness.day(6)), theme::primary());
    }

    // An appointment canceled on the history screen, reached through job
    // edit, leaves the day's list and counts once both pages are closed.
    void aCancelMadeInHistoryLeavesTheDay() {
        GuiFixture fixture;
        BookedBusiness business(fixture);
        business.book(today, AppointmentPeriod::morning, 2);
        CalendarHarness harness(fixture);
        QTRY_VERIFY(harness.settled());
        QListView* list = harness.jobList();
        QCOMPARE(rowTexts(list).size(), 2);
        list->setCurrentIndex(list->model()->index(0, 0));
        QTest::keyClick(list, Qt::Key_Return);
        auto* edit = qobject_cast<JobEditScreen*>(harness.stack.topPage());
        QVERIFY(edit);
        click(edit, u"historyButton"_s);
        StackedPage* history = harness.stack.topPage();
        QTRY_VERIFY(
            history->findChild<QWidget*>(u"cancelAppointmentButton"_s)->isVisibleTo(history));
        click(history, u"cancelAppointmentButton"_s);
        click(openConfirmation(history), u"confirmButton"_s);
        QTRY_VERIFY(history->findChild<QWidget*>(u"followUpButton"_s)->isVisibleTo(history));
        history->backButton()->click();
        QTRY_VERIFY(edit->backButton()->isEnabled());
        edit->backButton()->click();

        QVERIFY(!harness.stack.hasPages());
        QTRY_VERIFY(harness.settled());
        QCOMPARE(rowTexts(list), QStringList{u"1000102 - Ada Lovelace | 12 Elm St, Springfield"_s});
        QCOMPARE(harness.text(u"morningCount"_s), u"1 / 4"_s);
        QCOMPARE(harness.day(5)->accessibleName(),
                 u"Wednesday, March 5, 2025, 1 of 8 slots used, available openings"_s);
    }

    void showsItsTexts_data() {
        QTest::addColumn<QString>("text");
        for (const QString& text : {u"Previous month"_s, u"Next month"_s, u"Retry"_s, u"S"_s,
                                    u"M"_s, u"T"_s, u"W"_s, u"F"_s, u"Morning"_s, u"Afternoon"_s,
                                    u"appointments scheduled"_s, u"Scheduled jobs"_s}) {
            QTest::newRow(qPrintable(text)) << text;
        }
    }

    void showsItsTexts() {
        QFETCH(QString, text);
        GuiFixture fixture;
        CalendarHarness harness(fixture);
        QVERIFY(shownTexts(harness.screen).contains(text));
    }
};

TOLVANE_TEST_CLASS(CalendarScreenTest)
#include "calendar_screen_test.moc"
