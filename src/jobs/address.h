#pragma once

#include "storage/instant.h"

#include <QString>

namespace tolvane {

// The label a customer's billing address is saved under when it is not also
// the service property.
inline constexpr auto billingAddressLabel = u"Billing";

// One row of the address table. It has no owner: customers, saved-address
// links and jobs refer to it.
struct Address {
    QString address_id;
    QString address_line_1;
    QString address_line_2;
    QString address_line_3;
    QString city;
    QString state;
    QString postal_code;
    Instant created_at;
    Instant updated_at;

    bool operator==(const Address&) const = default;
};

// One saved address of a customer, with the linked address row.
struct CustomerServiceAddress {
    QString customer_id;
    Address address;
    QString label;
    bool is_default = false;
    bool active = true;

    bool operator==(const CustomerServiceAddress&) const = default;
};

} // namespace tolvane
