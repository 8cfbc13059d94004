#include "synthetic_appointments.h"
#include "jobs/job_status.h"
#include "storage/calendar_date.h"
#include "storage/identifier.h"

#include <QDateTime>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono;

namespace tolvane::bench {
namespace {

QDate localDay(Instant at) {
    return QDateTime::fromMSecsSinceEpoch(millisecondTime(at), Qt::LocalTime).date();
}

} // namespace

SyntheticScheduler::SyntheticScheduler(SqlCipherCustomerJobRepository& repository,
                                       StoryClock& clock, std::uint64_t seed)
    : m_repository(repository)
    , m_clock(clock)
    , m_random(seed) {}

Appointment SyntheticScheduler::book(const QString& jobId, Instant at, QDate after) {
    const QDate day = after.addDays(1 + number(6));
    const auto period = number(2) == 0 ? AppointmentPeriod::morning : AppointmentPeriod::afternoon;
    const bool full = m_repository.getAvailability(day).isFull(period);
    return newAppointment(jobId, day, period, full, at);
}

void SyntheticScheduler::save(const JobBundle& bundle, const Customer& customer) {
    const Job& job = bundle.job;
    const int finalStatus = job.current_status;
    if (finalStatus == JobStatus::deferred().code && number(2) == 0) {
        m_repository.createJobBundle(bundle);
        return;
    }
    JobBundle booked = bundle;
    booked.job.current_status = JobStatus::scheduled().code;
    Appointment visit = book(job.job_id, job.created_at, localDay(job.created_at));
    m_repository.createScheduledJobBundle(visit, booked);
    if (number(4) == 0) {
        const Appointment moved =
            book(job.job_id, job.created_at + hours{2 + number(30)}, visit.scheduledDate);
        m_repository.rescheduleAppointment(visit, moved);
        visit = moved;
    }
    if (finalStatus == JobStatus::scheduled().code)
        return;
    const Instant visitStart = localMidnightInstant(visit.scheduledDate) +
                               hours{visit.period == AppointmentPeriod::morning ? 8 : 13};
    if (finalStatus == JobStatus::deferred().code) {
        m_clock.set(visitStart - hours{1 + number(20)});
        m_repository.cancelAppointment(visit);
        return;
    }
    m_clock.set(visitStart + hours{3});
    m_repository.closeAppointment(visit);
    if (finalStatus != JobStatus::inProcess().code)
        changeStatus(customer, job, finalStatus, visitStart + days{1 + number(10)});
}

void SyntheticScheduler::changeStatus(const Customer& customer, Job job, int status, Instant at) {
    job.current_status = status;
    job.updated_at = at;
    m_repository.updateJobWithStatusEvent(
        customer, job,
        JobEvent{newIdentifier(), job.job_id, JobStatus::fromCode(status).label,
                 u"Status changed from %1."_s.arg(JobStatus::inProcess().label), std::nullopt,
                 std::nullopt, at, at, at});
}

} // namespace tolvane::bench
