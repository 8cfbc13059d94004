#pragma once

#include "jobs/address.h"
#include "jobs/customer.h"

#include <QAbstractListModel>

#include <optional>
#include <vector>

namespace tolvane {

// The addresses the address screen lists: every saved address, active or not,
// in the stored order, then the customer's billing address as an active,
// non-default "Billing" address when it is not among them (not stored as a
// link until an action writes it).
std::vector<CustomerServiceAddress> shownSavedAddresses(const QString& customerId,
                                                        std::vector<CustomerServiceAddress> saved,
                                                        const std::optional<Address>& billing);

// One row per shown address: the label (or "Address") as title; line 1, then
// city, state and ZIP, then "Inactive" for an inactive one; chips for the
// default service and the customer's billing address; inactive rows dimmed.
class SavedAddressListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void setAddresses(std::vector<CustomerServiceAddress> addresses,
                      const std::optional<QString>& billingAddressId);
    const CustomerServiceAddress& address(int row) const;
    bool isBillingAddress(const CustomerServiceAddress& address) const;
    bool hasActiveAddress() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<CustomerServiceAddress> m_addresses;
    std::optional<QString> m_billingAddressId;
};

} // namespace tolvane
