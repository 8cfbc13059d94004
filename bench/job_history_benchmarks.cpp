// Job history operations beside the same SQL run directly through SQLite.
#include "comparison.h"
#include "scheduling/job_history_sql.h"

using namespace tolvane;
using namespace tolvane::bench;

namespace {

// A job from the middle of the business, with its generated entries.
QString middleJobId(BenchmarkSession& session) {
    return *session.opened.database.connection().queryOne(
        "SELECT job_id FROM job ORDER BY created_at LIMIT 1 OFFSET ?;", {session.jobCount / 2},
        [](const SqlRow& row) { return row.text("job_id"); });
}

void listJobEvents(benchmark::State& state, BenchmarkSession& session) {
    const QString jobId = middleJobId(session);
    const RawParams params = rawParams({jobId});
    compareWithRawSql(
        state, [&] { return session.repository.listJobEvents(jobId).size(); },
        [&] { return session.raw.run(job_history_sql::listJobEvents, params); });
}

} // namespace

int main(int argc, char** argv) {
    return runComparisons(argc, argv, [](BenchmarkSession& session) {
        registerComparison("listJobEvents", session, listJobEvents);
    });
}
