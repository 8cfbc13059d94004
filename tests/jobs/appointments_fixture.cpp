/*
 * Builds expected appointment records and stores the rows that reads are checked against. Jobs go
 * through the repository's createJobBundle, while appointments are inserted with plain SQL, so a
 * test can store any combination of flags and state text the table accepts.
 */
#include "appointments_fixture.h"

using namespace Qt::StringLiterals;

namespace tolvane::test {

Appointment appointmentRecord(const QString& appointmentId, const QString& jobId, QDate day,
                              AppointmentPeriod period, Instant at, bool capacityOverride) {
    // Matches a row storeAppointment writes with its defaults: active, scheduled, and one instant
    // for both creation and update.
    return Appointment{appointmentId,
                       jobId,
                       day,
                       period,
                       capacityOverride,
                       true,
                       AppointmentState::scheduled,
                       at,
                       at};
}

QString localMidnightText(QDate day) {
    // Where local time is five hours behind UTC, May 3 2024 gives 2024-05-03T05:00:00.000Z.
    return QDateTime(day, QTime(0, 0), Qt::LocalTime).toUTC().toString(Qt::ISODateWithMs);
}

Job StoredAppointmentsFixture::storeJob(const QString& jobId, const QString& jobNumber) {
    // Ids derive from the job id: j1 gets customer c-j1 and address a-j1, so different jobs share
    // neither.
    const Customer customer = customerRecord(u"c-"_s + jobId, u"Ada"_s, u"Lovelace"_s);
    const Address address = addressRecord(u"a-"_s + jobId, u"12 Elm St"_s, u"Springfield"_s);
    Job job = jobRecord(jobId, customer, jobNumber, address);
    job.current_status = 2;
    repository.createJobBundle(newCustomerBundle(customer, address, job));
    return job;
}

void StoredAppointmentsFixture::storeAppointment(const QString& appointmentId, const QString& jobId,
                                                 const QString& day, const QString& period,
                                                 bool active, const QString& disposition,
                                                 bool capacityOverride, Instant createdAt) {
    connection().execute(
        "INSERT INTO appointment (appointment_id, job_id, scheduled_date, period,"
        " capacity_override, active, disposition, created_at, updated_at) VALUES (?, ?, ?, ?,"
        " ?, ?, ?, ?, ?);",
        {appointmentId, jobId, day, period, std::int64_t{capacityOverride ? 1 : 0},
         std::int64_t{active ? 1 : 0}, disposition, instantText(createdAt),
         instantText(createdAt)});
}

} // namespace tolvane::test
