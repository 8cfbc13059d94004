#pragma once

#include "jobs/address.h"
#include "jobs/customer.h"
#include "jobs/job.h"
#include "storage/sqlite_connection.h"

#include <string_view>

namespace tolvane {

// The column names a customer is read under: plain, or with the "c_" prefix
// where a query returns it beside its job.
struct CustomerColumns {
    std::string_view customer_id, first_name, last_name, primary_phone, secondary_phone, email,
        billing_address_id, created_at, updated_at;
};

inline constexpr CustomerColumns customerColumns{
    "customer_id", "first_name",         "last_name",  "primary_phone", "secondary_phone",
    "email",       "billing_address_id", "created_at", "updated_at"};
inline constexpr CustomerColumns joinedCustomerColumns{
    "c_customer_id", "c_first_name",         "c_last_name",  "c_primary_phone", "c_secondary_phone",
    "c_email",       "c_billing_address_id", "c_created_at", "c_updated_at"};

// Row readers and writers, the one mapping between records and rows.
//
// Readers take the columns in the order the tables hold them. A null in a
// required column, a wrong type or a timestamp that does not parse throws,
// failing the whole read.
Customer customerFromRow(const SqlRow& row, const CustomerColumns& columns = customerColumns);
Address addressFromRow(const SqlRow& row);
Job jobFromRow(const SqlRow& row);

// The values of a record's save statement, in its column order: instants as
// UTC text, absent values as null, flags as 1 or 0.
SqlParams customerRowValues(const Customer& customer);
SqlParams addressRowValues(const Address& address);
SqlParams serviceAddressLinkValues(const CustomerServiceAddress& link);
SqlParams jobRowValues(const Job& job);

} // namespace tolvane
