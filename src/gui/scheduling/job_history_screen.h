#pragma once

#include "gui/pages/page_stack.h"
#include "gui/pages/workspace_services.h"
#include "jobs/job.h"
#include "scheduling/appointment.h"
#include "scheduling/job_event.h"

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QModelIndex;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace tolvane {

class ActivatingListView;
class CardFrame;
class HistoryEntryModel;
class SchedulingRepository;

// One job's active appointment and its history: reschedule, close or cancel
// the appointment, book a follow-up when there is none, record arrival and
// departure, and add, edit or delete entries. One change runs at a time;
// while it runs every action, the back action included, is disabled and its
// progress shows, and afterwards the history is read again. A failure shows
// as a fixed sentence.
class JobHistoryScreen : public StackedPage {
    Q_OBJECT

public:
    JobHistoryScreen(WorkspaceServices services, PageStack& pages, Job job,
                     QWidget* parent = nullptr);

signals:
    // Emitted once, as the page leaves; the opener reads the job again, since
    // the changes here move its status.
    void finished();

protected:
    void goBack() override;

private:
    // Runs on the executor with the repository.
    using Change = std::function<void(SchedulingRepository&)>;

    // Reads the active appointment and the entries; afterwards tells whether
    // the read succeeded.
    void load(std::function<void(bool loaded)> done = {});
    // Runs one change unless another runs, then reads the history again;
    // succeeded runs when the change and the reread both did. Returns whether
    // the change was started.
    bool runMutation(const QString& progress, const QString& failure, Change change,
                     std::function<void()> succeeded = {});
    void loadAvailability(QDate day, std::function<void(const CalendarAvailability&)> loaded);
    // A day from the date picker, then a period of it from the period dialog.
    void chooseAppointmentSlot(const QString& help, QDate initialDay,
                               std::function<void(QDate, AppointmentPeriod, bool)> chosen);

    void addEvent(const std::optional<JobEvent>& existing = std::nullopt,
                  const std::optional<QString>& status = std::nullopt);
    void saveEvent(const std::optional<JobEvent>& existing, const QString& type,
                   const QString& comment);
    void deleteEntry(const JobEvent& entry);
    void reschedule();
    void cancelAppointment();
    void closeAppointment();
    void scheduleFollowUp();
    void openEntryMenu(const QModelIndex& index);
    void copyError();
    void dismissMessage();

    bool busy() const { return m_progress.has_value(); }
    void setProgress(const std::optional<QString>& progress, bool writing);
    void showState();
    void finish();

    WorkspaceServices m_services;
    Job m_job;
    std::optional<Appointment> m_active;
    bool m_loading = true;
    // Whether a read has ever succeeded; until then nothing about the
    // appointment is known, so none of its actions is offered.
    bool m_loaded = false;
    bool m_loadFailed = false;
    std::optional<QString> m_progress;
    bool m_writing = false;
    std::optional<QString> m_message;
    int m_loadCounter = 0;
    bool m_finished = false;

    QStackedWidget* m_pages;
    QWidget* m_progressBlock;
    QProgressBar* m_progressBar;
    QLabel* m_progressLabel;
    CardFrame* m_errorCard;
    QLabel* m_errorText;
    QPushButton* m_retry;
    QPushButton* m_dismiss;
    QWidget* m_content;
    QWidget* m_noAppointment;
    QWidget* m_withAppointment;
    QLabel* m_appointmentLine;
    QLabel* m_overrideLine;
    QStackedWidget* m_history;
    ActivatingListView* m_list;
    HistoryEntryModel* m_model;
    std::vector<QPushButton*> m_actions;
};

} // namespace tolvane
