#pragma once

#include "jobs/customer.h"
#include "jobs/job.h"
#include "jobs/job_bundle.h"
#include "scheduling/appointment.h"
#include "scheduling/job_event.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace tolvane {

// Appointments and job history, as the screens reach them.
class SchedulingRepository {
public:
    virtual ~SchedulingRepository() = default;

    // Active appointments of the day per period; capacities are always 4.
    virtual CalendarAvailability getAvailability(QDate day) = 0;
    // One entry per day of day's month that holds an active appointment,
    // ascending by date.
    virtual std::vector<CalendarAvailability> listMonthAvailability(QDate day) = 0;
    // The day's active appointments with their jobs: afternoon before morning,
    // then by job number.
    virtual std::vector<ScheduledJob> listScheduledJobs(QDate day) = 0;
    // The job's newest active appointment.
    virtual std::optional<Appointment> findActiveAppointment(const QString& jobId) = 0;

    // Each change below is one transaction with the history event recording it,
    // needs an acting user, and leaves nothing behind when it fails.
    // Rescheduling, canceling and closing refuse an appointment that is no
    // longer active, and creating or following up refuses a job that already
    // has an active appointment: a StateError, nothing changed.

    // The job bundle with its first appointment and a "Scheduled" event. The
    // job keeps the status the caller set on it.
    virtual void createScheduledJobBundle(const Appointment& appointment,
                                          const JobBundle& bundle) = 0;
    // Moves the job's active appointment to the replacement (same job, new day
    // or period); the job's status stays.
    virtual void rescheduleAppointment(const Appointment& current,
                                       const Appointment& replacement) = 0;
    // The job goes back to Deferred.
    virtual void cancelAppointment(const Appointment& appointment) = 0;
    // The visit happened; the job goes to In process.
    virtual void closeAppointment(const Appointment& appointment) = 0;
    // A new appointment for a job without an active one; the job goes to
    // Scheduled. Before the commit it checks that the new appointment is the
    // job's active one, and otherwise rolls back with a StateError.
    virtual void scheduleFollowUp(const Appointment& appointment) = 0;

    // The customer and job with the history entry recording the status change;
    // needs an acting user. Given the status the caller read, it refuses as a
    // bundle does when the stored job no longer has it (JobBundle::statusAsRead),
    // and so with the updated_at the caller read (JobBundle::updatedAtAsRead).
    virtual void
    updateJobWithStatusEvent(const Customer& customer, const Job& job, const JobEvent& event,
                             std::optional<int> statusAsRead = std::nullopt,
                             std::optional<Instant> updatedAtAsRead = std::nullopt) = 0;

    // Newest entry first.
    virtual std::vector<JobEvent> listJobEvents(const QString& jobId) = 0;
    // Inserts a new entry or updates the one with the same id, with its audit
    // row; needs an acting user.
    virtual void saveJobEvent(const JobEvent& event) = 0;
    // Deletes an entry with its audit row; entries recording appointments are
    // kept, and a missing or kept entry is not an error.
    virtual void deleteJobEvent(const QString& eventId) = 0;
};

} // namespace tolvane
