// Appointment reads beside the same SQL run directly through SQLite.
#include "comparison.h"
#include "scheduling/appointment_sql.h"
#include "storage/calendar_date.h"

using namespace tolvane;
using namespace tolvane::bench;

namespace {

// An appointment still on the calendar from the middle of the business: its
// job and its day.
struct ActiveAppointment {
    QString jobId;
    QDate day;
};

// A day's record holds both periods, the SQL a row per period in use: the
// record gives a row for each period in use, in the SQL's order of periods.
RowKeys periodsInUse(const CalendarAvailability& availability, bool withDate) {
    RowKeys keys;
    const QString date = dateText(availability.date);
    auto add = [&](AppointmentPeriod period, int used) {
        const QString name = appointmentPeriodName(period);
        if (used > 0)
            keys.push_back(withDate ? rowKey({date, name, QString::number(used)})
                                    : rowKey({name, QString::number(used)}));
    };
    add(AppointmentPeriod::afternoon, availability.afternoonUsed);
    add(AppointmentPeriod::morning, availability.morningUsed);
    return keys;
}

ActiveAppointment middleActiveAppointment(BenchmarkSession& session) {
    SqliteConnection& connection = session.opened->database.connection();
    const std::int64_t active =
        *connection.queryOne("SELECT COUNT(*) AS value FROM appointment WHERE active = 1;", {},
                             [](const SqlRow& row) { return row.integer("value"); });
    return *connection.queryOne(
        "SELECT job_id, scheduled_date FROM appointment WHERE active = 1 ORDER BY created_at"
        " LIMIT 1 OFFSET ?;",
        {active / 2}, [](const SqlRow& row) {
            return ActiveAppointment{row.text("job_id"), parseDateText(row.text("scheduled_date"))};
        });
}

void getAvailability(benchmark::State& state, BenchmarkSession& session) {
    const QDate day = middleActiveAppointment(session).day;
    compareWithRawSql(
        state, session,
        {{appointment_sql::dayAvailability, rawParams({dateText(day)}), {"period", "used"}}},
        [&] { return session.repository->getAvailability(day); },
        [](const CalendarAvailability& availability) {
            return std::vector<RowKeys>{periodsInUse(availability, false)};
        });
}

void listMonthAvailability(benchmark::State& state, BenchmarkSession& session) {
    const QDate day = middleActiveAppointment(session).day;
    const QDate first(day.year(), day.month(), 1);
    compareWithRawSql(
        state, session,
        {{appointment_sql::monthAvailability,
          rawParams({dateText(first), dateText(first.addMonths(1))}),
          {"scheduled_date", "period", "used"}}},
        [&] { return session.repository->listMonthAvailability(day); },
        [](const std::vector<CalendarAvailability>& month) {
            RowKeys keys;
            for (const CalendarAvailability& availability : month) {
                const RowKeys day = periodsInUse(availability, true);
                keys.insert(keys.end(), day.begin(), day.end());
            }
            return std::vector<RowKeys>{keys};
        });
}

void listScheduledJobs(benchmark::State& state, BenchmarkSession& session) {
    const QDate day = middleActiveAppointment(session).day;
    compareWithRawSql(
        state, session,
        {{appointment_sql::scheduledJobs, rawParams({dateText(day)}), {"ap_id", "job_id"}}},
        [&] { return session.repository->listScheduledJobs(day); },
        [](const std::vector<ScheduledJob>& jobs) {
            return std::vector<RowKeys>{keysOf(jobs, [](const ScheduledJob& job) {
                return rowKey({job.appointment.appointmentId, job.job.job.job_id});
            })};
        });
}

void findActiveAppointment(benchmark::State& state, BenchmarkSession& session) {
    const QString jobId = middleActiveAppointment(session).jobId;
    compareWithRawSql(
        state, session,
        {{appointment_sql::activeAppointment, rawParams({jobId}), {"appointment_id"}}},
        [&] { return session.repository->findActiveAppointment(jobId); },
        [](const std::optional<Appointment>& appointment) {
            return std::vector<RowKeys>{appointment ? RowKeys{rowKey({appointment->appointmentId})}
                                                    : RowKeys{}};
        });
}

} // namespace

int main(int argc, char** argv) {
    return runComparisons(argc, argv, [](BenchmarkSession& session) {
        registerComparison("getAvailability", session, getAvailability);
        registerComparison("listMonthAvailability", session, listMonthAvailability);
        registerComparison("listScheduledJobs", session, listScheduledJobs);
        registerComparison("findActiveAppointment", session, findActiveAppointment);
    });
}
