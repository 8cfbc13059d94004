#include "gui/calendar/calendar_screen.h"

#include "gui/calendar/calendar_month.h"
#include "gui/calendar/calendar_texts.h"
#include "gui/calendar/month_grid.h"
#include "gui/calendar/period_card.h"
#include "gui/calendar/scheduled_job_model.h"
#include "gui/database_executor.h"
#include "gui/deliver.h"
#include "gui/jobs/job_edit_screen.h"
#include "gui/jobs/job_entry_screen.h"
#include "gui/pages/change_notices.h"
#include "gui/pages/page_stack.h"
#include "gui/scheduling/appointment_period_dialog.h"
#include "gui/widgets/activating_list_view.h"
#include "gui/widgets/buttons.h"
#include "gui/widgets/card_frame.h"
#include "gui/widgets/common_texts.h"
#include "gui/widgets/confirmation_dialog.h"
#include "gui/widgets/empty_state.h"
#include "gui/widgets/list_row_delegate.h"
#include "gui/widgets/material_icons.h"
#include "gui/widgets/narrow_stacking.h"
#include "gui/widgets/progress_ring.h"
#include "gui/widgets/text_style.h"
#include "gui/widgets/theme_colors.h"
#include "scheduling/scheduling_repository.h"
#include "storage/calendar_date.h"

#include <QEvent>
#include <QHBoxLayout>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include <utility>

namespace tolvane {

using namespace Qt::StringLiterals;

namespace {

enum DayPage { dayLoadingPage, dayCardsPage };
enum JobsPage { noJobsPage, jobListPage };

struct DayReading {
    CalendarAvailability availability;
    std::vector<ScheduledJob> jobs;
};

// A thin indeterminate bar under a header while something is read.
QProgressBar* progressLine(const QString& objectName, QWidget* parent) {
    auto* line = new QProgressBar(parent);
    line->setObjectName(objectName);
    line->setRange(0, 0);
    line->setTextVisible(false);
    line->setFixedHeight(3);
    return line;
}

QToolButton* monthButton(const QString& objectName, const char16_t* text, char32_t icon,
                         QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setToolTip(QString::fromUtf16(text));
    button->setAccessibleName(QString::fromUtf16(text));
    button->setIcon(materialIcon(icon, theme::onSurfaceVariant()));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    return button;
}

QString fullPeriodText(AppointmentPeriod period, int used) {
    return appointmentPeriodLabel(period) + QString::fromUtf16(alreadyHasInfix) +
           QString::number(used) + QString::fromUtf16(ofText) +
           QString::number(appointmentPeriodCapacity) + QString::fromUtf16(periodFullSentenceEnd);
}

QPushButton* retryButton(const QString& objectName, QWidget* parent) {
    auto* button = makeButton(QString::fromUtf16(retryText), objectName, ButtonKind::text, parent);
    button->setIcon(materialIcon(glyph::refresh, theme::primary()));
    return button;
}

} // namespace

CalendarScreen::CalendarScreen(WorkspaceServices services, PageStack& pages, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_pages(pages)
    , m_date(today())
    , m_visibleMonth(firstOfMonth(m_date)) {
    setObjectName(u"calendarScreen"_s);

    // The month.
    auto* monthCard = new CardFrame(this);
    monthCard->setObjectName(u"monthCard"_s);
    monthCard->setContentsMargins(16, 12, 16, 16);
    m_previousMonth =
        monthButton(u"previousMonthButton"_s, previousMonthText, glyph::chevronLeft, monthCard);
    m_nextMonth = monthButton(u"nextMonthButton"_s, nextMonthText, glyph::chevronRight, monthCard);
    m_monthTitle = styledLabel(QString(), TextStyle::title, u"monthTitle"_s, monthCard);
    m_monthTitle->setAlignment(Qt::AlignCenter);
    auto* monthHeader = new QHBoxLayout;
    monthHeader->addWidget(m_previousMonth);
    monthHeader->addWidget(m_monthTitle, 1);
    monthHeader->addWidget(m_nextMonth);
    m_monthProgress = progressLine(u"monthProgress"_s, monthCard);
    m_monthError = new QWidget(monthCard);
    m_monthError->setObjectName(u"monthError"_s);
    auto* monthRetry = retryButton(u"monthRetryButton"_s, m_monthError);
    auto* monthErrorRow = new QHBoxLayout(m_monthError);
    monthErrorRow->setContentsMargins(0, 0, 0, 0);
    monthErrorRow->addWidget(styledLabel(QString::fromUtf16(monthNotLoadedMessage),
                                         TextStyle::error, u"monthErrorLabel"_s, m_monthError),
                             1);
    monthErrorRow->addWidget(monthRetry);
    m_grid = new MonthGrid(monthCard);
    auto* monthLayout = new QVBoxLayout(monthCard);
    monthLayout->setContentsMargins(0, 0, 0, 0);
    monthLayout->setSpacing(8);
    monthLayout->addLayout(monthHeader);
    monthLayout->addWidget(m_monthProgress);
    monthLayout->addWidget(m_monthError);
    monthLayout->addWidget(m_grid, 1);

    // The selected day.
    auto* day = new QWidget(this);
    day->setObjectName(u"dayPanel"_s);
    m_dayTitle = styledLabel(QString(), TextStyle::title, u"selectedDayTitle"_s, day);
    m_dayTitle->setWordWrap(true);
    m_dayProgress = progressLine(u"dayProgress"_s, day);
    m_dayError = new CardFrame(day);
    m_dayError->setObjectName(u"dayErrorCard"_s);
    m_dayError->setContentsMargins(16, 8, 8, 8);
    m_dayError->setColors(theme::errorContainer(), theme::errorContainer());
    m_dayRetry = retryButton(u"dayRetryButton"_s, m_dayError);
    auto* dayErrorLabel = styledLabel(QString::fromUtf16(dayNotLoadedMessage), TextStyle::error,
                                      u"dayErrorLabel"_s, m_dayError);
    dayErrorLabel->setWordWrap(true);
    auto* dayErrorRow = new QHBoxLayout(m_dayError);
    dayErrorRow->setContentsMargins(0, 0, 0, 0);
    dayErrorRow->addWidget(dayErrorLabel, 1);
    dayErrorRow->addWidget(m_dayRetry);

    m_morning = new PeriodCard(AppointmentPeriod::morning, day);
    m_afternoon = new PeriodCard(AppointmentPeriod::afternoon, day);
    auto* periods = new QBoxLayout(QBoxLayout::LeftToRight);
    periods->setSpacing(12);
    periods->addWidget(m_morning, 1);
    periods->addWidget(m_afternoon, 1);
    m_jobs = new ScheduledJobModel(this);
    m_jobList = new ActivatingListView(day);
    m_jobList->setObjectName(u"scheduledJobList"_s);
    m_jobList->setModel(m_jobs);
    m_jobList->setItemDelegate(new ListRowDelegate(glyph::sunny, m_jobList));
    m_jobList->setUniformItemSizes(true);
    m_jobList->setFrameShape(QFrame::StyledPanel);
    QLabel* noJobs =
        makeEmptyState(QString::fromUtf16(noJobsScheduledMessage), u"noJobsLabel"_s, day);
    m_jobsArea = new QStackedWidget(day);
    m_jobsArea->setObjectName(u"scheduledJobsArea"_s);
    m_jobsArea->insertWidget(noJobsPage, noJobs);
    m_jobsArea->insertWidget(jobListPage, m_jobList);
    auto* cards = new QWidget(day);
    auto* cardsLayout = new QVBoxLayout(cards);
    cardsLayout->setContentsMargins(0, 0, 0, 0);
    cardsLayout->setSpacing(12);
    cardsLayout->addLayout(periods);
    cardsLayout->addSpacing(4);
    cardsLayout->addWidget(styledLabel(QString::fromUtf16(scheduledJobsHeading), TextStyle::title,
                                       u"scheduledJobsHeading"_s, cards));
    cardsLayout->addWidget(m_jobsArea, 1);
    auto* loading = new QWidget(day);
    auto* loadingLayout = new QVBoxLayout(loading);
    auto* ring = new ProgressRing(loading);
    ring->setObjectName(u"dayLoadingRing"_s);
    loadingLayout->addWidget(ring, 0, Qt::AlignCenter);
    m_dayArea = new QStackedWidget(day);
    m_dayArea->setObjectName(u"dayArea"_s);
    m_dayArea->insertWidget(dayLoadingPage, loading);
    m_dayArea->insertWidget(dayCardsPage, cards);
    auto* dayLayout = new QVBoxLayout(day);
    dayLayout->setContentsMargins(0, 0, 0, 0);
    dayLayout->setSpacing(12);
    dayLayout->addWidget(m_dayTitle);
    dayLayout->addWidget(m_dayProgress);
    dayLayout->addWidget(m_dayError);
    dayLayout->addWidget(m_dayArea, 1);

    // A narrow day side shows the periods one above the other.
    stackWhenNarrow(
        day, periods,
        2 * std::max(m_morning->minimumSizeHint().width(), m_afternoon->minimumSizeHint().width()) +
            periods->spacing());
    // The two sides keep their shares whatever the day holds.
    for (QWidget* side : {static_cast<QWidget*>(monthCard), day})
        side->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 24);
    layout->setSpacing(24);
    // The day side takes enough of a common window for its periods to sit
    // side by side.
    layout->addWidget(monthCard, 5);
    layout->addWidget(day, 4);

    connect(m_previousMonth, &QToolButton::clicked, this, [this] { changeMonth(-1); });
    connect(m_nextMonth, &QToolButton::clicked, this, [this] { changeMonth(1); });
    connect(monthRetry, &QPushButton::clicked, this, [this] { loadMonth(); });
    connect(m_grid, &MonthGrid::daySelected, this, &CalendarScreen::selectDate);
    connect(m_dayRetry, &QPushButton::clicked, this, [this] {
        if (!busy())
            load();
    });
    for (PeriodCard* card : {m_morning, m_afternoon})
        connect(card, &PeriodCard::scheduleRequested, this, &CalendarScreen::schedule);
    connect(m_jobList, &ActivatingListView::rowActivated, this,
            [this](const QModelIndex& index) { openScheduledJob(m_jobs->job(index.row())); });

    // Another desk's bookings and jobs show in the month and the day.
    new ChangeFollower(
        this, m_services.changeNotices, {ChangeArea::appointments, ChangeArea::jobs},
        [this] { return !m_opening; },
        [this] {
            load(true);
            loadMonth(true);
        });

    load();
    loadMonth();
}

QDate CalendarScreen::today() const {
    return localCalendarDate(m_services.clock.now());
}

void CalendarScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        showMonth();
}

void CalendarScreen::load(bool keepShown) {
    keepShown = keepShown && !m_dayLoading && !m_dayFailed && m_availability;
    const int request = ++m_dayRequest;
    if (!keepShown) {
        m_dayLoading = true;
        m_dayFailed = false;
        m_availability.reset();
        m_jobs->setJobs({});
        showState();
    }
    deliver(
        this, m_services.executor.run([&scheduling = m_services.scheduling, day = m_date] {
            return DayReading{scheduling.getAvailability(day), scheduling.listScheduledJobs(day)};
        }),
        [this, request, keepShown](DayReading reading) {
            if (request != m_dayRequest)
                return;
            const auto appointmentOf = [this](int row) {
                return m_jobs->job(row).appointment.appointmentId;
            };
            std::optional<ListPlace> place;
            if (keepShown)
                place.emplace(m_jobList, appointmentOf);
            m_availability = reading.availability;
            m_jobs->setJobs(std::move(reading.jobs));
            m_dayLoading = false;
            showState();
            if (place)
                place->restore(m_jobList, appointmentOf);
            if (std::exchange(m_refocusDay, false)) {
                QWidget* day =
                    m_jobs->rowCount() > 0 ? static_cast<QWidget*>(m_jobList) : m_morning;
                day->setFocus(Qt::OtherFocusReason);
            }
        },
        [this, request] {
            if (request != m_dayRequest)
                return;
            m_dayLoading = false;
            m_dayFailed = true;
            showState();
        });
}

void CalendarScreen::loadMonth(bool keepShown) {
    keepShown = keepShown && !m_monthLoading && !m_monthFailed;
    const int request = ++m_monthRequest;
    if (!keepShown) {
        m_monthLoading = true;
        m_monthFailed = false;
        m_monthUse.clear();
        showMonth();
    }
    deliver(
        this,
        m_services.executor.run([&scheduling = m_services.scheduling, month = m_visibleMonth] {
            return scheduling.listMonthAvailability(month);
        }),
        [this, request](const std::vector<CalendarAvailability>& days) {
            if (request != m_monthRequest)
                return;
            m_monthUse.clear();
            for (const CalendarAvailability& day : days)
                m_monthUse[day.date.day()] = day.morningUsed + day.afternoonUsed;
            finishMonthRead(false);
        },
        [this, request] {
            if (request == m_monthRequest)
                finishMonthRead(true);
        });
}

void CalendarScreen::finishMonthRead(bool failed) {
    m_monthLoading = false;
    m_monthFailed = failed;
    showMonth();
    if (m_refocus)
        std::exchange(m_refocus, nullptr)->setFocus();
}

void CalendarScreen::refresh() {
    load();
    loadMonth();
}

void CalendarScreen::selectDate(QDate day) {
    if (busy())
        return;
    m_date = day;
    load();
}

void CalendarScreen::changeMonth(int delta) {
    if (m_monthLoading)
        return;
    m_visibleMonth = firstOfMonth(m_visibleMonth, delta);
    // The buttons are off while the month is read, which moves the keyboard
    // away; it comes back once the month is there.
    m_refocus = m_previousMonth->hasFocus() ? m_previousMonth
                : m_nextMonth->hasFocus()   ? m_nextMonth
                                            : nullptr;
    loadMonth();
}

void CalendarScreen::schedule(AppointmentPeriod period) {
    if (busy() || !m_availability)
        return;
    const int used = m_availability->used(period);
    const ScheduledSlot slot{m_date, period, used > appointmentPeriodCapacity - 1};
    if (!slot.capacityOverride) {
        openJobEntry(slot);
        return;
    }
    auto* dialog =
        new ConfirmationDialog(QString::fromUtf16(periodFullTitle), fullPeriodText(period, used),
                               QString::fromUtf16(scheduleAnywayText), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, slot] { openJobEntry(slot); });
    dialog->open();
}

void CalendarScreen::openJobEntry(const ScheduledSlot& slot) {
    auto* entry = new JobEntryScreen(m_services, m_pages, nullptr, slot);
    connect(entry, &JobEntryScreen::finished, this, [this](bool jobCreated) {
        setOpening(false);
        if (jobCreated)
            refresh();
    });
    // Pushed first, while the control that opened it still has the keyboard:
    // the stack gives it back there.
    m_pages.push(entry);
    setOpening(true);
}

void CalendarScreen::openScheduledJob(const ScheduledJob& job) {
    if (busy())
        return;
    openJobEdit(job);
}

// Opening stays set until job edit finishes; the day and month are read again
// whatever was done there.
void CalendarScreen::openJobEdit(const ScheduledJob& job) {
    auto* edit = new JobEditScreen(m_services, m_pages, job.job);
    connect(edit, &JobEditScreen::finished, this, [this] {
        setOpening(false);
        m_refocusDay = true;
        refresh();
    });
    m_pages.push(edit);
    setOpening(true);
}

void CalendarScreen::setOpening(bool opening) {
    m_opening = opening;
    showState();
}

void CalendarScreen::showState() {
    showDay();
    showMonth();
}

void CalendarScreen::showDay() {
    m_dayTitle->setText(fullDateText(m_date));
    m_dayProgress->setVisible(busy());
    m_dayProgress->setAccessibleName(
        QString::fromUtf16(m_dayLoading ? loadingAppointmentsText : openingJobText));
    m_dayError->setVisible(m_dayFailed);
    m_dayRetry->setEnabled(!busy());
    const bool showCards = !m_dayLoading && !m_dayFailed && m_availability;
    m_dayArea->setVisible(m_dayLoading || showCards);
    m_dayArea->setCurrentIndex(showCards ? dayCardsPage : dayLoadingPage);
    if (m_availability) {
        m_morning->setUsed(m_availability->morningUsed);
        m_afternoon->setUsed(m_availability->afternoonUsed);
    }
    m_morning->setBusy(busy());
    m_afternoon->setBusy(busy());
    m_jobsArea->setCurrentIndex(m_jobs->rowCount() > 0 ? jobListPage : noJobsPage);
    m_jobList->setEnabled(!busy());
}

void CalendarScreen::showMonth() {
    m_monthTitle->setText(monthTitleText(m_visibleMonth));
    m_previousMonth->setEnabled(!m_monthLoading);
    m_nextMonth->setEnabled(!m_monthLoading);
    m_monthProgress->setVisible(m_monthLoading);
    m_monthError->setVisible(m_monthFailed);
    m_grid->showMonth(m_visibleMonth, m_monthUse,
                      MonthCountsState{today(), m_date, m_monthLoading, m_monthFailed}, busy());
}

} // namespace tolvane
