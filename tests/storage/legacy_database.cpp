#include "legacy_database.h"
#include "storage/migration_steps.h"
#include "storage/schema_tables.h"

#include <string>

using namespace Qt::StringLiterals;

namespace tolvane::test {
namespace {

// Table forms as older versions left them; objects that never changed after
// their creation come from the current schema.
constexpr std::string_view firstCustomerColumns =
    "customer_id TEXT PRIMARY KEY NOT NULL, first_name TEXT NOT NULL, last_name TEXT NOT NULL, "
    "primary_phone TEXT NOT NULL DEFAULT '', secondary_phone TEXT NOT NULL DEFAULT '', "
    "email TEXT NOT NULL DEFAULT '', created_at TEXT NOT NULL, updated_at TEXT NOT NULL";

constexpr std::string_view jobKeyColumns =
    "job_id TEXT PRIMARY KEY NOT NULL, customer_id TEXT NOT NULL REFERENCES customer "
    "(customer_id), "
    "job_number TEXT NOT NULL COLLATE NOCASE UNIQUE, original_job_number TEXT NOT NULL DEFAULT '', "
    "entry_source TEXT NOT NULL DEFAULT 'Manual'";

constexpr std::string_view jobServiceToUpdatedColumns =
    "service_address_1 TEXT NOT NULL, service_address_2 TEXT NOT NULL DEFAULT '', "
    "service_address_3 TEXT NOT NULL DEFAULT '', service_city TEXT NOT NULL, service_state TEXT "
    "NOT NULL, "
    "service_postal_code TEXT NOT NULL, contract_source TEXT NOT NULL DEFAULT '', "
    "contract_id TEXT NOT NULL DEFAULT '', contract_authorization TEXT NOT NULL DEFAULT '', "
    "contract_limit_cents INTEGER, contract_deductible_cents INTEGER, "
    "contract_deductible_type TEXT NOT NULL DEFAULT '', contract_charge_type TEXT NOT NULL DEFAULT "
    "'', "
    "contract_notes TEXT NOT NULL DEFAULT '', appliance_type TEXT NOT NULL DEFAULT '', "
    "appliance_brand TEXT NOT NULL DEFAULT '', appliance_model TEXT NOT NULL DEFAULT '', "
    "appliance_serial_number TEXT NOT NULL DEFAULT '', reported_problem TEXT NOT NULL DEFAULT '', "
    "notes TEXT NOT NULL DEFAULT '', created_at TEXT NOT NULL, updated_at TEXT NOT NULL";

constexpr std::string_view jobBillingColumns =
    "billing_address_id TEXT REFERENCES address (address_id), billing_address_1 TEXT NOT NULL "
    "DEFAULT '', "
    "billing_address_2 TEXT NOT NULL DEFAULT '', billing_address_3 TEXT NOT NULL DEFAULT '', "
    "billing_city TEXT NOT NULL DEFAULT '', billing_state TEXT NOT NULL DEFAULT '', "
    "billing_postal_code TEXT NOT NULL DEFAULT ''";

constexpr std::string_view firstAppointmentColumns =
    "appointment_id TEXT PRIMARY KEY NOT NULL, job_id TEXT NOT NULL REFERENCES job (job_id), "
    "scheduled_date TEXT NOT NULL, period TEXT NOT NULL CHECK (period IN ('morning', "
    "'afternoon')), "
    "capacity_override INTEGER NOT NULL DEFAULT 0 CHECK (capacity_override IN (0, 1)), "
    "active INTEGER NOT NULL DEFAULT 1 CHECK (active IN (0, 1)), created_at TEXT NOT NULL, "
    "updated_at TEXT NOT NULL";

constexpr std::string_view firstJobEventColumns =
    "event_id TEXT PRIMARY KEY NOT NULL, job_id TEXT NOT NULL REFERENCES job (job_id), status TEXT "
    "NOT NULL, "
    "comment TEXT NOT NULL DEFAULT '', event_date TEXT, occurred_at TEXT NOT NULL, created_at TEXT "
    "NOT NULL, "
    "updated_at TEXT NOT NULL";

constexpr std::string_view firstBillingEntryColumns =
    "entry_id TEXT PRIMARY KEY NOT NULL, job_id TEXT NOT NULL REFERENCES job (job_id), entry_date "
    "TEXT NOT NULL, "
    "account TEXT NOT NULL CHECK (account IN ('customer', 'agency')), category TEXT NOT NULL, "
    "description TEXT NOT NULL DEFAULT '', amount_cents INTEGER NOT NULL, "
    "cost_cents INTEGER NOT NULL DEFAULT 0 CHECK (cost_cents >= 0), reference TEXT NOT NULL "
    "DEFAULT '', "
    "created_at TEXT NOT NULL, updated_at TEXT NOT NULL";

std::string table(std::string_view name, std::initializer_list<std::string_view> columnGroups) {
    std::string sql = "CREATE TABLE " + std::string(name) + " (";
    bool first = true;
    for (const std::string_view group : columnGroups) {
        if (group.empty())
            continue;
        if (!first)
            sql += ", ";
        sql += group;
        first = false;
    }
    return sql + ");";
}

std::string_view when(bool condition, std::string_view text) {
    return condition ? text : std::string_view();
}

void createCustomersAndJobs(SqliteConnection& connection, int version) {
    connection.executeOnce(
        table("customer",
              {firstCustomerColumns,
               when(version >= 4, "billing_address_id TEXT REFERENCES address (address_id)")}));
    connection.execute(schema::createCustomerNameIndex);
    connection.executeOnce(table(
        "job",
        {jobKeyColumns, when(version < 10, "current_status TEXT NOT NULL"),
         jobServiceToUpdatedColumns,
         when(version >= 4, "service_address_id TEXT REFERENCES address (address_id)"),
         when(version >= 5, jobBillingColumns),
         when(
             version >= 10,
             "current_status INTEGER NOT NULL DEFAULT 1 CHECK (current_status BETWEEN 1 AND 5)")}));
    connection.execute(schema::createJobCustomerIndex);
    connection.execute(schema::createJobContractIdIndex);
    if (version < 10)
        connection.execute("CREATE INDEX job_status ON job (current_status COLLATE NOCASE);");
    else
        connection.execute(schema::createJobStatusIndex);
    if (version >= 4)
        connection.execute(schema::createJobServiceAddressIndex);
    if (version >= 5)
        connection.execute(schema::createJobBillingAddressIndex);
}

void createHistory(SqliteConnection& connection, int version) {
    connection.executeOnce(
        table("job_event", {firstJobEventColumns,
                            when(version >= 11, "order_time_ms INTEGER, created_by_user_id TEXT, "
                                                "updated_by_user_id TEXT")}));
    if (version < 11) {
        connection.execute(
            "CREATE INDEX job_event_job_date ON job_event (job_id, occurred_at DESC);");
        return;
    }
    for (const std::string_view statement :
         {schema::createJobEventJobOrderIndex, schema::createJobEventAuditTable,
          schema::createJobEventAuditEventTimeIndex,
          std::string_view(schema::createJobEventRequireOrderingOnInsertTrigger),
          std::string_view(schema::createJobEventRequireOrderingOnUpdateTrigger),
          std::string_view(schema::createJobEventAuditAppendOnlyUpdateTrigger),
          std::string_view(schema::createJobEventAuditAppendOnlyDeleteTrigger)})
        connection.execute(statement);
}

void createSchema(SqliteConnection& connection, int version, const LegacyShape& shape) {
    connection.execute(schema::createApplicationMetadataTable);
    connection.execute(schema::createLocalRoleTable);
    for (const QStringView role : migration::localRoleNames)
        connection.execute("INSERT INTO local_role (role_name) VALUES (?);", {role.toString()});
    connection.execute(schema::createLocalUserTable);
    connection.execute(schema::createLocalUserLoginNameIndex);
    if (version >= 4) {
        connection.execute(schema::createAddressTable);
        connection.execute(schema::createCustomerServiceAddressTable);
        connection.execute(schema::createCustomerOneDefaultServiceAddressIndex);
    }
    createCustomersAndJobs(connection, version);
    if (version >= 7) {
        const bool withDisposition = version >= 8 && shape.appointmentHasDisposition;
        connection.executeOnce(table(
            "appointment", {firstAppointmentColumns,
                            when(withDisposition,
                                 "disposition TEXT NOT NULL DEFAULT 'scheduled' CHECK (disposition "
                                 "IN ('scheduled', 'rescheduled', 'closed', 'canceled'))")}));
        connection.execute(schema::createAppointmentDatePeriodIndex);
        connection.execute(schema::createAppointmentJobIndex);
    }
    if (version >= 8)
        createHistory(connection, version);
    if (version >= 9) {
        connection.executeOnce(table(
            "billing_entry", {firstBillingEntryColumns,
                              when(shape.hasBillingDocuments, "taxable INTEGER NOT NULL DEFAULT 0 "
                                                              "CHECK (taxable IN (0, 1))")}));
        connection.execute(schema::createBillingEntryJobDateIndex);
    }
    if (shape.hasBillingDocuments) {
        for (const std::string_view statement : schema::billingDocumentStatements())
            connection.execute(statement);
    }
}

} // namespace

LegacyDatabase::LegacyDatabase(int version, LegacyShape shape)
    : m_folders(std::in_place)
    , m_connection(std::make_unique<SqliteConnection>(m_folders->path(u"legacy.db"_s))) {
    create(version, shape);
}

LegacyDatabase::LegacyDatabase(int version, const QString& path, const std::string& keyStatement,
                               LegacyShape shape)
    : m_connection(std::make_unique<SqliteConnection>(path)) {
    run(keyStatement);
    create(version, shape);
}

void LegacyDatabase::create(int version, const LegacyShape& shape) {
    run("BEGIN;");
    createSchema(*m_connection, version, shape);
    run("COMMIT;");
    run("PRAGMA user_version = " + std::to_string(version) + ";");
    run("PRAGMA foreign_keys = ON;");
}

void LegacyDatabase::run(std::string_view script) {
    m_connection->executeOnce(std::string(script));
}

} // namespace tolvane::test
