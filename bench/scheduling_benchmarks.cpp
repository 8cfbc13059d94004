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

// The SQL yields a row per day and period in use; the records hold both
// periods of a day, so they are compared by the periods in use.
std::size_t periodsInUse(const CalendarAvailability& availability) {
    return std::size_t(availability.morningUsed > 0) + std::size_t(availability.afternoonUsed > 0);
}

ActiveAppointment middleActiveAppointment(BenchmarkSession& session) {
    SqliteConnection& connection = session.opened.database.connection();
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
    const RawParams params = rawParams({dateText(day)});
    compareWithRawSql(
        state, [&] { return periodsInUse(session.repository.getAvailability(day)); },
        [&] { return session.raw.run(appointment_sql::dayAvailability, params); });
}

void listMonthAvailability(benchmark::State& state, BenchmarkSession& session) {
    const QDate day = middleActiveAppointment(session).day;
    const QDate first(day.year(), day.month(), 1);
    const RawParams params = rawParams({dateText(first), dateText(first.addMonths(1))});
    compareWithRawSql(
        state,
        [&] {
            std::size_t periods = 0;
            for (const auto& availability : session.repository.listMonthAvailability(day))
                periods += periodsInUse(availability);
            return periods;
        },
        [&] { return session.raw.run(appointment_sql::monthAvailability, params); });
}

void listScheduledJobs(benchmark::State& state, BenchmarkSession& session) {
    const QDate day = middleActiveAppointment(session).day;
    const RawParams params = rawParams({dateText(day)});
    compareWithRawSql(
        state, [&] { return session.repository.listScheduledJobs(day).size(); },
        [&] { return session.raw.run(appointment_sql::scheduledJobs, params); });
}

void findActiveAppointment(benchmark::State& state, BenchmarkSession& session) {
    const QString jobId = middleActiveAppointment(session).jobId;
    const RawParams params = rawParams({jobId});
    compareWithRawSql(
        state, [&] { return session.repository.findActiveAppointment(jobId) ? std::size_t{1} : 0; },
        [&] { return session.raw.run(appointment_sql::activeAppointment, params); });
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
