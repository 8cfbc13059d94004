#include "jobs/customer_address_store.h"
#include "jobs/customer_job_sql.h"
#include "jobs/customer_search_query.h"
#include "jobs/job_messages.h"
#include "jobs/job_record_rows.h"
#include "platform/errors.h"
#include "storage/sql_dialect.h"

namespace tolvane {

using namespace Qt::StringLiterals;

std::vector<Customer> CustomerAddressStore::searchCustomers(const QString& query) {
    DatabaseConnection& connection = m_context.connection();
    const SearchStatement search = customerSearchQuery(query, sqlDialect(connection.engine()));
    return connection.queryAll(search.sql, search.params,
                               [](const SqlRow& row) { return customerFromRow(row); });
}

std::optional<Address> CustomerAddressStore::findBillingAddress(const QString& customerId) {
    return m_context.connection().queryOne(customer_job_sql::findBillingAddress, {customerId},
                                           addressFromRow);
}

std::vector<CustomerServiceAddress>
CustomerAddressStore::listServiceAddresses(const QString& customerId, bool activeOnly) {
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
        return connection.queryAll(spelledFor(connection.engine(),
                                              customer_job_sql::listActiveServiceAddresses,
                                              customer_job_sql::listActiveServiceAddressesOnServer),
                                   {customerId}, link);
    }
    return connection.queryAll(spelledFor(connection.engine(),
                                          customer_job_sql::listAllServiceAddresses,
                                          customer_job_sql::listAllServiceAddressesOnServer),
                               {customerId}, link);
}

void CustomerAddressStore::saveCustomer(const Customer& customer) {
    m_context.connection().execute(customer_job_sql::saveCustomer, customerRowValues(customer));
}

void CustomerAddressStore::saveAddress(const Address& address) {
    m_context.connection().execute(customer_job_sql::saveAddress, addressRowValues(address));
}

void CustomerAddressStore::saveServiceAddressLink(const CustomerServiceAddress& link) {
    m_context.connection().execute(customer_job_sql::saveServiceAddressLink,
                                   serviceAddressLinkValues(link));
}

void CustomerAddressStore::clearDefaultServiceAddress(const QString& customerId) {
    m_context.connection().execute(customer_job_sql::clearDefaultServiceAddress, {customerId});
}

void CustomerAddressStore::writeServiceAddressLink(const CustomerServiceAddress& link) {
    if (link.is_default)
        clearDefaultServiceAddress(link.customer_id);
    saveServiceAddressLink(link);
}

void CustomerAddressStore::linkServiceAddress(const CustomerServiceAddress& link) {
    m_context.inTransaction([&](DatabaseConnection&) { writeServiceAddressLink(link); });
}

void CustomerAddressStore::saveServiceAddress(const CustomerServiceAddress& saved,
                                              std::optional<Instant> updatedAtAsRead) {
    m_context.inTransaction([&](DatabaseConnection& connection) {
        if (updatedAtAsRead) {
            const std::optional<Instant> stored =
                connection.queryOne(customer_job_sql::addressUpdatedAt, {saved.address.address_id},
                                    [](const SqlRow& row) { return row.instant("updated_at"); });
            if (stored != *updatedAtAsRead)
                refuse(addressChangedElsewhereSentence);
        }
        saveAddress(saved.address);
        writeServiceAddressLink(saved);
    });
}

void CustomerAddressStore::setDefaultBillingAddress(const CustomerServiceAddress& saved,
                                                    Instant updatedAt) {
    m_context.inTransaction([&](DatabaseConnection& connection) {
        if (!saved.active) {
            CustomerServiceAddress reactivated = saved;
            reactivated.active = true;
            writeServiceAddressLink(reactivated);
        }
        connection.execute(customer_job_sql::setCustomerBillingAddress,
                           {saved.address.address_id, instantText(updatedAt), saved.customer_id});
        // An update of no row would report a change that never happened.
        if (connection.changes() == 0)
            throw InvalidArgument(u"customerId"_s, saved.customer_id);
    });
}

} // namespace tolvane
