#pragma once

#include "jobs/customer_address_store.h"
#include "jobs/job.h"
#include "jobs/job_bundle.h"
#include "jobs/job_search_page.h"
#include "storage/repository_context.h"

#include <optional>
#include <vector>

namespace tolvane {

// Jobs: search, lookup, numbering and saving, alone or with the customer and
// addresses they come with.
class JobStore {
public:
    JobStore(RepositoryContext& context, CustomerAddressStore& customers)
        : m_context(context)
        , m_customers(customers) {}

    // Newest job first (ties by job identifier); no limit.
    std::vector<JobSearchResult> searchJobs(const QString& query, JobAddressSearchScope scope,
                                            std::optional<int> statusCode);
    // The same search's rows after a position (from the first when none), at
    // most limit of them, and the position of the last when more follow.
    JobSearchPage searchJobsPage(const QString& query, JobAddressSearchScope scope,
                                 std::optional<int> statusCode,
                                 const std::optional<JobSearchPosition>& after, std::size_t limit);
    std::optional<Job> findJob(const QString& jobId);
    // The number for the next job. Reads only: the number is claimed by the
    // unique job_number when the job is written. StateError when the highest
    // stored sequence is the largest 64-bit value and has no successor.
    QString nextJobNumber();

    // Upsert; a stored created_at is never changed. No transaction of its own.
    void saveJob(const Job& job);
    // Writes the bundle's addresses, customer, links and job in the order the
    // foreign keys need, after checking the status the writer read. Runs
    // inside the caller's transaction.
    void saveJobBundle(const JobBundle& bundle);
    // The bundle in its own transaction.
    void createJobBundle(const JobBundle& bundle);

private:
    // Refuses with the status-changed sentence unless the stored job has the
    // status read, and with the changed-elsewhere sentence unless it is still
    // the row written at the updated_at read; inside the caller's
    // transaction, so the check holds until the commit.
    void requireStoredAsRead(const QString& jobId, std::optional<int> statusAsRead,
                             std::optional<Instant> updatedAtAsRead);
    // Jobs stored, of the status when one is given.
    std::size_t countJobs(std::optional<int> statusCode);

    RepositoryContext& m_context;
    CustomerAddressStore& m_customers;
};

} // namespace tolvane
