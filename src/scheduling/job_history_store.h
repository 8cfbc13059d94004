#pragma once

#include "scheduling/job_event.h"
#include "storage/repository_context.h"

#include <vector>

namespace tolvane {

// The jobs' dated histories. Every write records its authors, keeps the
// entry's place in its job's order and appends an audit row, all in one
// transaction with whatever else the caller writes.
class JobHistoryStore {
public:
    explicit JobHistoryStore(RepositoryContext& context)
        : m_context(context) {}

    // Newest first; among equal order keys the greater event id first.
    std::vector<JobEvent> listJobEvents(const QString& jobId);
    // insertJobEvent in its own transaction.
    void saveJobEvent(const JobEvent& event);
    // Entries recording appointments ("Scheduled", "Rescheduled", "Canceled")
    // are never deleted; deleting one, or a missing entry, does nothing.
    void deleteJobEvent(const QString& eventId);

    // Inserts or updates one entry and appends its audit row. Must run inside
    // the caller's write transaction, which also keeps the order key it picks
    // from being taken by another writer.
    void insertJobEvent(const JobEvent& event);

private:
    RepositoryContext& m_context;
};

} // namespace tolvane
