// Job history operations beside the same SQL run directly through SQLite.
#include "comparison.h"
#include "scheduling/job_history_sql.h"

using namespace tolvane;
using namespace tolvane::bench;

namespace {

void listJobEvents(benchmark::State& state, BenchmarkSession& session) {
    const QString jobId = middleJobId(session);
    compareWithRawSql(
        state, session, {{job_history_sql::listJobEvents, rawParams({jobId}), {"event_id"}}},
        [&] { return session.repository->listJobEvents(jobId); },
        [](const std::vector<JobEvent>& events) {
            return std::vector<RowKeys>{
                keysOf(events, [](const JobEvent& event) { return rowKey({event.eventId}); })};
        });
}

} // namespace

int main(int argc, char** argv) {
    return runComparisons(argc, argv, [](BenchmarkSession& session) {
        registerComparison("listJobEvents", session, listJobEvents);
    });
}
