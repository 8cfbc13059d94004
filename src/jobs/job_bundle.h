#pragma once

#include "jobs/address.h"
#include "jobs/customer.h"
#include "jobs/job.h"
#include "storage/instant.h"

#include <optional>

namespace tolvane {

// A save refused because the job's status moved on after the writer read it.
inline constexpr auto jobStatusChangedSentence = u"The job's status changed after it was read.";

// What one job save writes together: the customer when it is new or changed,
// the job, and the addresses the save brings along.
struct JobBundle {
    std::optional<Customer> customer = std::nullopt;
    Job job;
    std::optional<Address> billingAddress = std::nullopt;
    std::optional<CustomerServiceAddress> serviceAddress = std::nullopt;
    // The job's status as the writer read it, for a job that is stored: the
    // save is refused, nothing written, when the stored job no longer has it.
    std::optional<int> statusAsRead = std::nullopt;
    // The job's updated_at as the writer read it, for a job opened to edit:
    // the save is refused, nothing written, when the stored job was written
    // since (or removed). Creations and imports leave it empty.
    std::optional<Instant> updatedAtAsRead = std::nullopt;
};

} // namespace tolvane
