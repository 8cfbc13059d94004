#pragma once

#include "jobs/job_bundle.h"
#include "jobs/job_status.h"
#include "jobs/job_store.h"
#include "scheduling/appointment.h"
#include "scheduling/job_history_store.h"
#include "storage/repository_context.h"

#include <QDate>

#include <optional>
#include <vector>

namespace tolvane {

// Appointments in half-day periods and the job changes that go with them.
// Every change runs in one transaction with the history entry recording it.
class AppointmentStore {
public:
    AppointmentStore(RepositoryContext& context, JobStore& jobs, JobHistoryStore& history)
        : m_context(context)
        , m_jobs(jobs)
        , m_history(history) {}

    CalendarAvailability getAvailability(QDate day);
    // Only days holding an active appointment, ascending.
    std::vector<CalendarAvailability> listMonthAvailability(QDate day);
    // Afternoon before morning (by the stored names), then by job number.
    std::vector<ScheduledJob> listScheduledJobs(QDate day);
    std::optional<Appointment> findActiveAppointment(const QString& jobId);

    void createScheduledJobBundle(const Appointment& appointment, const JobBundle& bundle);
    void rescheduleAppointment(const Appointment& current, const Appointment& replacement);
    void cancelAppointment(const Appointment& appointment);
    void closeAppointment(const Appointment& appointment);
    void scheduleFollowUp(const Appointment& appointment);

private:
    // These run inside the caller's transaction.
    void requireNoActiveAppointment(const QString& jobId);
    void insertAppointment(const Appointment& appointment);
    void deactivate(const Appointment& appointment, AppointmentState disposition, Instant at);
    void setJobStatus(const QString& jobId, const JobStatus& status, Instant at);
    // The "Scheduled" entry recording a new appointment.
    void insertScheduledEvent(const Appointment& appointment, const QString& comment);
    // Takes the appointment off the calendar, moves its job to the status and
    // records the entry, all at one instant.
    void endAppointment(const Appointment& appointment, AppointmentState disposition,
                        const JobStatus& jobStatus, const QString& eventStatus);

    RepositoryContext& m_context;
    JobStore& m_jobs;
    JobHistoryStore& m_history;
};

} // namespace tolvane
