/*
 * Converts customers, addresses, address links and jobs between their structs and database values.
 * Reading goes by column name, so a query may return its columns in another order or add more.
 * Writing goes by position: each SqlParams list must match the question marks of its upsert in
 * customer_job_sql.h. Most values are text, so two swapped neighbours would land in each other's
 * columns without a type error.
 */
#include "jobs/job_record_rows.h"
#include "storage/instant.h"

namespace tolvane {
// The caller passes the column names, so one reader serves both a plain customer row and a
// customer joined to its job, where names such as created_at and billing_address_id would
// otherwise clash.
Customer customerFromRow(const SqlRow& row, const CustomerColumns& columns) {
    // In the table's column order, the order in which the row holds them.
    Customer customer;
    customer.customer_id = row.text(columns.customer_id);
    customer.first_name = row.text(columns.first_name);
    customer.last_name = row.text(columns.last_name);
    customer.primary_phone = row.text(columns.primary_phone);
    customer.secondary_phone = row.text(columns.secondary_phone);
    customer.email = row.text(columns.email);
    customer.created_at = row.instant(columns.created_at);
    customer.updated_at = row.instant(columns.updated_at);
    // The one customer column read as optional: null means that no billing address is chosen.
    customer.billing_address_id = row.optionalText(columns.billing_address_id);
    return customer;
}

// The link columns that the service address lists return beside a.* are not read here. Braced
// initialisers run in the order written, so the columns are still taken from first to last.
Address addressFromRow(const SqlRow& row) {
    return Address{
        .address_id = row.text("address_id"),
        .address_line_1 = row.text("address_line_1"),
        .address_line_2 = row.text("address_line_2"),
        .address_line_3 = row.text("address_line_3"),
        .city = row.text("city"),
        .state = row.text("state"),
        .postal_code = row.text("postal_code"),
        .created_at = row.instant("created_at"),
        .updated_at = row.instant("updated_at"),
    };
}

// This order is not the one jobRowValues uses: here the billing fields and current_status come
// last. Neither list can be copied over the other, because that one is positional.
Job jobFromRow(const SqlRow& row) {
    // In the table's column order, the order in which the row holds them.
    Job job;
    job.job_id = row.text("job_id");
    job.customer_id = row.text("customer_id");
    job.job_number = row.text("job_number");
    job.original_job_number = row.text("original_job_number");
    job.entry_source = row.text("entry_source");
    job.service_address_1 = row.text("service_address_1");
    job.service_address_2 = row.text("service_address_2");
    job.service_address_3 = row.text("service_address_3");
    job.service_city = row.text("service_city");
    job.service_state = row.text("service_state");
    job.service_postal_code = row.text("service_postal_code");
    job.contract_source = row.text("contract_source");
    job.contract_id = row.text("contract_id");
    job.contract_authorization = row.text("contract_authorization");
    // A null amount stays empty, which keeps a job without a recorded limit apart from one whose
    // limit is 0 cents.
    job.contract_limit_cents = row.optionalInteger("contract_limit_cents");
    job.contract_deductible_cents = row.optionalInteger("contract_deductible_cents");
    job.contract_deductible_type = row.text("contract_deductible_type");
    job.contract_charge_type = row.text("contract_charge_type");
    job.contract_notes = row.text("contract_notes");
    job.appliance_type = row.text("appliance_type");
    job.appliance_brand = row.text("appliance_brand");
    job.appliance_model = row.text("appliance_model");
    job.appliance_serial_number = row.text("appliance_serial_number");
    job.reported_problem = row.text("reported_problem");
    job.notes = row.text("notes");
    job.created_at = row.instant("created_at");
    job.updated_at = row.instant("updated_at");
    job.service_address_id = row.text("service_address_id");
    job.billing_address_id = row.optionalText("billing_address_id");
    job.billing_address_1 = row.text("billing_address_1");
    job.billing_address_2 = row.text("billing_address_2");
    job.billing_address_3 = row.text("billing_address_3");
    job.billing_city = row.text("billing_city");
    job.billing_state = row.text("billing_state");
    job.billing_postal_code = row.text("billing_postal_code");
    // Read as a required integer, so the struct's initial status of 1 never stands in for a stored
    // value.
    job.current_status = static_cast<int>(row.integer("current_status"));
    return job;
}

// Matches saveCustomer, where billing_address_id comes last, after both instants, unlike its place
// in CustomerColumns. An absent billing address is bound as null.
SqlParams customerRowValues(const Customer& customer) {
    return {customer.customer_id,
            customer.first_name,
            customer.last_name,
            customer.primary_phone,
            customer.secondary_phone,
            customer.email,
            instantText(customer.created_at),
            instantText(customer.updated_at),
            optionalText(customer.billing_address_id)};
}

// Matches saveAddress. Both instants are passed even for a stored address, as the statement itself
// decides that created_at counts only on insert.
SqlParams addressRowValues(const Address& address) {
    return {address.address_id,
            address.address_line_1,
            address.address_line_2,
            address.address_line_3,
            address.city,
            address.state,
            address.postal_code,
            instantText(address.created_at),
            instantText(address.updated_at)};
}

// Only the id of the nested address goes into the link row. Saving a link alone therefore stores
// no edit to the address's lines; those need addressRowValues and saveAddress.
SqlParams serviceAddressLinkValues(const CustomerServiceAddress& link) {
    return {link.customer_id, link.address.address_id, link.label,
            std::int64_t{link.is_default ? 1 : 0}, std::int64_t{link.active ? 1 : 0}};
}

// Matches the 36 placeholders of saveJob one for one. billing_address_id sits between the service
// and billing address texts, while service_address_id comes at the very end, after updated_at. The
// optional id and the two optional amounts are bound as null when empty, so they read back as
// empty.
SqlParams jobRowValues(const Job& job) {
    return {job.job_id,
            job.customer_id,
            job.job_number,
            job.original_job_number,
            job.entry_source,
            std::int64_t{job.current_status},
            job.service_address_1,
            job.service_address_2,
            job.service_address_3,
            job.service_city,
            job.service_state,
            job.service_postal_code,
            optionalText(job.billing_address_id),
            job.billing_address_1,
            job.billing_address_2,
            job.billing_address_3,
            job.billing_city,
            job.billing_state,
            job.billing_postal_code,
            job.contract_source,
            job.contract_id,
            job.contract_authorization,
            optionalInteger(job.contract_limit_cents),
            optionalInteger(job.contract_deductible_cents),
            job.contract_deductible_type,
            job.contract_charge_type,
            job.contract_notes,
            job.appliance_type,
            job.appliance_brand,
            job.appliance_model,
            job.appliance_serial_number,
            job.reported_problem,
            job.notes,
            instantText(job.created_at),
            instantText(job.updated_at),
            job.service_address_id};
}

} // namespace tolvane
