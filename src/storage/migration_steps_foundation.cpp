/*
 * Creates the tables the program's records live in, with their indexes, as steps 1, 2, 3, 7 and 9.
 * Tables that later steps alter are written out here in their early form, while the others come
 * from the shared schema statements. The early forms must stay as they are: later steps add, fill
 * and drop columns on the assumption that a file looks exactly like this. Apart from the role
 * names, no rows are written.
 */
#include "storage/migration_steps.h"
#include "storage/schema_tables.h"

// Steps that only create tables, several of them in the first form later steps
// extend.
namespace tolvane::migration {
namespace {

// Without billing_address_id, which step 4 adds.
constexpr std::string_view createFirstCustomerTable = R"sql(
CREATE TABLE customer (
    customer_id TEXT PRIMARY KEY NOT NULL,
    first_name TEXT NOT NULL,
    last_name TEXT NOT NULL,
    primary_phone TEXT NOT NULL DEFAULT '',
    secondary_phone TEXT NOT NULL DEFAULT '',
    email TEXT NOT NULL DEFAULT '',
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);)sql";

// The status is still its name here; steps 4 and 5 add the address columns
// and step 10 replaces the status by its number at the end of the row.
constexpr std::string_view createFirstJobTable = R"sql(
CREATE TABLE job (
    job_id TEXT PRIMARY KEY NOT NULL,
    customer_id TEXT NOT NULL REFERENCES customer (customer_id),
    job_number TEXT NOT NULL COLLATE NOCASE UNIQUE,
    original_job_number TEXT NOT NULL DEFAULT '',
    entry_source TEXT NOT NULL DEFAULT 'Manual',
    current_status TEXT NOT NULL,
    service_address_1 TEXT NOT NULL,
    service_address_2 TEXT NOT NULL DEFAULT '',
    service_address_3 TEXT NOT NULL DEFAULT '',
    service_city TEXT NOT NULL,
    service_state TEXT NOT NULL,
    service_postal_code TEXT NOT NULL,
    contract_source TEXT NOT NULL DEFAULT '',
    contract_id TEXT NOT NULL DEFAULT '',
    contract_authorization TEXT NOT NULL DEFAULT '',
    contract_limit_cents INTEGER,
    contract_deductible_cents INTEGER,
    contract_deductible_type TEXT NOT NULL DEFAULT '',
    contract_charge_type TEXT NOT NULL DEFAULT '',
    contract_notes TEXT NOT NULL DEFAULT '',
    appliance_type TEXT NOT NULL DEFAULT '',
    appliance_brand TEXT NOT NULL DEFAULT '',
    appliance_model TEXT NOT NULL DEFAULT '',
    appliance_serial_number TEXT NOT NULL DEFAULT '',
    reported_problem TEXT NOT NULL DEFAULT '',
    notes TEXT NOT NULL DEFAULT '',
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);)sql";

// Step 10 drops this index by its name before it drops the text column, because SQLite refuses to
// drop a column that an index uses. Renaming it here would make that step fail.
constexpr std::string_view createTextJobStatusIndex =
    "CREATE INDEX job_status ON job (current_status COLLATE NOCASE);";

// Without disposition, which step 8 adds.
constexpr std::string_view createFirstAppointmentTable = R"sql(
CREATE TABLE appointment (
    appointment_id TEXT PRIMARY KEY NOT NULL,
    job_id TEXT NOT NULL REFERENCES job (job_id),
    scheduled_date TEXT NOT NULL,
    period TEXT NOT NULL CHECK (period IN ('morning', 'afternoon')),
    capacity_override INTEGER NOT NULL DEFAULT 0 CHECK (capacity_override IN (0, 1)),
    active INTEGER NOT NULL DEFAULT 1 CHECK (active IN (0, 1)),
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);)sql";

// Without taxable, which step 13 adds.
constexpr std::string_view createFirstBillingEntryTable = R"sql(
CREATE TABLE billing_entry (
    entry_id TEXT PRIMARY KEY NOT NULL,
    job_id TEXT NOT NULL REFERENCES job (job_id),
    entry_date TEXT NOT NULL,
    account TEXT NOT NULL CHECK (account IN ('customer', 'agency')),
    category TEXT NOT NULL,
    description TEXT NOT NULL DEFAULT '',
    amount_cents INTEGER NOT NULL,
    cost_cents INTEGER NOT NULL DEFAULT 0 CHECK (cost_cents >= 0),
    reference TEXT NOT NULL DEFAULT '',
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);)sql";

} // namespace

void createApplicationMetadata(SqliteConnection& connection) {
    connection.execute(schema::createApplicationMetadataTable);
}

// Creates the roles and the user table. Only the role's name is given on insert, so any other
// column takes its default.
void createLocalAccounts(SqliteConnection& connection) {
    connection.execute(schema::createLocalRoleTable);
    // Rows go in by array order, customer first and developer last. Changing that order would make
    // new files differ from those already migrated, which do not run this step again.
    for (const QStringView roleName : localRoleNames)
        connection.execute("INSERT INTO local_role (role_name) VALUES (?);", {roleName.toString()});
    connection.execute(schema::createLocalUserTable);
    connection.execute(schema::createLocalUserLoginNameIndex);
}

// The customer table comes first because job rows refer to it. Both tables are the early forms
// above, so the columns for saved addresses are absent until steps 4 and 5 alter them.
void createCustomersAndJobs(SqliteConnection& connection) {
    connection.execute(createFirstCustomerTable);
    connection.execute(schema::createCustomerNameIndex);
    connection.execute(createFirstJobTable);
    connection.execute(schema::createJobCustomerIndex);
    // The text form of the index, since the status is a name at this point;
    // schema::createJobStatusIndex is for the number and is run by step 10.
    connection.execute(createTextJobStatusIndex);
    connection.execute(schema::createJobContractIdIndex);
}

// Step 8 adds disposition without looking whether it exists, so a table created here with that
// column would stop step 8 with a duplicate column error. Step 8 also reads these rows to write
// the first history entries, so this step has to come before it.
void createAppointments(SqliteConnection& connection) {
    connection.execute(createFirstAppointmentTable);
    connection.execute(schema::createAppointmentDatePeriodIndex);
    connection.execute(schema::createAppointmentJobIndex);
}

// Step 13 looks for taxable before adding it, so unlike disposition in step 8, that column may
// already be present by then. In the table, amount_cents may be negative, while a cost_cents below
// zero is refused by its check.
void createBillingLedger(SqliteConnection& connection) {
    connection.execute(createFirstBillingEntryTable);
    // Needs the table from the line above; the index serves reading a job's entries by date.
    connection.execute(schema::createBillingEntryJobDateIndex);
}

} // namespace tolvane::migration
