/*
 * Reads and changes the appointment table, keeping a job's status and history in step with its
 * visits. Reads turn rows into records through column-name sets, one for plain rows and one for
 * the joined day listing. Each public change opens a transaction and calls the private steps
 * inside it, so a step that throws undoes the earlier ones. The steps guard the central rule that
 * a job has at most one active appointment: an old one must be deactivated before another is
 * inserted.
 */
#include "scheduling/appointment_store.h"
#include "jobs/job_record_rows.h"
#include "platform/errors.h"
#include "scheduling/appointment_event_texts.h"
#include "scheduling/appointment_sql.h"
#include "scheduling/scheduling_messages.h"
#include "storage/calendar_date.h"
#include "storage/identifier.h"

using namespace Qt::StringLiterals;

namespace tolvane {
namespace {

// Column names under which one query returns an appointment, letting a single row reader serve
// both the plain and the joined query. The disposition is left out because the day listing does
// not select it.
struct AppointmentColumns {
    std::string_view appointment_id, job_id, scheduled_date, period, capacity_override, active,
        created_at, updated_at;
};

// Filled by position, so the names must follow the member order of the struct; a swap would
// compile and read the wrong column.
constexpr AppointmentColumns appointmentColumns{
    "appointment_id",    "job_id", "scheduled_date", "period",
    "capacity_override", "active", "created_at",     "updated_at"};
// The aliases keep the appointment's job_id, created_at and updated_at apart from the job's
// columns of the same names, which the join returns through j.*.
constexpr AppointmentColumns scheduledJobColumns{"ap_id",         "ap_job_id",    "ap_date",
                                                 "ap_period",     "ap_override",  "ap_active",
                                                 "ap_created_at", "ap_updated_at"};

// Every appointment a day's listing returns is active, so its state is not read.
Appointment appointmentFromRow(const SqlRow& row, const AppointmentColumns& columns,
                               AppointmentState state) {
    // An unknown period name throws FormatError here, so a damaged row fails the read instead of
    // passing as an afternoon visit.
    return Appointment{
        .appointmentId = row.text(columns.appointment_id),
        .jobId = row.text(columns.job_id),
        .scheduledDate = parseDateText(row.text(columns.scheduled_date)),
        .period = appointmentPeriodFromName(row.text(columns.period)),
        .capacityOverride = row.integer(columns.capacity_override) == 1,
        .active = row.integer(columns.active) == 1,
        .state = state,
        .createdAt = row.instant(columns.created_at),
        .updatedAt = row.instant(columns.updated_at),
    };
}

Appointment storedAppointment(const SqlRow& row) {
    // The state is stored in the column named disposition, as the name appointmentStateName gives.
    return appointmentFromRow(row, appointmentColumns,
                              appointmentStateFromName(row.text("disposition")));
}

// Built in place, in the row's column order: the appointment, the job, its customer.
ScheduledJob scheduledJobFromRow(const SqlRow& row) {
    return ScheduledJob{
        .appointment = appointmentFromRow(row, scheduledJobColumns, AppointmentState::scheduled),
        .job = {.job = jobFromRow(row), .customer = customerFromRow(row, joinedCustomerColumns)},
    };
}

// A day's counts from rows of period and used; other periods are skipped.
void addPeriodCount(CalendarAvailability& availability, const SqlRow& row) {
    // The grouped query returns no row for a period without active appointments, so that period's
    // count stays at its initial 0.
    const QString period = row.text("period");
    const int used = static_cast<int>(row.integer("used"));
    if (period == u"morning")
        availability.morningUsed = used;
    else if (period == u"afternoon")
        availability.afternoonUsed = used;
}

QString previousAppointmentComment(const Appointment& previous) {
    // Uses the stored lower-case name, not the label: an afternoon visit gives the prefix, the
    // day's text and then " afternoon."
    return QString::fromUtf16(previousAppointmentCommentPrefix) + dateText(previous.scheduledDate) +
           u' ' + appointmentPeriodName(previous.period) + u'.';
}

} // namespace

// A day without bookings still yields a result, with both counts 0 and the normal capacities.
CalendarAvailability AppointmentStore::getAvailability(QDate day) {
    CalendarAvailability availability{.date = day};
    m_context.connection().forEachRow(
        appointment_sql::dayAvailability, {dateText(day)},
        [&](const SqlRow& row) { addPeriodCount(availability, row); });
    return availability;
}

std::vector<CalendarAvailability> AppointmentStore::listMonthAvailability(QDate day) {
    // Any day of the month selects the whole month: 17 December gives the range from 1 December up
    // to, but not including, 1 January.
    const QDate first(day.year(), day.month(), 1);
    std::vector<CalendarAvailability> days;
    QString lastDateText;
    m_context.connection().forEachRow(
        appointment_sql::monthAvailability, {dateText(first), dateText(first.addMonths(1))},
        [&](const SqlRow& row) {
            // Rows come ordered by day, so a day's periods arrive together.
            const QString text = row.text("scheduled_date");
            // A new entry starts when the date changes. Rows for the 3rd afternoon, 3rd morning
            // and 5th morning give two entries, the first holding both counts. This relies on the
            // query's ordering; unsorted rows would split a day.
            if (days.empty() || text != lastDateText) {
                days.push_back(CalendarAvailability{.date = parseDateText(text)});
                lastDateText = text;
            }
            addPeriodCount(days.back(), row);
        });
    return days;
}

std::vector<ScheduledJob> AppointmentStore::listScheduledJobs(QDate day) {
    // A day usually holds about both periods' capacity.
    return m_context.connection().queryAll(appointment_sql::scheduledJobs, {dateText(day)},
                                           scheduledJobFromRow, 2 * appointmentPeriodCapacity);
}

// Reads through the context's connection, so inside a transaction it also sees rows that
// transaction has just written. scheduleFollowUp depends on that for its final check.
std::optional<Appointment> AppointmentStore::findActiveAppointment(const QString& jobId) {
    return m_context.connection().queryOne(appointment_sql::activeAppointment, {jobId},
                                           storedAppointment);
}

void AppointmentStore::createScheduledJobBundle(const Appointment& appointment,
                                                const JobBundle& bundle) {
    // The check comes first, so a job that already has a visit is refused before its bundle is
    // written. No status is set separately here, unlike in scheduleFollowUp; the job keeps the one
    // saved with the bundle.
    m_context.inTransaction([&](DatabaseConnection&) {
        requireNoActiveAppointment(appointment.jobId);
        m_jobs.saveJobBundle(bundle);
        insertAppointment(appointment);
        insertScheduledEvent(appointment, QString());
    });
}

void AppointmentStore::rescheduleAppointment(const Appointment& current,
                                             const Appointment& replacement) {
    // The replacement takes the current appointment's place for the same job.
    if (replacement.jobId != current.jobId)
        throw InvalidArgument(u"replacement"_s, replacement.jobId);
    m_context.inTransaction([&](DatabaseConnection&) {
        // Ends the old visit before the new one is inserted, so the job never holds two active
        // rows. If the old one has already left the calendar, this throws and no replacement is
        // booked.
        deactivate(current, AppointmentState::rescheduled, replacement.createdAt);
        insertAppointment(replacement);
        // Dated to the old day but occurring when the replacement was created. With no order key
        // requested, the history store picks one: if the highest so far is 900 and the creation
        // time is 1000 ms, this entry gets 1000 and the "Scheduled" one after it 1001.
        m_history.insertJobEvent(JobEvent{
            .eventId = newIdentifier(),
            .jobId = current.jobId,
            .status = QString::fromUtf16(rescheduledEventStatus),
            .comment = previousAppointmentComment(current),
            .eventDate = localMidnightInstant(current.scheduledDate),
            .orderTimeMs = std::nullopt,
            .occurredAt = replacement.createdAt,
            .createdAt = replacement.createdAt,
            .updatedAt = replacement.updatedAt,
        });
        // Written second with the same creation instant, so it lists above.
        insertScheduledEvent(replacement, QString());
    });
}

// The job becomes deferred, since its visit will not take place.
void AppointmentStore::cancelAppointment(const Appointment& appointment) {
    endAppointment(appointment, AppointmentState::canceled, JobStatus::deferred(),
                   QString::fromUtf16(canceledEventStatus));
}

// Ending the visit does not finish the job: it moves to in process, and a follow-up can then be
// booked because no active appointment remains.
void AppointmentStore::closeAppointment(const Appointment& appointment) {
    endAppointment(appointment, AppointmentState::closed, JobStatus::inProcess(),
                   QString::fromUtf16(appointmentClosedEventStatus));
}

void AppointmentStore::scheduleFollowUp(const Appointment& appointment) {
    m_context.inTransaction([&](DatabaseConnection&) {
        requireNoActiveAppointment(appointment.jobId);
        insertAppointment(appointment);
        setJobStatus(appointment.jobId, JobStatus::scheduled(), appointment.createdAt);
        insertScheduledEvent(appointment, QString::fromUtf16(followUpEventComment));
        // Checked before the commit, so a failed check leaves nothing behind.
        const std::optional<Appointment> active = findActiveAppointment(appointment.jobId);
        // The lookup returns the newest active appointment by creation time, so finding another
        // identifier, or none, means the job's active visit is not the one just inserted.
        if (!active || active->appointmentId != appointment.appointmentId)
            throw StateError(QString::fromUtf16(followUpVerificationSentence));
    });
}

void AppointmentStore::requireNoActiveAppointment(const QString& jobId) {
    if (findActiveAppointment(jobId))
        throw StateError(QString::fromUtf16(activeAppointmentExistsSentence));
}

void AppointmentStore::insertAppointment(const Appointment& appointment) {
    // A new appointment is on the calendar; one that is not would break the
    // rule that an active appointment is a scheduled one.
    if (!appointment.active || appointment.state != AppointmentState::scheduled)
        throw InvalidArgument(u"appointment"_s, appointmentStateName(appointment.state));
    // Only days the date text can hold, so the row reads back.
    const QDate day = appointment.scheduledDate;
    // The day is checked here because newAppointment accepts any date. Year 10000 is a valid QDate
    // but is still refused.
    if (!day.isValid() || day.year() < 1 || day.year() > 9999)
        throw InvalidArgument(u"scheduledDate"_s, day.toString(Qt::ISODate));
    // The values follow the column order of the statement. Active is written as a plain 1 because
    // the guard above has already refused anything else.
    m_context.connection().execute(appointment_sql::insertAppointment,
                                   {appointment.appointmentId, appointment.jobId, dateText(day),
                                    appointmentPeriodName(appointment.period),
                                    std::int64_t{appointment.capacityOverride ? 1 : 0},
                                    std::int64_t{1}, appointmentStateName(appointment.state),
                                    instantText(appointment.createdAt),
                                    instantText(appointment.updatedAt)});
}

void AppointmentStore::deactivate(const Appointment& appointment, AppointmentState disposition,
                                  Instant at) {
    DatabaseConnection& connection = m_context.connection();
    connection.execute(
        appointment_sql::deactivateAppointment,
        {appointmentStateName(disposition), instantText(at), appointment.appointmentId});
    // The update matches only a row that is still active, so a count of 0 means an unknown
    // identifier or a visit already ended. Throwing here stops the callers before they write a
    // status or history entry for it.
    if (connection.changes() != 1)
        throw StateError(QString::fromUtf16(appointmentNotActiveSentence));
}

void AppointmentStore::setJobStatus(const QString& jobId, const JobStatus& status, Instant at) {
    m_context.connection().execute(appointment_sql::setJobStatus,
                                   {std::int64_t{status.code}, instantText(at), jobId});
}

void AppointmentStore::insertScheduledEvent(const Appointment& appointment,
                                            const QString& comment) {
    // The event id derives from the appointment's, so recording the same appointment again updates
    // its entry instead of adding a second. Calls insertJobEvent rather than saveJobEvent because
    // the caller's transaction is already open.
    m_history.insertJobEvent(JobEvent{
        .eventId = QString::fromUtf16(appointmentCreatedEventIdPrefix) + appointment.appointmentId,
        .jobId = appointment.jobId,
        .status = QString::fromUtf16(scheduledEventStatus),
        .comment = comment,
        .eventDate = localMidnightInstant(appointment.scheduledDate),
        .orderTimeMs = std::nullopt,
        .occurredAt = appointment.createdAt,
        .createdAt = appointment.createdAt,
        .updatedAt = appointment.updatedAt,
    });
}

void AppointmentStore::endAppointment(const Appointment& appointment, AppointmentState disposition,
                                      const JobStatus& jobStatus, const QString& eventStatus) {
    // Read once, so the appointment, the job and the history entry carry the same time.
    const Instant now = m_context.now();
    m_context.inTransaction([&](DatabaseConnection&) {
        // Must run first: it is the only step that detects a stale appointment, and the job's
        // status must not change for one.
        deactivate(appointment, disposition, now);
        setJobStatus(appointment.jobId, jobStatus, now);
        m_history.insertJobEvent(JobEvent{
            .eventId = newIdentifier(),
            .jobId = appointment.jobId,
            .status = eventStatus,
            .comment = QString(),
            .eventDate = localMidnightInstant(appointment.scheduledDate),
            .orderTimeMs = std::nullopt,
            .occurredAt = now,
            .createdAt = now,
            .updatedAt = now,
        });
    });
}

} // namespace tolvane
