#include "gui/scheduling/job_history_screen.h"

#include "gui/database_executor.h"
#include "gui/deliver.h"
#include "gui/pages/change_notices.h"
#include "gui/scheduling/appointment_period_dialog.h"
#include "gui/scheduling/date_picker_dialog.h"
#include "gui/scheduling/event_dialog.h"
#include "gui/scheduling/history_dates.h"
#include "gui/scheduling/history_entry_model.h"
#include "gui/scheduling/job_history_texts.h"
#include "gui/widgets/activating_list_view.h"
#include "gui/widgets/body_pages.h"
#include "gui/widgets/brief_notice.h"
#include "gui/widgets/buttons.h"
#include "gui/widgets/card_frame.h"
#include "gui/widgets/column_layout.h"
#include "gui/widgets/common_texts.h"
#include "gui/widgets/confirmation_dialog.h"
#include "gui/widgets/empty_state.h"
#include "gui/widgets/list_row_delegate.h"
#include "gui/widgets/material_icons.h"
#include "gui/widgets/narrow_stacking.h"
#include "gui/widgets/progress_ring.h"
#include "gui/widgets/text_style.h"
#include "gui/widgets/theme_colors.h"
#include "platform/text_constant.h"
#include "scheduling/scheduling_repository.h"
#include "storage/calendar_date.h"
#include "storage/identifier.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvane {

using namespace Qt::StringLiterals;

namespace {

enum HistoryPage { emptyHistoryPage, entriesPage };

// The side column with the appointment and visit activity.
constexpr int sideColumnWidth = 380;
// The narrowest history worth showing beside the side column.
constexpr int historyMinimumWidth = 360;

struct HistoryContent {
    std::optional<Appointment> active;
    std::vector<JobEvent> entries;
};

QLabel* sectionHeading(const char16_t* heading, const QString& objectName, QWidget* parent) {
    QLabel* label = styledLabel(text(heading), TextStyle::sectionHeading, objectName, parent);
    label->setContentsMargins(0, 8, 0, 0);
    return label;
}

QString appointmentLineText(const Appointment& appointment) {
    return text(currentAppointmentPrefix) + numericDateText(appointment.scheduledDate) +
           text(dayPeriodSeparator) + appointmentPeriodLabel(appointment.period);
}

} // namespace

JobHistoryScreen::JobHistoryScreen(WorkspaceServices services, PageStack& /*pages*/, Job job,
                                   QWidget* parent)
    : StackedPage(u"jobHistoryScreen"_s,
                  text(historyTitlePrefix) + job.job_number + text(historyTitleSuffix), parent)
    , m_services(services)
    , m_job(std::move(job)) {
    const auto action = [this](const char16_t* label, const QString& objectName, ButtonKind kind,
                               QWidget* parent) {
        QPushButton* button = makeButton(text(label), objectName, kind, parent);
        m_actions.push_back(button);
        return button;
    };

    // The first read shows a progress ring and nothing else.
    auto* loading = new QWidget;
    auto* ring = new ProgressRing(loading);
    ring->setObjectName(u"loadingProgress"_s);
    column(loading, 0)->addWidget(ring, 0, Qt::AlignCenter);

    auto* main = new QWidget;
    auto* heading = styledLabel(text(appointmentAndHistoryHeading), TextStyle::title,
                                u"appointmentAndHistoryHeading"_s, main);
    QPushButton* add = action(addHistoryEntryText, u"addEntryButton"_s, ButtonKind::filled, main);
    add->setIcon(materialIcon(glyph::add, theme::onPrimary()));
    auto* headingRow = new QHBoxLayout;
    headingRow->addWidget(heading, 1);
    headingRow->addWidget(add);

    m_progressBlock = new QWidget(main);
    m_progressBar = new QProgressBar(m_progressBlock);
    m_progressBar->setObjectName(u"progressBar"_s);
    m_progressBar->setRange(0, 0);
    m_progressBar->setTextVisible(false);
    m_progressBar->setMaximumHeight(4);
    m_progressLabel = styledLabel(QString(), TextStyle::secondary, u"progressLabel"_s, main);
    auto* progress = column(m_progressBlock, 6);
    progress->addWidget(m_progressBar);
    progress->addWidget(m_progressLabel);

    m_errorCard = new CardFrame(main);
    m_errorCard->setObjectName(u"errorCard"_s);
    m_errorCard->setColors(theme::errorContainer(), theme::errorContainer());
    m_errorCard->setContentsMargins(16, 12, 12, 12);
    auto* errorIcon = new QLabel(m_errorCard);
    errorIcon->setPixmap(materialIcon(glyph::error, theme::error()).pixmap(QSize(24, 24)));
    m_errorText = styledLabel(QString(), TextStyle::body, u"errorText"_s, m_errorCard);
    m_errorText->setWordWrap(true);
    m_errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_retry = action(retryText, u"retryButton"_s, ButtonKind::text, m_errorCard);
    m_retry->setIcon(materialIcon(glyph::refresh, theme::primary()));
    m_dismiss = action(dismissText, u"dismissButton"_s, ButtonKind::text, m_errorCard);
    // Copying stays possible while a change runs.
    auto* copy =
        makeButton(text(copyErrorText), u"copyErrorButton"_s, ButtonKind::text, m_errorCard);
    copy->setIcon(materialIcon(glyph::copy, theme::primary()));
    auto* errorRow = new QHBoxLayout(m_errorCard);
    errorRow->setContentsMargins(0, 0, 0, 0);
    errorRow->setSpacing(12);
    errorRow->addWidget(errorIcon, 0, Qt::AlignTop);
    errorRow->addWidget(m_errorText, 1);
    errorRow->addWidget(m_retry, 0, Qt::AlignVCenter);
    errorRow->addWidget(m_dismiss, 0, Qt::AlignVCenter);
    errorRow->addWidget(copy, 0, Qt::AlignVCenter);

    // The appointment card.
    auto* appointmentCard = new CardFrame;
    appointmentCard->setObjectName(u"appointmentCard"_s);
    m_noAppointment = new QWidget(appointmentCard);
    auto* noAppointmentText = styledLabel(text(noActiveAppointmentText), TextStyle::body,
                                          u"noAppointmentLabel"_s, m_noAppointment);
    noAppointmentText->setWordWrap(true);
    QPushButton* followUp =
        action(scheduleFollowUpText, u"followUpButton"_s, ButtonKind::outlined, m_noAppointment);
    followUp->setIcon(materialIcon(glyph::calendarCheck, theme::primary()));
    auto* noAppointment = column(m_noAppointment, 12);
    noAppointment->addWidget(noAppointmentText);
    noAppointment->addWidget(followUp, 0, Qt::AlignLeft);

    m_withAppointment = new QWidget(appointmentCard);
    m_appointmentLine =
        styledLabel(QString(), TextStyle::title, u"appointmentLine"_s, m_withAppointment);
    m_appointmentLine->setWordWrap(true);
    m_overrideLine = styledLabel(text(capacityOverrideText), TextStyle::secondary,
                                 u"capacityOverrideLine"_s, m_withAppointment);
    QPushButton* reschedule =
        action(rescheduleText, u"rescheduleButton"_s, ButtonKind::outlined, m_withAppointment);
    QPushButton* close = action(closeAppointmentText, u"closeAppointmentButton"_s,
                                ButtonKind::outlined, m_withAppointment);
    QPushButton* cancel = action(cancelAppointmentText, u"cancelAppointmentButton"_s,
                                 ButtonKind::outlined, m_withAppointment);
    setErrorTone(cancel);
    auto* dispositionRow = new QHBoxLayout;
    dispositionRow->setSpacing(8);
    dispositionRow->addWidget(close);
    dispositionRow->addWidget(cancel);
    dispositionRow->addStretch(1);
    auto* withAppointment = column(m_withAppointment, 8);
    withAppointment->addWidget(m_appointmentLine);
    withAppointment->addWidget(m_overrideLine);
    withAppointment->addWidget(
        sectionHeading(appointmentPlanningHeading, u"planningHeading"_s, m_withAppointment));
    withAppointment->addWidget(reschedule, 0, Qt::AlignLeft);
    withAppointment->addWidget(
        sectionHeading(appointmentDispositionHeading, u"dispositionHeading"_s, m_withAppointment));
    withAppointment->addLayout(dispositionRow);
    auto* appointmentLayout = column(appointmentCard, 0);
    appointmentLayout->addWidget(m_noAppointment);
    appointmentLayout->addWidget(m_withAppointment);

    // Visit activity.
    auto* visitCard = new CardFrame;
    QPushButton* arrival =
        action(recordArrivalText, u"recordArrivalButton"_s, ButtonKind::outlined, visitCard);
    QPushButton* departure =
        action(recordDepartureText, u"recordDepartureButton"_s, ButtonKind::outlined, visitCard);
    auto* visitRow = new QHBoxLayout;
    visitRow->setSpacing(8);
    visitRow->addWidget(arrival);
    visitRow->addWidget(departure);
    visitRow->addStretch(1);
    auto* visit = column(visitCard, 8);
    visit->addWidget(sectionHeading(visitActivityHeading, u"visitActivityHeading"_s, visitCard));
    visit->addLayout(visitRow);

    auto* side = new QWidget;
    auto* sideLayout = column(side, 16);
    sideLayout->addWidget(appointmentCard);
    sideLayout->addWidget(visitCard);
    sideLayout->addStretch(1);
    auto* sideScroll = new QScrollArea;
    sideScroll->setObjectName(u"appointmentColumn"_s);
    sideScroll->setWidget(side);
    sideScroll->setWidgetResizable(true);
    sideScroll->setFrameShape(QFrame::NoFrame);
    sideScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Never narrower than its cards: a horizontal scroll bar is off, so a
    // narrower column would cut their right edge.
    const int sideWidth =
        std::max(sideColumnWidth, side->minimumSizeHint().width() +
                                      sideScroll->verticalScrollBar()->sizeHint().width());
    sideScroll->viewport()->setAutoFillBackground(false);
    side->setAutoFillBackground(false);

    // The history, newest first.
    m_model = new HistoryEntryModel(this);
    m_list = new ActivatingListView;
    m_list->setObjectName(u"historyList"_s);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new ListRowDelegate(0, m_list));
    QLabel* empty = makeEmptyState(text(noHistoryEntriesText), u"noHistoryLabel"_s);
    m_history = new QStackedWidget;
    m_history->setObjectName(u"historyArea"_s);
    m_history->insertWidget(emptyHistoryPage, empty);
    m_history->insertWidget(entriesPage, m_list);
    auto* historyCard = new CardFrame;
    auto* historyCardLayout = column(historyCard, 0);
    historyCard->setContentsMargins(1, 1, 1, 1);
    historyCardLayout->addWidget(m_history);
    auto* historyColumn = new QWidget;
    auto* historyLayout = column(historyColumn, 8);
    historyLayout->addWidget(sectionHeading(historyHeading, u"historyHeading"_s, historyColumn));
    historyLayout->addWidget(historyCard, 1);

    m_content = new QWidget(main);
    auto* contentRow = new QBoxLayout(QBoxLayout::LeftToRight, m_content);
    contentRow->setContentsMargins(0, 0, 0, 0);
    contentRow->setSpacing(24);
    contentRow->addWidget(sideScroll);
    contentRow->addWidget(historyColumn, 1);
    // A page too narrow for a readable history beside the cards shows the
    // cards above the history, at their full height.
    stackWhenNarrow(m_content, contentRow, sideWidth + contentRow->spacing() + historyMinimumWidth,
                    [sideScroll, sideWidth](bool sideBySide) {
                        if (sideBySide) {
                            sideScroll->setFixedWidth(sideWidth);
                        } else {
                            sideScroll->setMinimumWidth(0);
                            sideScroll->setMaximumWidth(QWIDGETSIZE_MAX);
                        }
                        // Stacked, the cards keep the height they ask for as
                        // they change; the history takes the rest.
                        sideScroll->setSizePolicy(QSizePolicy::Preferred,
                                                  sideBySide ? QSizePolicy::Preferred
                                                             : QSizePolicy::Fixed);
                    });

    auto* mainLayout = column(main, 12);
    mainLayout->setContentsMargins(24, 8, 24, 24);
    mainLayout->addLayout(headingRow);
    mainLayout->addWidget(m_progressBlock);
    mainLayout->addWidget(m_errorCard);
    mainLayout->addWidget(m_content, 1);

    m_pages = new QStackedWidget;
    m_pages->setObjectName(u"historyBody"_s);
    m_pages->insertWidget(loadingPage, loading);
    m_pages->insertWidget(contentPage, main);
    setBody(m_pages);

    connect(add, &QPushButton::clicked, this, [this] { addEvent(); });
    connect(m_retry, &QPushButton::clicked, this, [this] { load(); });
    connect(m_dismiss, &QPushButton::clicked, this, &JobHistoryScreen::dismissMessage);
    connect(copy, &QPushButton::clicked, this, &JobHistoryScreen::copyError);
    connect(followUp, &QPushButton::clicked, this, &JobHistoryScreen::scheduleFollowUp);
    connect(reschedule, &QPushButton::clicked, this, &JobHistoryScreen::reschedule);
    connect(close, &QPushButton::clicked, this, &JobHistoryScreen::closeAppointment);
    connect(cancel, &QPushButton::clicked, this, &JobHistoryScreen::cancelAppointment);
    connect(arrival, &QPushButton::clicked, this,
            [this] { addEvent(std::nullopt, text(arrivedStatus)); });
    connect(departure, &QPushButton::clicked, this,
            [this] { addEvent(std::nullopt, text(departedStatus)); });
    connect(m_list, &ActivatingListView::rowActivated, this, &JobHistoryScreen::openEntryMenu);

    // Another desk's entries and appointment changes for the job show here.
    new ChangeFollower(
        this, m_services.changeNotices, {ChangeArea::history, ChangeArea::appointments},
        [this] { return !busy(); }, [this] { load(); });

    showState();
    load();
}

void JobHistoryScreen::goBack() {
    // The page stays while its own change is being written.
    if (!m_writing)
        finish();
}

void JobHistoryScreen::finish() {
    if (m_finished)
        return;
    m_finished = true;
    emit finished();
    leave();
}

void JobHistoryScreen::load(std::function<void(bool)> done) {
    const int number = ++m_loadCounter;
    deliver(
        this,
        m_services.executor.run(
            [&repository = m_services.scheduling, jobId = m_job.job_id]() -> HistoryContent {
                HistoryContent content;
                content.active = repository.findActiveAppointment(jobId);
                content.entries = repository.listJobEvents(jobId);
                return content;
            }),
        [this, number, done](HistoryContent content) {
            // Only the newest read is shown.
            if (number == m_loadCounter) {
                // Read again after a change here or at another desk: the
                // entry the user was on and the scroll stay.
                const auto eventOf = [this](int row) { return m_model->entry(row).eventId; };
                const ListPlace place(m_list, eventOf);
                m_active = std::move(content.active);
                m_model->setEntries(std::move(content.entries));
                m_loading = false;
                m_loaded = true;
                m_loadFailed = false;
                m_message.reset();
                showState();
                place.restore(m_list, eventOf);
            }
            if (done)
                done(true);
        },
        [this, number, done] {
            // What was shown before stays.
            if (number == m_loadCounter) {
                m_loading = false;
                m_loadFailed = true;
                m_message = text(historyNotLoadedMessage);
                showState();
            }
            if (done)
                done(false);
        });
}

bool JobHistoryScreen::runMutation(const QString& progress, const QString& failure, Change change,
                                   std::function<void()> succeeded) {
    if (busy())
        return false;
    m_loadFailed = false;
    m_message.reset();
    setProgress(progress, true);
    deliver(
        this, m_services.executor.run([&repository = m_services.scheduling, change] {
            change(repository);
        }),
        [this, succeeded] {
            load([this, succeeded](bool loaded) {
                setProgress(std::nullopt, false);
                if (loaded && succeeded)
                    succeeded();
            });
        },
        [this, failure] {
            // The repository's own reason is not shown; the fixed sentence is,
            // over whatever the reread found.
            load([this, failure](bool) {
                m_loadFailed = false;
                m_message = failure;
                setProgress(std::nullopt, false);
            });
        });
    return true;
}

void JobHistoryScreen::loadAvailability(QDate day,
                                        std::function<void(const CalendarAvailability&)> loaded) {
    if (busy())
        return;
    m_loadFailed = false;
    m_message.reset();
    setProgress(text(loadingAvailabilityProgress), false);
    deliver(
        this, m_services.executor.run([&repository = m_services.scheduling, day] {
            return repository.getAvailability(day);
        }),
        [this, loaded](const CalendarAvailability& availability) {
            setProgress(std::nullopt, false);
            loaded(availability);
        },
        [this] {
            m_message = text(availabilityNotLoadedMessage);
            setProgress(std::nullopt, false);
        });
}

void JobHistoryScreen::chooseAppointmentSlot(
    const QString& help, QDate initialDay,
    std::function<void(QDate, AppointmentPeriod, bool)> chosen) {
    auto* picker = new DatePickerDialog(help, initialDay, this);
    connect(picker, &DatePickerDialog::dateChosen, this, [this, chosen](QDate day) {
        loadAvailability(day, [this, day, chosen](const CalendarAvailability& availability) {
            auto* periods = new AppointmentPeriodDialog(availability, this);
            connect(periods, &AppointmentPeriodDialog::periodChosen, this,
                    [day, chosen](AppointmentPeriod period, bool capacityOverride) {
                        chosen(day, period, capacityOverride);
                    });
            periods->open();
        });
    });
    picker->open();
}

void JobHistoryScreen::addEvent(const std::optional<JobEvent>& existing,
                                const std::optional<QString>& status) {
    if (busy())
        return;
    const std::optional<QString> initialType = status     ? status
                                               : existing ? std::optional<QString>(existing->status)
                                                          : std::nullopt;
    auto* dialog = new EventDialog(initialType, existing ? existing->comment : QString(), this);
    connect(dialog, &EventDialog::entryChosen, this,
            [this, existing](const QString& type, const QString& comment) {
                saveEvent(existing, type, comment);
            });
    dialog->open();
}

void JobHistoryScreen::saveEvent(const std::optional<JobEvent>& existing, const QString& type,
                                 const QString& comment) {
    const Instant now = m_services.clock.now();
    const JobEvent event{
        .eventId = existing ? existing->eventId : newIdentifier(),
        .jobId = m_job.job_id,
        .status = type,
        .comment = comment,
        .eventDate = existing ? existing->eventDate : std::nullopt,
        .orderTimeMs = std::nullopt,
        .occurredAt = existing ? existing->occurredAt : now,
        .createdAt = existing ? existing->createdAt : now,
        .updatedAt = now,
    };
    runMutation(text(existing ? updatingEntryProgress : addingEntryProgress),
                text(existing ? entryNotUpdatedMessage : entryNotAddedMessage),
                [event](SchedulingRepository& repository) { repository.saveJobEvent(event); });
}

void JobHistoryScreen::deleteEntry(const JobEvent& entry) {
    auto* confirmation = new ConfirmationDialog(text(deleteEntryTitle), text(deleteEntryText),
                                                text(keepEntryText), text(deleteEntryConfirmText),
                                                ConfirmationDialog::Tone::normal, this);
    connect(confirmation, &QDialog::accepted, this, [this, eventId = entry.eventId] {
        runMutation(
            text(deletingEntryProgress), text(entryNotDeletedMessage),
            [eventId](SchedulingRepository& repository) { repository.deleteJobEvent(eventId); });
    });
    confirmation->setAttribute(Qt::WA_DeleteOnClose);
    confirmation->open();
}

void JobHistoryScreen::cancelAppointment() {
    if (!m_active || busy())
        return;
    auto* confirmation = new ConfirmationDialog(
        text(cancelAppointmentTitle), text(cancelAppointmentExplanation), text(keepAppointmentText),
        text(cancelAppointmentText), ConfirmationDialog::Tone::error, this);
    connect(confirmation, &QDialog::accepted, this, [this, active = *m_active] {
        runMutation(
            text(cancelingAppointmentProgress), text(appointmentNotCanceledMessage),
            [active](SchedulingRepository& repository) { repository.cancelAppointment(active); });
    });
    confirmation->setAttribute(Qt::WA_DeleteOnClose);
    confirmation->open();
}

void JobHistoryScreen::closeAppointment() {
    if (!m_active || busy())
        return;
    auto* confirmation =
        new ConfirmationDialog(text(closeAppointmentTitle), text(closeAppointmentExplanation),
                               text(keepAppointmentOpenText), text(closeAppointmentText),
                               ConfirmationDialog::Tone::normal, this);
    connect(confirmation, &QDialog::accepted, this, [this, active = *m_active] {
        runMutation(
            text(closingAppointmentProgress), text(appointmentNotClosedMessage),
            [active](SchedulingRepository& repository) { repository.closeAppointment(active); });
    });
    confirmation->setAttribute(Qt::WA_DeleteOnClose);
    confirmation->open();
}

void JobHistoryScreen::reschedule() {
    if (!m_active || busy())
        return;
    chooseAppointmentSlot(
        text(rescheduleDateHelp), m_active->scheduledDate,
        [this, current = *m_active](QDate day, AppointmentPeriod period, bool capacityOverride) {
            const Appointment replacement = newAppointment(
                current.jobId, day, period, capacityOverride, m_services.clock.now());
            runMutation(text(reschedulingProgress), text(appointmentNotRescheduledMessage),
                        [current, replacement](SchedulingRepository& repository) {
                            repository.rescheduleAppointment(current, replacement);
                        });
        });
}

void JobHistoryScreen::scheduleFollowUp() {
    if (m_active || busy())
        return;
    const QDate tomorrow = localCalendarDate(m_services.clock.now()).addDays(1);
    chooseAppointmentSlot(
        text(followUpDateHelp), tomorrow,
        [this](QDate day, AppointmentPeriod period, bool capacityOverride) {
            const Appointment appointment =
                newAppointment(m_job.job_id, day, period, capacityOverride, m_services.clock.now());
            // The store checks, before its commit, that this became the job's
            // active appointment; any failure therefore leaves nothing.
            runMutation(
                text(schedulingFollowUpProgress), text(followUpNotSavedMessage),
                [appointment](SchedulingRepository& repository) {
                    repository.scheduleFollowUp(appointment);
                },
                [this, day, period] {
                    BriefNotice::post(this, text(followUpScheduledPrefix) + numericDateText(day) +
                                                u' ' + appointmentPeriodName(period) + u'.');
                });
        });
}

void JobHistoryScreen::openEntryMenu(const QModelIndex& index) {
    if (busy() || !index.isValid())
        return;
    const JobEvent entry = m_model->entry(index.row());
    if (!isEditableEntry(entry))
        return;
    auto* menu = new QMenu(this);
    menu->setObjectName(u"entryMenu"_s);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* edit = menu->addAction(text(editEntryText));
    edit->setObjectName(u"editEntryAction"_s);
    QAction* remove = menu->addAction(text(deleteMistakenEntryText));
    remove->setObjectName(u"deleteEntryAction"_s);
    connect(menu, &QMenu::triggered, menu, &QMenu::close);
    connect(edit, &QAction::triggered, this, [this, entry] { addEvent(entry); });
    connect(remove, &QAction::triggered, this, [this, entry] { deleteEntry(entry); });
    // Right-aligned under the row's menu mark.
    const QRect mark = ListRowDelegate::trailingMarkRect(m_list->visualRect(index));
    menu->popup(m_list->viewport()->mapToGlobal(
        QPoint(mark.right() - menu->sizeHint().width(), mark.bottom())));
}

void JobHistoryScreen::copyError() {
    if (!m_message)
        return;
    QApplication::clipboard()->setText(*m_message);
    BriefNotice::post(this, text(errorCopiedNotice));
}

void JobHistoryScreen::dismissMessage() {
    m_message.reset();
    showState();
}

void JobHistoryScreen::setProgress(const std::optional<QString>& progress, bool writing) {
    m_progress = progress;
    m_writing = writing;
    setBackEnabled(!writing);
    showState();
}

void JobHistoryScreen::showState() {
    m_pages->setCurrentIndex(m_loading ? loadingPage : contentPage);

    m_progressBlock->setVisible(busy());
    if (m_progress) {
        m_progressBar->setAccessibleName(*m_progress);
        m_progressLabel->setText(*m_progress + text(progressEllipsis));
    }

    m_errorCard->setVisible(m_message.has_value());
    m_errorText->setText(m_message.value_or(QString()));
    m_retry->setVisible(m_loadFailed);
    m_dismiss->setVisible(!m_loadFailed);

    m_content->setVisible(m_loaded);
    m_noAppointment->setVisible(!m_active);
    m_withAppointment->setVisible(m_active.has_value());
    if (m_active) {
        m_appointmentLine->setText(appointmentLineText(*m_active));
        m_overrideLine->setVisible(m_active->capacityOverride);
    }
    m_history->setCurrentIndex(m_model->rowCount() == 0 ? emptyHistoryPage : entriesPage);

    for (QPushButton* button : m_actions)
        button->setEnabled(!busy());
    m_list->setEnabled(!busy());
}

} // namespace tolvane
