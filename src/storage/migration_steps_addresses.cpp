/*
 * Gives customers and jobs links to rows of the address table, working on data already in the
 * file. Step 4 copies each job's service address into a row of its own, step 5 puts a billing
 * address on each job, and step 6 lists each customer's billing address among the saved ones. The
 * steps must run in that order, since each later one reads columns or tables the earlier ones
 * made. Jobs keep their address text beside the link.
 */
#include "storage/migration_steps.h"
#include "storage/schema_tables.h"

// Steps that turn the address text kept on jobs into saved address rows.
namespace tolvane::migration {

// The added link columns carry no default: with foreign keys enforced, SQLite accepts a new
// REFERENCES column only when its default is NULL. Existing rows therefore start unlinked and are
// filled below.
void addSavedAddresses(SqliteConnection& connection) {
    connection.execute(schema::createAddressTable);
    connection.execute(schema::createCustomerServiceAddressTable);
    connection.execute(schema::createCustomerOneDefaultServiceAddressIndex);
    connection.execute(
        "ALTER TABLE customer ADD COLUMN billing_address_id TEXT REFERENCES address (address_id);");
    connection.execute(
        "ALTER TABLE job ADD COLUMN service_address_id TEXT REFERENCES address (address_id);");

    // Every job gets an address and a link of its own, even where several
    // jobs of a customer share the same address text.
    const QString idPrefix = migratedJobAddressIdPrefix.toString();
    // The id is computed from the job's, so the statements that follow find the row without a
    // lookup: job "J1" gets "migrated-job-address:J1". Because job_id is the primary key, no two
    // jobs yield the same id.
    connection.execute("INSERT INTO address (address_id, address_line_1, address_line_2, "
                       "address_line_3, city, state, "
                       "postal_code, created_at, updated_at) "
                       "SELECT ? || job_id, service_address_1, service_address_2, "
                       "service_address_3, service_city, "
                       "service_state, service_postal_code, created_at, updated_at FROM job;",
                       {idPrefix});
    // A customer with three jobs gets three active links, none of them marked as default.
    connection.execute(
        "INSERT INTO customer_service_address (customer_id, address_id, label, is_default, active) "
        "SELECT customer_id, ? || job_id, ?, 0, 1 FROM job;",
        {idPrefix, importedJobAddressLabel.toString()});
    // Must build the id exactly as the insert above did, or the job would point at an address that
    // does not exist.
    connection.execute("UPDATE job SET service_address_id = ? || job_id;", {idPrefix});
    connection.execute(schema::createJobServiceAddressIndex);
}

void addJobBillingAddress(SqliteConnection& connection) {
    connection.execute(
        "ALTER TABLE job ADD COLUMN billing_address_id TEXT REFERENCES address (address_id);");
    // SQLite adds a NOT NULL column to a table only with a non-null default, hence the empty text
    // until the updates below.
    connection.execute("ALTER TABLE job ADD COLUMN billing_address_1 TEXT NOT NULL DEFAULT '';");
    connection.execute("ALTER TABLE job ADD COLUMN billing_address_2 TEXT NOT NULL DEFAULT '';");
    connection.execute("ALTER TABLE job ADD COLUMN billing_address_3 TEXT NOT NULL DEFAULT '';");
    connection.execute("ALTER TABLE job ADD COLUMN billing_city TEXT NOT NULL DEFAULT '';");
    connection.execute("ALTER TABLE job ADD COLUMN billing_state TEXT NOT NULL DEFAULT '';");
    connection.execute("ALTER TABLE job ADD COLUMN billing_postal_code TEXT NOT NULL DEFAULT '';");

    // The service address stands in for the billing address, unless the
    // customer has a billing address of their own.
    connection.execute(
        "UPDATE job SET billing_address_id = service_address_id, billing_address_1 = "
        "service_address_1, "
        "billing_address_2 = service_address_2, billing_address_3 = service_address_3, "
        "billing_city = service_city, billing_state = service_state, "
        "billing_postal_code = service_postal_code;");
    // Overwrites the first update. The inner join drops customers whose billing_address_id is
    // null, so their jobs keep the service address. When step 4 ran just before, that column is
    // still null for every customer and this changes nothing.
    connection.execute(
        "UPDATE job SET billing_address_id = billing.address_id, billing_address_1 = "
        "billing.address_line_1, "
        "billing_address_2 = billing.address_line_2, billing_address_3 = billing.address_line_3, "
        "billing_city = billing.city, billing_state = billing.state, billing_postal_code = "
        "billing.postal_code "
        "FROM (SELECT customer.customer_id, address.* FROM customer "
        "JOIN address ON address.address_id = customer.billing_address_id) AS billing "
        "WHERE billing.customer_id = job.customer_id;");
    connection.execute(schema::createJobBillingAddressIndex);
}

void saveBillingAddresses(SqliteConnection& connection) {
    // A billing address that is already among the customer's saved addresses keeps its row, label
    // and default mark. The WHERE also keeps SQLite from reading ON CONFLICT as the ON of a join.
    connection.execute(
        "INSERT INTO customer_service_address (customer_id, address_id, label, is_default, active) "
        "SELECT customer_id, billing_address_id, ?, 0, 1 FROM customer WHERE billing_address_id IS "
        "NOT NULL "
        "ON CONFLICT (customer_id, address_id) DO NOTHING;",
        {billingAddressLabel.toString()});
    // Reaches the links the insert skipped: one that had been switched off becomes active again if
    // it is the customer's billing address.
    connection.execute(
        "UPDATE customer_service_address SET active = 1 WHERE EXISTS (SELECT 1 FROM customer "
        "WHERE customer.customer_id = customer_service_address.customer_id "
        "AND customer.billing_address_id = customer_service_address.address_id);");
}

} // namespace tolvane::migration
