#pragma once

#include "jobs/customer.h"
#include "jobs/job.h"
#include "scheduling/job_event.h"

#include <QString>

#include <vector>

namespace tolvane {

// Appointments and job history, as the screens reach them.
class SchedulingRepository {
public:
    virtual ~SchedulingRepository() = default;

    // The customer and job with the history entry recording the status change;
    // needs an acting user.
    virtual void updateJobWithStatusEvent(const Customer& customer, const Job& job,
                                          const JobEvent& event) = 0;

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
