#pragma once

#include "storage/instant.h"

#include <QString>

#include <optional>

namespace tolvane {

// One row of the customer table.
struct Customer {
    QString customer_id;
    QString first_name;
    QString last_name;
    QString primary_phone;
    QString secondary_phone;
    QString email;
    std::optional<QString> billing_address_id;
    Instant created_at;
    Instant updated_at;

    bool operator==(const Customer&) const = default;
};

} // namespace tolvane
