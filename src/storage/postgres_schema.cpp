#include "storage/postgres_schema.h"
#include "platform/errors.h"
#include "storage/derived_schema.h"
#include "storage/migration_steps.h"
#include "storage/office_change_listener.h"
#include "storage/reading_indexes.h"
#include "storage/schema_migration.h"
#include "storage/schema_tables.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

// The schema on an office's PostgreSQL server. It starts at the current
// version, so it is created whole instead of through the file's steps: the
// same tables, columns in the same order, keys, checks and indexes, with
// integers as BIGINT and text as TEXT.
//
// Every text column is under COLLATE "C", whatever locale the server's
// database has: text then compares and sorts byte by byte, as the file's
// BINARY collation does, so both engines list rows in the same order; and
// lower(), ILIKE and upper() fold the ASCII letters only, as the file's NOCASE
// and LIKE do. What the file keeps case-insensitive is indexed here on
// lower(column), so a statement that compares case-insensitively on the
// server writes lower(column) = lower(? COLLATE "C") (the parameter would
// otherwise fold with the database's locale).
namespace tolvane {
namespace {

constexpr std::string_view createMetadataTable = R"sql(
CREATE TABLE application_metadata (
    metadata_key TEXT COLLATE "C" PRIMARY KEY NOT NULL,
    metadata_value TEXT COLLATE "C" NOT NULL
);)sql";

constexpr std::string_view createRoleTable = R"sql(
CREATE TABLE local_role (
    role_name TEXT COLLATE "C" PRIMARY KEY NOT NULL
);)sql";

constexpr std::string_view createUserTable = R"sql(
CREATE TABLE local_user (
    user_id TEXT COLLATE "C" PRIMARY KEY NOT NULL,
    login_name TEXT COLLATE "C" NOT NULL,
    display_name TEXT COLLATE "C" NOT NULL,
    role TEXT COLLATE "C" NOT NULL REFERENCES local_role (role_name),
    account_mode TEXT COLLATE "C" NOT NULL,
    enabled BIGINT NOT NULL CHECK (enabled IN (0, 1)),
    password_salt TEXT COLLATE "C" NOT NULL,
    password_hash TEXT COLLATE "C" NOT NULL,
    extension_granted BIGINT NOT NULL CHECK (extension_granted IN (0, 1)),
    permissions_json TEXT COLLATE "C" NOT NULL DEFAULT '[]',
    server_verified_at TEXT COLLATE "C",
    last_trusted_at TEXT COLLATE "C"
);)sql";

// The login name is unique regardless of case: the one index serves both the
// rule and the sign-in's lookup.
constexpr std::string_view createUserLoginNameIndex =
    "CREATE UNIQUE INDEX local_user_login_name ON local_user (lower(login_name));";

constexpr std::string_view createAddressTable = R"sql(
CREATE TABLE address (
    address_id TEXT COLLATE "C" PRIMARY KEY NOT NULL,
    address_line_1 TEXT COLLATE "C" NOT NULL,
    address_line_2 TEXT COLLATE "C" NOT NULL DEFAULT '',
    address_line_3 TEXT COLLATE "C" NOT NULL DEFAULT '',
    city TEXT COLLATE "C" NOT NULL,
    state TEXT COLLATE "C" NOT NULL,
    postal_code TEXT COLLATE "C" NOT NULL,
    created_at TEXT COLLATE "C" NOT NULL,
    updated_at TEXT COLLATE "C" NOT NULL
);)sql";

constexpr std::string_view createCustomerTable = R"sql(
CREATE TABLE customer (
    customer_id TEXT COLLATE "C" PRIMARY KEY NOT NULL,
    first_name TEXT COLLATE "C" NOT NULL,
    last_name TEXT COLLATE "C" NOT NULL,
    primary_phone TEXT COLLATE "C" NOT NULL DEFAULT '',
    secondary_phone TEXT COLLATE "C" NOT NULL DEFAULT '',
    email TEXT COLLATE "C" NOT NULL DEFAULT '',
    created_at TEXT COLLATE "C" NOT NULL,
    updated_at TEXT COLLATE "C" NOT NULL,
    billing_address_id TEXT COLLATE "C" REFERENCES address (address_id)
);)sql";

constexpr std::string_view createCustomerNameIndex =
    "CREATE INDEX customer_name ON customer (lower(last_name), lower(first_name));";

constexpr std::string_view createCustomerServiceAddressTable = R"sql(
CREATE TABLE customer_service_address (
    customer_id TEXT COLLATE "C" NOT NULL REFERENCES customer (customer_id),
    address_id TEXT COLLATE "C" NOT NULL REFERENCES address (address_id),
    label TEXT COLLATE "C" NOT NULL DEFAULT '',
    is_default BIGINT NOT NULL DEFAULT 0 CHECK (is_default IN (0, 1)),
    active BIGINT NOT NULL DEFAULT 1 CHECK (active IN (0, 1)),
    PRIMARY KEY (customer_id, address_id)
);)sql";

constexpr std::string_view createJobTable = R"sql(
CREATE TABLE job (
    job_id TEXT COLLATE "C" PRIMARY KEY NOT NULL,
    customer_id TEXT COLLATE "C" NOT NULL REFERENCES customer (customer_id),
    job_number TEXT COLLATE "C" NOT NULL,
    original_job_number TEXT COLLATE "C" NOT NULL DEFAULT '',
    entry_source TEXT COLLATE "C" NOT NULL DEFAULT 'Manual',
    service_address_1 TEXT COLLATE "C" NOT NULL,
    service_address_2 TEXT COLLATE "C" NOT NULL DEFAULT '',
    service_address_3 TEXT COLLATE "C" NOT NULL DEFAULT '',
    service_city TEXT COLLATE "C" NOT NULL,
    service_state TEXT COLLATE "C" NOT NULL,
    service_postal_code TEXT COLLATE "C" NOT NULL,
    contract_source TEXT COLLATE "C" NOT NULL DEFAULT '',
    contract_id TEXT COLLATE "C" NOT NULL DEFAULT '',
    contract_authorization TEXT COLLATE "C" NOT NULL DEFAULT '',
    contract_limit_cents BIGINT,
    contract_deductible_cents BIGINT,
    contract_deductible_type TEXT COLLATE "C" NOT NULL DEFAULT '',
    contract_charge_type TEXT COLLATE "C" NOT NULL DEFAULT '',
    contract_notes TEXT COLLATE "C" NOT NULL DEFAULT '',
    appliance_type TEXT COLLATE "C" NOT NULL DEFAULT '',
    appliance_brand TEXT COLLATE "C" NOT NULL DEFAULT '',
    appliance_model TEXT COLLATE "C" NOT NULL DEFAULT '',
    appliance_serial_number TEXT COLLATE "C" NOT NULL DEFAULT '',
    reported_problem TEXT COLLATE "C" NOT NULL DEFAULT '',
    notes TEXT COLLATE "C" NOT NULL DEFAULT '',
    created_at TEXT COLLATE "C" NOT NULL,
    updated_at TEXT COLLATE "C" NOT NULL,
    service_address_id TEXT COLLATE "C" REFERENCES address (address_id),
    billing_address_id TEXT COLLATE "C" REFERENCES address (address_id),
    billing_address_1 TEXT COLLATE "C" NOT NULL DEFAULT '',
    billing_address_2 TEXT COLLATE "C" NOT NULL DEFAULT '',
    billing_address_3 TEXT COLLATE "C" NOT NULL DEFAULT '',
    billing_city TEXT COLLATE "C" NOT NULL DEFAULT '',
    billing_state TEXT COLLATE "C" NOT NULL DEFAULT '',
    billing_postal_code TEXT COLLATE "C" NOT NULL DEFAULT '',
    current_status BIGINT NOT NULL DEFAULT 1 CHECK (current_status BETWEEN 1 AND 5)
);)sql";

constexpr std::string_view createJobNumberIndex =
    "CREATE UNIQUE INDEX job_job_number ON job (lower(job_number));";
constexpr std::string_view createJobContractIdIndex =
    "CREATE INDEX job_contract_id ON job (lower(contract_id));";
constexpr std::string_view createJobOriginalNumberIndex =
    "CREATE INDEX job_original_job_number ON job (lower(original_job_number));";

constexpr std::string_view createAppointmentTable = R"sql(
CREATE TABLE appointment (
    appointment_id TEXT COLLATE "C" PRIMARY KEY NOT NULL,
    job_id TEXT COLLATE "C" NOT NULL REFERENCES job (job_id),
    scheduled_date TEXT COLLATE "C" NOT NULL,
    period TEXT COLLATE "C" NOT NULL CHECK (period IN ('morning', 'afternoon')),
    capacity_override BIGINT NOT NULL DEFAULT 0 CHECK (capacity_override IN (0, 1)),
    active BIGINT NOT NULL DEFAULT 1 CHECK (active IN (0, 1)),
    created_at TEXT COLLATE "C" NOT NULL,
    updated_at TEXT COLLATE "C" NOT NULL,
    disposition TEXT COLLATE "C" NOT NULL DEFAULT 'scheduled'
        CHECK (disposition IN ('scheduled', 'rescheduled', 'closed', 'canceled'))
);)sql";

constexpr std::string_view createJobEventTable = R"sql(
CREATE TABLE job_event (
    event_id TEXT COLLATE "C" PRIMARY KEY NOT NULL,
    job_id TEXT COLLATE "C" NOT NULL REFERENCES job (job_id),
    status TEXT COLLATE "C" NOT NULL,
    comment TEXT COLLATE "C" NOT NULL DEFAULT '',
    event_date TEXT COLLATE "C",
    occurred_at TEXT COLLATE "C" NOT NULL,
    created_at TEXT COLLATE "C" NOT NULL,
    updated_at TEXT COLLATE "C" NOT NULL,
    order_time_ms BIGINT,
    created_by_user_id TEXT COLLATE "C",
    updated_by_user_id TEXT COLLATE "C"
);)sql";

constexpr std::string_view createJobEventAuditTable = R"sql(
CREATE TABLE job_event_audit (
    audit_id TEXT COLLATE "C" PRIMARY KEY NOT NULL,
    event_id TEXT COLLATE "C" NOT NULL,
    job_id TEXT COLLATE "C" NOT NULL,
    action TEXT COLLATE "C" NOT NULL CHECK (action IN ('created', 'updated', 'deleted', 'imported')),
    actor_user_id TEXT COLLATE "C" NOT NULL,
    action_time_ms BIGINT NOT NULL,
    before_json TEXT COLLATE "C" NOT NULL DEFAULT '',
    after_json TEXT COLLATE "C" NOT NULL DEFAULT '',
    origin_node_id TEXT COLLATE "C" NOT NULL
);)sql";

constexpr std::string_view createBillingEntryTable = R"sql(
CREATE TABLE billing_entry (
    entry_id TEXT COLLATE "C" PRIMARY KEY NOT NULL,
    job_id TEXT COLLATE "C" NOT NULL REFERENCES job (job_id),
    entry_date TEXT COLLATE "C" NOT NULL,
    account TEXT COLLATE "C" NOT NULL CHECK (account IN ('customer', 'agency')),
    category TEXT COLLATE "C" NOT NULL,
    description TEXT COLLATE "C" NOT NULL DEFAULT '',
    amount_cents BIGINT NOT NULL,
    cost_cents BIGINT NOT NULL DEFAULT 0 CHECK (cost_cents >= 0),
    reference TEXT COLLATE "C" NOT NULL DEFAULT '',
    created_at TEXT COLLATE "C" NOT NULL,
    updated_at TEXT COLLATE "C" NOT NULL,
    taxable BIGINT NOT NULL DEFAULT 0 CHECK (taxable IN (0, 1))
);)sql";

constexpr std::string_view createInvoiceTable = R"sql(
CREATE TABLE invoice (
    invoice_id TEXT COLLATE "C" PRIMARY KEY NOT NULL,
    job_id TEXT COLLATE "C" NOT NULL REFERENCES job (job_id),
    account TEXT COLLATE "C" NOT NULL CHECK (account IN ('customer', 'agency')),
    payer_key TEXT COLLATE "C" NOT NULL,
    state TEXT COLLATE "C" NOT NULL CHECK (state IN ('draft', 'issued')),
    invoice_number TEXT COLLATE "C" UNIQUE,
    invoice_tax_entry_id TEXT COLLATE "C" UNIQUE REFERENCES billing_entry (entry_id),
    issue_date TEXT COLLATE "C",
    tax_rate_basis_points BIGINT NOT NULL DEFAULT 0 CHECK (tax_rate_basis_points BETWEEN 0 AND 10000),
    subtotal_cents BIGINT NOT NULL,
    tax_cents BIGINT NOT NULL,
    total_cents BIGINT NOT NULL,
    recipient_name TEXT COLLATE "C" NOT NULL,
    recipient_address_1 TEXT COLLATE "C" NOT NULL DEFAULT '',
    recipient_address_2 TEXT COLLATE "C" NOT NULL DEFAULT '',
    recipient_city TEXT COLLATE "C" NOT NULL DEFAULT '',
    recipient_state TEXT COLLATE "C" NOT NULL DEFAULT '',
    recipient_postal_code TEXT COLLATE "C" NOT NULL DEFAULT '',
    created_by_user_id TEXT COLLATE "C" NOT NULL,
    issued_by_user_id TEXT COLLATE "C",
    created_at TEXT COLLATE "C" NOT NULL,
    updated_at TEXT COLLATE "C" NOT NULL,
    issued_at TEXT COLLATE "C",
    CHECK ((state = 'draft' AND invoice_number IS NULL AND invoice_tax_entry_id IS NULL
            AND issue_date IS NULL AND issued_by_user_id IS NULL AND issued_at IS NULL)
        OR (state = 'issued' AND invoice_number IS NOT NULL AND issue_date IS NOT NULL
            AND issued_by_user_id IS NOT NULL AND issued_at IS NOT NULL))
);)sql";

constexpr std::string_view createInvoiceLineTable = R"sql(
CREATE TABLE invoice_line (
    line_id TEXT COLLATE "C" PRIMARY KEY NOT NULL,
    invoice_id TEXT COLLATE "C" NOT NULL REFERENCES invoice (invoice_id) ON DELETE CASCADE,
    source_entry_id TEXT COLLATE "C" NOT NULL REFERENCES billing_entry (entry_id),
    position BIGINT NOT NULL,
    category TEXT COLLATE "C" NOT NULL,
    description TEXT COLLATE "C" NOT NULL DEFAULT '',
    amount_cents BIGINT NOT NULL,
    taxable BIGINT NOT NULL CHECK (taxable IN (0, 1)),
    tax_cents BIGINT NOT NULL,
    UNIQUE (invoice_id, position),
    UNIQUE (invoice_id, source_entry_id)
);)sql";

constexpr std::string_view createAccountPaymentTable = R"sql(
CREATE TABLE account_payment (
    payment_id TEXT COLLATE "C" PRIMARY KEY NOT NULL,
    payer_key TEXT COLLATE "C" NOT NULL,
    account TEXT COLLATE "C" NOT NULL CHECK (account IN ('customer', 'agency')),
    amount_cents BIGINT NOT NULL CHECK (amount_cents > 0),
    unapplied_cents BIGINT NOT NULL CHECK (unapplied_cents >= 0 AND unapplied_cents <= amount_cents),
    reference TEXT COLLATE "C" NOT NULL DEFAULT '',
    state TEXT COLLATE "C" NOT NULL CHECK (state IN ('posted', 'voided')),
    created_by_user_id TEXT COLLATE "C" NOT NULL,
    created_at TEXT COLLATE "C" NOT NULL,
    voided_by_user_id TEXT COLLATE "C",
    voided_at TEXT COLLATE "C",
    CHECK ((state = 'posted' AND voided_by_user_id IS NULL AND voided_at IS NULL)
        OR (state = 'voided' AND voided_by_user_id IS NOT NULL AND voided_at IS NOT NULL))
);)sql";

constexpr std::string_view createPaymentAllocationTable = R"sql(
CREATE TABLE payment_allocation (
    allocation_id TEXT COLLATE "C" PRIMARY KEY NOT NULL,
    payment_id TEXT COLLATE "C" NOT NULL REFERENCES account_payment (payment_id),
    invoice_id TEXT COLLATE "C" NOT NULL REFERENCES invoice (invoice_id),
    amount_cents BIGINT NOT NULL CHECK (amount_cents > 0),
    generated_entry_id TEXT COLLATE "C" NOT NULL UNIQUE REFERENCES billing_entry (entry_id),
    created_at TEXT COLLATE "C" NOT NULL
);)sql";

// The file keeps the order audit rows were written in as their rowid, which
// the report of a past day reads; here write_order keeps it.
constexpr std::string_view createAccountingAuditTable = R"sql(
CREATE TABLE accounting_audit (
    audit_id TEXT COLLATE "C" PRIMARY KEY NOT NULL,
    record_type TEXT COLLATE "C" NOT NULL CHECK (record_type IN ('billing_entry', 'invoice', 'payment')),
    record_id TEXT COLLATE "C" NOT NULL,
    job_id TEXT COLLATE "C",
    payer_key TEXT COLLATE "C" NOT NULL DEFAULT '',
    action TEXT COLLATE "C" NOT NULL,
    actor_user_id TEXT COLLATE "C" NOT NULL,
    action_time_ms BIGINT NOT NULL,
    before_json TEXT COLLATE "C" NOT NULL DEFAULT '',
    after_json TEXT COLLATE "C" NOT NULL DEFAULT '',
    origin_node_id TEXT COLLATE "C" NOT NULL,
    write_order BIGINT GENERATED ALWAYS AS IDENTITY
);)sql";

// The file numbers a job's search key itself (INTEGER PRIMARY KEY); here an
// identity column does.
constexpr std::string_view createJobSearchKeyTable = R"sql(
CREATE TABLE job_search_key (
    search_key BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    job_id TEXT COLLATE "C" NOT NULL UNIQUE
);)sql";

// The file's full-text table as a plain one: the search key (the file's
// rowid) and the same four columns.
constexpr std::string_view createJobSearchTextTable = R"sql(
CREATE TABLE job_search_text (
    search_key BIGINT PRIMARY KEY,
    job_id TEXT COLLATE "C" NOT NULL,
    job_text TEXT COLLATE "C" NOT NULL,
    service_text TEXT COLLATE "C" NOT NULL,
    billing_text TEXT COLLATE "C" NOT NULL
);)sql";

// Trigrams of the three texts, so that "text ILIKE '%word%'" finds its
// candidates through the index. pg_trgm folds case more widely than the
// columns' ASCII-only ILIKE, so the index finds a few rows too many and the
// comparison itself decides, as on the file.
constexpr std::string_view createTrigramExtension = "CREATE EXTENSION IF NOT EXISTS pg_trgm;";
constexpr std::string_view createJobSearchTrigramIndex =
    "CREATE INDEX job_search_text_trigrams ON job_search_text USING gin (job_text gin_trgm_ops, "
    "service_text gin_trgm_ops, billing_text gin_trgm_ops);";

constexpr std::string_view createOpenBalanceTable = R"sql(
CREATE TABLE invoice_open_balance (
    invoice_id TEXT COLLATE "C" PRIMARY KEY NOT NULL REFERENCES invoice (invoice_id),
    payer_key TEXT COLLATE "C" NOT NULL,
    account TEXT COLLATE "C" NOT NULL,
    issue_date TEXT COLLATE "C" NOT NULL,
    invoice_number TEXT COLLATE "C" NOT NULL,
    open_cents BIGINT NOT NULL
);)sql";

constexpr std::string_view createLedgerTotalTable = R"sql(
CREATE TABLE job_ledger_total (
    job_id TEXT COLLATE "C" PRIMARY KEY NOT NULL REFERENCES job (job_id),
    revenue_cents BIGINT NOT NULL,
    cost_cents BIGINT NOT NULL,
    balance_cents BIGINT NOT NULL
);)sql";

// The file keeps its version in the file header; here it is the one row of
// its own table.
constexpr std::string_view createSchemaVersionTable = R"sql(
CREATE TABLE schema_version (
    only_row BIGINT PRIMARY KEY DEFAULT 1 CHECK (only_row = 1),
    version BIGINT NOT NULL
);)sql";

// Business rules the file's triggers abort with RAISE(ABORT, message): one
// function raises the message each trigger names, under the engine's class
// of constraint failures, so both engines refuse with the same text.
constexpr std::string_view createRefuseFunction = R"sql(
CREATE FUNCTION refuse_row_change() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    RAISE EXCEPTION USING MESSAGE = TG_ARGV[0], ERRCODE = 'integrity_constraint_violation';
END;
$$;)sql";

// A trigger's condition here cannot read another table, so the lines' rule
// looks up its invoice in the function: a line may not join, change within
// or leave an issued invoice.
constexpr std::string_view createIssuedInvoiceLineFunction = R"sql(
CREATE FUNCTION issued_invoice_line_immutable() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF (TG_OP <> 'INSERT' AND (SELECT state FROM invoice WHERE invoice_id = OLD.invoice_id) = 'issued')
        OR (TG_OP <> 'DELETE' AND (SELECT state FROM invoice WHERE invoice_id = NEW.invoice_id) = 'issued') THEN
        RAISE EXCEPTION USING MESSAGE = TG_ARGV[0], ERRCODE = 'integrity_constraint_violation';
    END IF;
    IF TG_OP = 'DELETE' THEN
        RETURN OLD;
    END IF;
    RETURN NEW;
END;
$$;)sql";

std::string quoted(std::string_view message) {
    return "'" + std::string(message) + "'";
}

// A row trigger that refuses the change with the message when it fires.
std::string refusingTrigger(std::string_view name, std::string_view event,
                            std::string_view condition, std::string_view message) {
    std::string statement =
        "CREATE TRIGGER " + std::string(name) + " " + std::string(event) + " FOR EACH ROW";
    if (!condition.empty())
        statement += " WHEN (" + std::string(condition) + ")";
    return statement + " EXECUTE FUNCTION refuse_row_change(" + quoted(message) + ");";
}

std::vector<std::string> businessRuleTriggers() {
    const std::string lacksOrderingOrAuthorship =
        "NEW.order_time_ms IS NULL OR NEW.created_by_user_id IS NULL OR NEW.created_by_user_id = "
        "'' OR NEW.updated_by_user_id IS NULL OR NEW.updated_by_user_id = ''";
    std::vector<std::string> statements{
        refusingTrigger("job_event_require_ordering_on_insert", "BEFORE INSERT ON job_event",
                        lacksOrderingOrAuthorship, schema::jobEventOrderingRequiredMessage),
        refusingTrigger("job_event_require_ordering_on_update", "BEFORE UPDATE ON job_event",
                        lacksOrderingOrAuthorship, schema::jobEventOrderingRequiredMessage),
        refusingTrigger("job_event_audit_append_only_update", "BEFORE UPDATE ON job_event_audit",
                        "", schema::jobEventAuditAppendOnlyMessage),
        refusingTrigger("job_event_audit_append_only_delete", "BEFORE DELETE ON job_event_audit",
                        "", schema::jobEventAuditAppendOnlyMessage),
        refusingTrigger("issued_invoice_immutable_update", "BEFORE UPDATE ON invoice",
                        "OLD.state = 'issued'", schema::issuedInvoiceImmutableMessage),
        refusingTrigger("issued_invoice_immutable_delete", "BEFORE DELETE ON invoice",
                        "OLD.state = 'issued'", schema::issuedInvoiceImmutableMessage),
        refusingTrigger("accounting_audit_append_only_update", "BEFORE UPDATE ON accounting_audit",
                        "", schema::accountingAuditAppendOnlyMessage),
        refusingTrigger("accounting_audit_append_only_delete", "BEFORE DELETE ON accounting_audit",
                        "", schema::accountingAuditAppendOnlyMessage),
    };
    for (const auto& [name, event] :
         {std::pair{"issued_invoice_line_immutable_insert", "BEFORE INSERT ON invoice_line"},
          std::pair{"issued_invoice_line_immutable_update", "BEFORE UPDATE ON invoice_line"},
          std::pair{"issued_invoice_line_immutable_delete", "BEFORE DELETE ON invoice_line"}})
        statements.push_back("CREATE TRIGGER " + std::string(name) + " " + event +
                             " FOR EACH ROW EXECUTE FUNCTION issued_invoice_line_immutable(" +
                             quoted(schema::issuedInvoiceLinesImmutableMessage) + ");");
    return statements;
}

// A trigger that keeps derived rows, as a function of its own that runs the
// same statements as the file's trigger body.
void appendDerivedTrigger(std::vector<std::string>& statements,
                          const schema::DerivedTrigger& trigger) {
    statements.push_back("CREATE FUNCTION " + trigger.name +
                         "() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN " + trigger.body +
                         " RETURN NULL; END; $$;");
    std::string statement =
        "CREATE TRIGGER " + trigger.name + " " + trigger.event + " FOR EACH ROW";
    if (!trigger.condition.empty())
        statement += " WHEN (" + trigger.condition + ")";
    statements.push_back(statement + " EXECUTE FUNCTION " + trigger.name + "();");
}

// Desks listening on the office's channel learn which area another desk
// changed. The server delivers a notification at commit, once per channel and
// payload in a transaction, and none for a rollback, so one per statement is
// enough.
constexpr std::string_view createNotifyChangeFunction = R"sql(
CREATE FUNCTION notify_change() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    PERFORM pg_notify(TG_ARGV[0], TG_ARGV[1]);
    RETURN NULL;
END;
$$;)sql";

// The tables whose writes other desks' screens show, and the area of each.
constexpr std::array<std::pair<std::string_view, ChangeArea>, 10> notifyingTables{{
    {"address", ChangeArea::jobs},
    {"customer", ChangeArea::jobs},
    {"customer_service_address", ChangeArea::jobs},
    {"job", ChangeArea::jobs},
    {"appointment", ChangeArea::appointments},
    {"job_event", ChangeArea::history},
    {"billing_entry", ChangeArea::billing},
    {"invoice", ChangeArea::billing},
    {"account_payment", ChangeArea::billing},
    {"payment_allocation", ChangeArea::billing},
}};

constexpr std::string_view notifyFunctionPresent =
    "SELECT count(*) AS n FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace s ON s.oid = "
    "p.pronamespace WHERE s.nspname = current_schema() AND p.proname = 'notify_change';";

std::vector<std::string> changeNoticeStatements() {
    std::vector<std::string> statements{std::string(createNotifyChangeFunction)};
    for (const auto& [table, area] : notifyingTables)
        statements.push_back(
            "CREATE TRIGGER " + std::string(table) +
            "_notify_change AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON " + std::string(table) +
            " FOR EACH STATEMENT EXECUTE FUNCTION "
            "notify_change(" +
            quoted(officeChangeChannel) + ", " + quoted(changeAreaName(area)) + ");");
    return statements;
}

// Serialises the desks that open the same database for the first time, so
// one creates the schema and the others find it (a transaction-level
// advisory lock, released by the COMMIT or ROLLBACK).
constexpr std::string_view lockSchemaCreation = "SELECT pg_advisory_xact_lock(?) AS held;";

constexpr std::string_view schemaVersionTablePresent =
    "SELECT count(*) AS n FROM pg_catalog.pg_tables WHERE schemaname = current_schema() "
    "AND tablename = 'schema_version';";
constexpr std::string_view tablesPresent =
    "SELECT count(*) AS n FROM pg_catalog.pg_tables WHERE schemaname = current_schema();";

std::int64_t countOf(DatabaseConnection& connection, std::string_view sql) {
    return connection.queryOne(sql, {}, [](const SqlRow& row) { return row.integer("n"); })
        .value_or(0);
}

} // namespace

// The server's schema began at the current version, so a lower one (or none)
// was never written by this program.
bool postgresSchemaPresent(DatabaseConnection& connection) {
    if (countOf(connection, schemaVersionTablePresent) == 0) {
        if (countOf(connection, tablesPresent) != 0)
            refuse(foreignServerDatabaseSentence);
        return false;
    }
    const std::optional<std::int64_t> version =
        connection.queryOne("SELECT version FROM schema_version;", {},
                            [](const SqlRow& row) { return row.integer("version"); });
    if (version && *version > currentSchemaVersion)
        refuse(newerDatabaseSentence);
    if (!version || *version < currentSchemaVersion)
        refuse(foreignServerDatabaseSentence);
    return true;
}

namespace {

// The statements that create the current schema's objects, in order, each
// exactly one statement; the role and version rows are written beside them.
std::vector<std::string> postgresSchemaStatements() {
    std::vector<std::string> statements;
    for (const std::string_view statement : {
             createMetadataTable,
             createRoleTable,
             createUserTable,
             createUserLoginNameIndex,
             createAddressTable,
             createCustomerTable,
             createCustomerNameIndex,
             createCustomerServiceAddressTable,
             schema::createCustomerOneDefaultServiceAddressIndex,
             createJobTable,
             createJobNumberIndex,
             schema::createJobCustomerIndex,
             schema::createJobStatusIndex,
             createJobContractIdIndex,
             schema::createJobServiceAddressIndex,
             schema::createJobBillingAddressIndex,
             createJobOriginalNumberIndex,
             createAppointmentTable,
             schema::createAppointmentDatePeriodIndex,
             schema::createAppointmentJobIndex,
             createJobEventTable,
             schema::createJobEventJobOrderIndex,
             createJobEventAuditTable,
             schema::createJobEventAuditEventTimeIndex,
             createBillingEntryTable,
             schema::createBillingEntryJobDateIndex,
             createInvoiceTable,
             schema::createInvoiceJobStateIndex,
             schema::createInvoicePayerStateIndex,
             createInvoiceLineTable,
             schema::createInvoiceLineSourceIndex,
             createAccountPaymentTable,
             schema::createAccountPaymentPayerDateIndex,
             createPaymentAllocationTable,
             schema::createPaymentAllocationInvoiceIndex,
             createAccountingAuditTable,
             schema::createAccountingAuditRecordTimeIndex,
             createJobSearchKeyTable,
             createJobSearchTextTable,
             createTrigramExtension,
             createJobSearchTrigramIndex,
             createOpenBalanceTable,
             schema::createOpenBalancePayerIndex,
             schema::createOpenBalanceReceivableIndex,
             schema::createAllocationPaymentIndex,
             createLedgerTotalTable,
             createSchemaVersionTable,
             createRefuseFunction,
             createIssuedInvoiceLineFunction,
         })
        statements.emplace_back(statement);
    statements.emplace_back(schema::createJobCreatedIndex);
    for (const std::string_view index : schema::reportIndexes)
        statements.emplace_back(index);
    for (std::string& statement : businessRuleTriggers())
        statements.push_back(std::move(statement));
    for (const schema::DerivedTrigger& trigger : schema::jobSearchTriggers(postgresDialect))
        appendDerivedTrigger(statements, trigger);
    for (const schema::DerivedTrigger& trigger : schema::storedBalanceTriggers(postgresDialect))
        appendDerivedTrigger(statements, trigger);
    for (std::string& statement : changeNoticeStatements())
        statements.push_back(std::move(statement));
    return statements;
}

// Runs the body in a transaction holding the schema lock. Read committed, so
// that after waiting for the lock the body sees what another desk created
// meanwhile.
template <typename Body> void underSchemaLock(DatabaseConnection& connection, Body body) {
    connection.execute("BEGIN ISOLATION LEVEL READ COMMITTED;");
    try {
        connection.execute(lockSchemaCreation, {schemaCreationLockKey});
        body();
        connection.execute("COMMIT;");
    } catch (...) {
        // The statement's own failure is what the caller needs.
        if (connection.inTransaction()) {
            try {
                connection.execute("ROLLBACK;");
            } catch (...) {
            }
        }
        throw;
    }
}

} // namespace

void openPostgresSchema(DatabaseConnection& connection) {
    if (connection.engine() != DatabaseEngine::postgresql)
        throw InvalidArgument(u"connection"_s, u"not a PostgreSQL connection"_s);
    // The usual open reads the version and writes nothing. A database made
    // before the schema told the desks of its changes gets the notices once.
    if (postgresSchemaPresent(connection)) {
        if (countOf(connection, notifyFunctionPresent) != 0)
            return;
        underSchemaLock(connection, [&] {
            if (countOf(connection, notifyFunctionPresent) != 0)
                return;
            for (const std::string& statement : changeNoticeStatements())
                connection.execute(statement);
        });
        return;
    }
    underSchemaLock(connection, [&] {
        if (postgresSchemaPresent(connection))
            return;
        for (const std::string& statement : postgresSchemaStatements())
            connection.execute(statement);
        for (const QStringView roleName : migration::localRoleNames)
            connection.execute("INSERT INTO local_role (role_name) VALUES (?);",
                               {roleName.toString()});
        connection.execute("INSERT INTO schema_version (version) VALUES (?);",
                           {std::int64_t{currentSchemaVersion}});
    });
}

} // namespace tolvane
