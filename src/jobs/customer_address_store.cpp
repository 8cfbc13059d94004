#include "jobs/customer_address_store.h"
#include "jobs/job_record_rows.h"
#include "jobs/like_pattern.h"

namespace tolvane {
namespace {

std::int64_t flag(bool value) { return value ? 1 : 0; }

} // namespace

std::vector<Customer> CustomerAddressStore::searchCustomers(const QString& query) {
    const QString pattern = containsLikePattern(query.trimmed());
    return m_context.connection().queryAll(
        "SELECT * FROM customer WHERE first_name LIKE ? ESCAPE '\\' COLLATE NOCASE"
        " OR last_name LIKE ? ESCAPE '\\' COLLATE NOCASE"
        " OR primary_phone LIKE ? ESCAPE '\\' COLLATE NOCASE"
        " OR secondary_phone LIKE ? ESCAPE '\\' COLLATE NOCASE"
        " OR email LIKE ? ESCAPE '\\' COLLATE NOCASE"
        " ORDER BY last_name COLLATE NOCASE, first_name COLLATE NOCASE;",
        {pattern, pattern, pattern, pattern, pattern}, [](const SqlRow& row) { return customerFromRow(row); });
}

std::optional<Address> CustomerAddressStore::findBillingAddress(const QString& customerId) {
    return m_context.connection().queryOne(
        "SELECT a.* FROM customer c JOIN address a ON a.address_id = c.billing_address_id"
        " WHERE c.customer_id = ? LIMIT 1;",
        {customerId}, addressFromRow);
}

std::vector<CustomerServiceAddress> CustomerAddressStore::listServiceAddresses(const QString& customerId,
                                                                               bool activeOnly) {
    const auto link = [&customerId](const SqlRow& row) {
        return CustomerServiceAddress{
            .customer_id = customerId,
            .address = addressFromRow(row),
            .label = row.text("label"),
            .is_default = row.integer("is_default") == 1,
            .active = row.integer("active") == 1,
        };
    };
    auto& connection = m_context.connection();
    if (activeOnly) {
        return connection.queryAll(
            "SELECT a.*, csa.label, csa.is_default, csa.active FROM customer_service_address csa"
            " JOIN address a ON a.address_id = csa.address_id WHERE csa.customer_id = ? AND csa.active = 1"
            " ORDER BY csa.is_default DESC, csa.label COLLATE NOCASE, a.address_line_1 COLLATE NOCASE;",
            {customerId}, link);
    }
    return connection.queryAll(
        "SELECT a.*, csa.label, csa.is_default, csa.active FROM customer_service_address csa"
        " JOIN address a ON a.address_id = csa.address_id WHERE csa.customer_id = ?"
        " ORDER BY csa.is_default DESC, csa.label COLLATE NOCASE, a.address_line_1 COLLATE NOCASE;",
        {customerId}, link);
}

void CustomerAddressStore::saveCustomer(const Customer& customer) {
    m_context.connection().execute(
        "INSERT INTO customer (customer_id, first_name, last_name, primary_phone, secondary_phone, email,"
        " created_at, updated_at, billing_address_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"
        " ON CONFLICT(customer_id) DO UPDATE SET first_name = excluded.first_name,"
        " last_name = excluded.last_name, primary_phone = excluded.primary_phone,"
        " secondary_phone = excluded.secondary_phone, email = excluded.email,"
        " billing_address_id = excluded.billing_address_id, updated_at = excluded.updated_at;",
        {customer.customer_id, customer.first_name, customer.last_name, customer.primary_phone,
         customer.secondary_phone, customer.email, instantText(customer.created_at),
         instantText(customer.updated_at), optionalText(customer.billing_address_id)});
}

void CustomerAddressStore::saveAddress(const Address& address) {
    m_context.connection().execute(
        "INSERT INTO address (address_id, address_line_1, address_line_2, address_line_3, city, state,"
        " postal_code, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"
        " ON CONFLICT(address_id) DO UPDATE SET address_line_1 = excluded.address_line_1,"
        " address_line_2 = excluded.address_line_2, address_line_3 = excluded.address_line_3,"
        " city = excluded.city, state = excluded.state, postal_code = excluded.postal_code,"
        " updated_at = excluded.updated_at;",
        {address.address_id, address.address_line_1, address.address_line_2, address.address_line_3,
         address.city, address.state, address.postal_code, instantText(address.created_at),
         instantText(address.updated_at)});
}

void CustomerAddressStore::saveServiceAddressLink(const CustomerServiceAddress& link) {
    m_context.connection().execute(
        "INSERT INTO customer_service_address (customer_id, address_id, label, is_default, active)"
        " VALUES (?, ?, ?, ?, ?) ON CONFLICT(customer_id, address_id) DO UPDATE SET"
        " label = excluded.label, is_default = excluded.is_default, active = excluded.active;",
        {link.customer_id, link.address.address_id, link.label, flag(link.is_default), flag(link.active)});
}

void CustomerAddressStore::clearDefaultServiceAddress(const QString& customerId) {
    m_context.connection().execute("UPDATE customer_service_address SET is_default = 0 WHERE customer_id = ?;",
                                   {customerId});
}

void CustomerAddressStore::linkServiceAddress(const CustomerServiceAddress& link) {
    m_context.inTransaction([&](SqliteConnection&) {
        if (link.is_default) clearDefaultServiceAddress(link.customer_id);
        saveServiceAddressLink(link);
    });
}

} // namespace tolvane
