#pragma once

#include "jobs/address.h"
#include "jobs/customer.h"
#include "jobs/job.h"
#include "jobs/job_bundle.h"
#include "jobs/job_search_page.h"

#include <QString>

#include <optional>
#include <vector>

namespace tolvane {

// Customers, their saved addresses and their jobs, as the screens reach them.
// Every operation needs the open database; writes of more than one statement
// commit as a whole or not at all.
class CustomerJobRepository {
public:
    virtual ~CustomerJobRepository() = default;

    // Every word of the query must match; words are split at any white space.
    virtual std::vector<Customer> searchCustomers(const QString& query) = 0;
    // Every token of the query must match; statusCode, when given, too.
    virtual std::vector<JobSearchResult> searchJobs(const QString& query,
                                                    JobAddressSearchScope scope,
                                                    std::optional<int> statusCode) = 0;
    // The same search a page at a time: the rows after a position (from the
    // first when none), at most limit of them, in the order searchJobs lists.
    virtual JobSearchPage searchJobsPage(const QString& query, JobAddressSearchScope scope,
                                         std::optional<int> statusCode,
                                         const std::optional<JobSearchPosition>& after,
                                         std::size_t limit) = 0;
    virtual std::optional<Job> findJob(const QString& jobId) = 0;
    virtual std::optional<Address> findBillingAddress(const QString& customerId) = 0;
    virtual std::vector<CustomerServiceAddress> listServiceAddresses(const QString& customerId,
                                                                     bool activeOnly = true) = 0;
    virtual QString nextJobNumber() = 0;

    virtual void saveCustomer(const Customer& customer) = 0;
    virtual void saveAddress(const Address& address) = 0;
    // A default link becomes the customer's only default.
    virtual void linkServiceAddress(const CustomerServiceAddress& link) = 0;
    // The address row and its link together, as linkServiceAddress links.
    // Given the address's updated_at as read, a row written since (or gone)
    // is refused with a StateError, nothing written.
    virtual void saveServiceAddress(const CustomerServiceAddress& saved,
                                    std::optional<Instant> updatedAtAsRead = std::nullopt) = 0;
    // Makes the saved address the customer's billing address, linking it as
    // active again when it is not; of the customer only billing_address_id and
    // updated_at are written.
    virtual void setDefaultBillingAddress(const CustomerServiceAddress& saved,
                                          Instant updatedAt) = 0;
    virtual void saveJob(const Job& job) = 0;
    // The bundle's addresses, customer, links and job; no history.
    virtual void createJobBundle(const JobBundle& bundle) = 0;
};

} // namespace tolvane
