#pragma once

#include "jobs/address.h"
#include "jobs/customer.h"
#include "storage/repository_context.h"

#include <optional>
#include <vector>

namespace tolvane {

// Customers, addresses and a customer's saved addresses.
class CustomerAddressStore {
public:
    explicit CustomerAddressStore(RepositoryContext& context)
        : m_context(context) {}

    // Customers in whose names, phones or e-mail every word of the query
    // occurs literally, ignoring case; by last then first name.
    std::vector<Customer> searchCustomers(const QString& query);
    std::optional<Address> findBillingAddress(const QString& customerId);
    // The default first, then by label and first address line.
    std::vector<CustomerServiceAddress> listServiceAddresses(const QString& customerId,
                                                             bool activeOnly);

    // Upserts; a stored created_at is never changed. No transaction of their own.
    void saveCustomer(const Customer& customer);
    void saveAddress(const Address& address);
    // Upserts the link as given: a second default for the customer fails on the
    // one-default index.
    void saveServiceAddressLink(const CustomerServiceAddress& link);
    // Clears the customer's default; run inside the caller's transaction right
    // before linking a new default.
    void clearDefaultServiceAddress(const QString& customerId);
    // In its own transaction: makes a default link the only default.
    void linkServiceAddress(const CustomerServiceAddress& link);
    // In one transaction: the saved address's row, then its link, so an
    // address is never left without the link it was saved for. Given the
    // address's updated_at as read, it refuses with the changed-elsewhere
    // sentence, nothing written, when the stored row was written since or is
    // gone.
    void saveServiceAddress(const CustomerServiceAddress& saved,
                            std::optional<Instant> updatedAtAsRead = std::nullopt);
    // In one transaction: links the saved address again as active when it is
    // not, then makes it the customer's billing address. Of the customer row
    // only billing_address_id and updated_at change, so a held customer record
    // that is stale or carries unsaved inputs never reaches the row.
    void setDefaultBillingAddress(const CustomerServiceAddress& saved, Instant updatedAt);

private:
    // Clears the customer's other default first when the link is a default;
    // inside the caller's transaction.
    void writeServiceAddressLink(const CustomerServiceAddress& link);

    RepositoryContext& m_context;
};

} // namespace tolvane
