#pragma once

#include "jobs/address.h"
#include "jobs/customer.h"
#include "jobs/job.h"

#include <optional>

namespace tolvane {

// What one job save writes together: the customer when it is new or changed,
// the job, and the addresses the save brings along.
struct JobBundle {
    std::optional<Customer> customer = std::nullopt;
    Job job;
    std::optional<Address> billingAddress = std::nullopt;
    std::optional<CustomerServiceAddress> serviceAddress = std::nullopt;
};

} // namespace tolvane
