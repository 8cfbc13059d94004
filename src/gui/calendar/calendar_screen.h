#pragma once

#include "gui/pages/workspace_services.h"
#include "scheduling/appointment.h"

#include <QDate>
#include <QWidget>

#include <map>
#include <optional>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace tolvane {

class ActivatingListView;
class CardFrame;
class MonthGrid;
class PageStack;
class PeriodCard;
class ScheduledJobModel;
class StackedPage;
struct ScheduledSlot;

// The Calendar section: a month of days with their slot use, and the selected
// day's periods with the jobs booked into them. A period books a new job
// through job entry (asking first when it is full); a booked job opens for
// editing. The day and the month are read independently, each dropping any
// result but its newest, and both are read again after a job was created or
// a booked job was visited.
class CalendarScreen : public QWidget {
    Q_OBJECT

public:
    CalendarScreen(WorkspaceServices services, PageStack& pages, QWidget* parent = nullptr);

    QDate selectedDate() const { return m_date; }
    QDate visibleMonth() const { return m_visibleMonth; }

protected:
    // Back in the window after a while (past midnight, say), today moves on.
    void changeEvent(QEvent* event) override;

private:
    bool busy() const { return m_dayLoading || m_opening; }
    // From the clock each time: the section may stay open past midnight.
    QDate today() const;
    // keepShown reads again what is shown (another desk changed it) without
    // clearing it first, keeping the current row and the scroll.
    void load(bool keepShown = false);
    void loadMonth(bool keepShown = false);
    void finishMonthRead(bool failed);
    void refresh();
    void selectDate(QDate day);
    void changeMonth(int delta);
    void schedule(AppointmentPeriod period);
    void openJobEntry(const ScheduledSlot& slot);
    void openScheduledJob(const ScheduledJob& job);
    void openJobEdit(const ScheduledJob& job);
    void setOpening(bool opening);
    // The day's busy state also locks the month's cells.
    void showState();
    void showDay();
    void showMonth();

    WorkspaceServices m_services;
    PageStack& m_pages;
    QDate m_date;
    QDate m_visibleMonth;
    std::optional<CalendarAvailability> m_availability;
    // Day of month -> appointments of both periods.
    std::map<int, int> m_monthUse;
    bool m_dayLoading = true;
    bool m_monthLoading = true;
    bool m_opening = false;
    bool m_dayFailed = false;
    bool m_monthFailed = false;
    int m_dayRequest = 0;
    int m_monthRequest = 0;

    // The month button that had the keyboard when the month changed.
    QToolButton* m_refocus = nullptr;
    // A booked job's page closed while its row was hidden by the day's read:
    // the keyboard comes back to the day once it shows.
    bool m_refocusDay = false;
    QToolButton* m_previousMonth;
    QToolButton* m_nextMonth;
    QLabel* m_monthTitle;
    QProgressBar* m_monthProgress;
    QWidget* m_monthError;
    MonthGrid* m_grid;
    QLabel* m_dayTitle;
    QProgressBar* m_dayProgress;
    CardFrame* m_dayError;
    QPushButton* m_dayRetry;
    QStackedWidget* m_dayArea;
    PeriodCard* m_morning;
    PeriodCard* m_afternoon;
    QStackedWidget* m_jobsArea;
    ScheduledJobModel* m_jobs;
    ActivatingListView* m_jobList;
};

} // namespace tolvane
