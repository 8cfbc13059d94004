/*
 * Holds the SQL text, in SQLite's dialect, for tables, indexes, added columns and triggers;
 * nothing here runs a statement. Fixed statements are string views over literals, while the
 * triggers that refuse a write are strings joined at program start by one helper from a trigger
 * head and a message. The rules on the data sit in the statements themselves: checks tie columns
 * together, partial and unique indexes limit duplicates, and aborting triggers freeze issued
 * invoices and audit rows. The billing document statements are also handed out as one list in an
 * order that can be run from front to back.
 */
#include "storage/schema_tables.h"

namespace tolvane::schema {
namespace {

// A trigger whose body only aborts the statement with the given message.
std::string abortingTrigger(std::string_view head, std::string_view message) {
    // The message goes between single quotes as it is, so it must hold no single quote itself, or
    // the literal would end early. ABORT undoes the changes of the failing statement but leaves an
    // open transaction open, so the caller still decides whether to roll back.
    return std::string(head) + " BEGIN SELECT RAISE(ABORT, '" + std::string(message) + "'); END;";
}

} // namespace

// NOT NULL is written out beside PRIMARY KEY, here and in the other tables, because SQLite
// otherwise accepts NULL in a primary key that is not an INTEGER one.
const std::string_view createApplicationMetadataTable = R"sql(
CREATE TABLE application_metadata (
    metadata_key TEXT PRIMARY KEY NOT NULL,
    metadata_value TEXT NOT NULL
);)sql";

const std::string_view createLocalRoleTable = R"sql(
CREATE TABLE local_role (
    role_name TEXT PRIMARY KEY NOT NULL
);)sql";

// NOCASE on login_name makes the UNIQUE rule ignore ASCII case: with "Anna" stored, "anna" is
// refused as a duplicate. The two time columns may stay NULL, and permissions_json starts as an
// empty JSON array.
const std::string_view createLocalUserTable = R"sql(
CREATE TABLE local_user (
    user_id TEXT PRIMARY KEY NOT NULL,
    login_name TEXT NOT NULL COLLATE NOCASE UNIQUE,
    display_name TEXT NOT NULL,
    role TEXT NOT NULL REFERENCES local_role (role_name),
    account_mode TEXT NOT NULL,
    enabled INTEGER NOT NULL CHECK (enabled IN (0, 1)),
    password_salt TEXT NOT NULL,
    password_hash TEXT NOT NULL,
    extension_granted INTEGER NOT NULL CHECK (extension_granted IN (0, 1)),
    permissions_json TEXT NOT NULL DEFAULT '[]',
    server_verified_at TEXT,
    last_trusted_at TEXT
);)sql";

const std::string_view createLocalUserLoginNameIndex =
    "CREATE INDEX local_user_login_name ON local_user (login_name COLLATE NOCASE);";

// Serves searches and sorting by last name, then first name, that also compare with NOCASE; a
// comparison under another collation cannot use it.
const std::string_view createCustomerNameIndex =
    "CREATE INDEX customer_name ON customer (last_name COLLATE NOCASE, first_name COLLATE NOCASE);";

const std::string_view createAddressTable = R"sql(
CREATE TABLE address (
    address_id TEXT PRIMARY KEY NOT NULL,
    address_line_1 TEXT NOT NULL,
    address_line_2 TEXT NOT NULL DEFAULT '',
    address_line_3 TEXT NOT NULL DEFAULT '',
    city TEXT NOT NULL,
    state TEXT NOT NULL,
    postal_code TEXT NOT NULL,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);)sql";

// The pair is the key, so an address is linked to a customer at most once, though several
// customers may share it. Clearing active retires a link without deleting its row.
const std::string_view createCustomerServiceAddressTable = R"sql(
CREATE TABLE customer_service_address (
    customer_id TEXT NOT NULL REFERENCES customer (customer_id),
    address_id TEXT NOT NULL REFERENCES address (address_id),
    label TEXT NOT NULL DEFAULT '',
    is_default INTEGER NOT NULL DEFAULT 0 CHECK (is_default IN (0, 1)),
    active INTEGER NOT NULL DEFAULT 1 CHECK (active IN (0, 1)),
    PRIMARY KEY (customer_id, address_id)
);)sql";

// Only rows with is_default = 1 enter the index, so a customer may have any number of other
// addresses and at most one default, or none. When the default moves, clear the old row before
// setting the new one, since SQLite checks uniqueness as each row is written. An inactive row
// still marked as default counts too.
const std::string_view createCustomerOneDefaultServiceAddressIndex =
    "CREATE UNIQUE INDEX customer_one_default_service_address ON customer_service_address "
    "(customer_id) "
    "WHERE is_default = 1;";

const std::string_view createJobCustomerIndex = "CREATE INDEX job_customer ON job (customer_id);";
const std::string_view createJobStatusIndex = "CREATE INDEX job_status ON job (current_status);";
// NOCASE lets a lookup that ignores ASCII case use the index.
const std::string_view createJobContractIdIndex =
    "CREATE INDEX job_contract_id ON job (contract_id COLLATE NOCASE);";
const std::string_view createJobServiceAddressIndex =
    "CREATE INDEX job_service_address ON job (service_address_id);";
const std::string_view createJobBillingAddressIndex =
    "CREATE INDEX job_billing_address ON job (billing_address_id);";

// SQLite adds a NOT NULL column to a table only with a default that is not NULL; appointments
// already stored then read as 'scheduled'.
const std::string_view addAppointmentDispositionColumn =
    "ALTER TABLE appointment ADD COLUMN disposition TEXT NOT NULL DEFAULT 'scheduled' "
    "CHECK (disposition IN ('scheduled', 'rescheduled', 'closed', 'canceled'));";
// The date leads, so a day or a range of days is one stretch of the index; period and active
// narrow it within a single day.
const std::string_view createAppointmentDatePeriodIndex =
    "CREATE INDEX appointment_date_period ON appointment (scheduled_date, period, active);";
const std::string_view createAppointmentJobIndex =
    "CREATE INDEX appointment_job ON appointment (job_id);";

// Gives a job's events newest first. event_id settles events with the same millisecond, so their
// order stays the same from one read to the next.
const std::string_view createJobEventJobOrderIndex =
    "CREATE INDEX job_event_job_order ON job_event (job_id, order_time_ms DESC, event_id DESC);";

// event_id and job_id carry no REFERENCES on purpose of the table's rules: a 'deleted' entry can
// outlast the event it describes. The JSON columns default to an empty string, not NULL, when one
// side has nothing to record.
const std::string_view createJobEventAuditTable = R"sql(
CREATE TABLE job_event_audit (
    audit_id TEXT PRIMARY KEY NOT NULL,
    event_id TEXT NOT NULL,
    job_id TEXT NOT NULL,
    action TEXT NOT NULL CHECK (action IN ('created', 'updated', 'deleted', 'imported')),
    actor_user_id TEXT NOT NULL,
    action_time_ms INTEGER NOT NULL,
    before_json TEXT NOT NULL DEFAULT '',
    after_json TEXT NOT NULL DEFAULT '',
    origin_node_id TEXT NOT NULL
);)sql";

// Reads one event's audit trail oldest first, with audit_id deciding between equal times.
const std::string_view createJobEventAuditEventTimeIndex =
    "CREATE INDEX job_event_audit_event_time ON job_event_audit (event_id, action_time_ms, "
    "audit_id);";

namespace {
// Both triggers below share this condition. It refuses a NULL order time and a NULL or empty
// author or editor, while an order time of 0 passes.
constexpr std::string_view jobEventLacksOrderingOrAuthorship =
    "WHEN NEW.order_time_ms IS NULL OR NEW.created_by_user_id IS NULL OR NEW.created_by_user_id = "
    "'' "
    "OR NEW.updated_by_user_id IS NULL OR NEW.updated_by_user_id = ''";
}

const std::string createJobEventRequireOrderingOnInsertTrigger = abortingTrigger(
    "CREATE TRIGGER job_event_require_ordering_on_insert BEFORE INSERT ON job_event " +
        std::string(jobEventLacksOrderingOrAuthorship),
    jobEventOrderingRequiredMessage);
// NEW holds the whole row after the update, including columns the statement does not set. A stored
// row that lacks an order time or author therefore refuses even an unrelated change until the same
// update fills them in.
const std::string createJobEventRequireOrderingOnUpdateTrigger = abortingTrigger(
    "CREATE TRIGGER job_event_require_ordering_on_update BEFORE UPDATE ON job_event " +
        std::string(jobEventLacksOrderingOrAuthorship),
    jobEventOrderingRequiredMessage);
// With no WHEN clause this fires for each row an UPDATE touches; with the delete trigger below it
// leaves inserting as the way to change the audit.
const std::string createJobEventAuditAppendOnlyUpdateTrigger = abortingTrigger(
    "CREATE TRIGGER job_event_audit_append_only_update BEFORE UPDATE ON job_event_audit",
    jobEventAuditAppendOnlyMessage);
const std::string createJobEventAuditAppendOnlyDeleteTrigger = abortingTrigger(
    "CREATE TRIGGER job_event_audit_append_only_delete BEFORE DELETE ON job_event_audit",
    jobEventAuditAppendOnlyMessage);

const std::string_view createBillingEntryJobDateIndex =
    "CREATE INDEX billing_entry_job_date ON billing_entry (job_id, entry_date DESC, created_at "
    "DESC);";
// Entries stored before the column existed read as 0, not taxable.
const std::string_view addBillingEntryTaxableColumn =
    "ALTER TABLE billing_entry ADD COLUMN taxable INTEGER NOT NULL DEFAULT 0 CHECK (taxable IN (0, "
    "1));";

// The last CHECK allows two shapes of row: a draft with no number, tax entry, issue date or
// issuer, and an issued invoice with all of these except the tax entry, which stays optional.
// Issuing must therefore set state and those columns in one UPDATE. UNIQUE lets many drafts share
// a NULL number. The rate is in basis points, so 825 means 8.25 percent and 10000 is the upper
// limit of 100 percent.
const std::string_view createInvoiceTable = R"sql(
CREATE TABLE IF NOT EXISTS invoice (
    invoice_id TEXT PRIMARY KEY NOT NULL,
    job_id TEXT NOT NULL REFERENCES job (job_id),
    account TEXT NOT NULL CHECK (account IN ('customer', 'agency')),
    payer_key TEXT NOT NULL,
    state TEXT NOT NULL CHECK (state IN ('draft', 'issued')),
    invoice_number TEXT UNIQUE,
    invoice_tax_entry_id TEXT UNIQUE REFERENCES billing_entry (entry_id),
    issue_date TEXT,
    tax_rate_basis_points INTEGER NOT NULL DEFAULT 0 CHECK (tax_rate_basis_points BETWEEN 0 AND 10000),
    subtotal_cents INTEGER NOT NULL,
    tax_cents INTEGER NOT NULL,
    total_cents INTEGER NOT NULL,
    recipient_name TEXT NOT NULL,
    recipient_address_1 TEXT NOT NULL DEFAULT '',
    recipient_address_2 TEXT NOT NULL DEFAULT '',
    recipient_city TEXT NOT NULL DEFAULT '',
    recipient_state TEXT NOT NULL DEFAULT '',
    recipient_postal_code TEXT NOT NULL DEFAULT '',
    created_by_user_id TEXT NOT NULL,
    issued_by_user_id TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    issued_at TEXT,
    CHECK ((state = 'draft' AND invoice_number IS NULL AND invoice_tax_entry_id IS NULL
            AND issue_date IS NULL AND issued_by_user_id IS NULL AND issued_at IS NULL)
        OR (state = 'issued' AND invoice_number IS NOT NULL AND issue_date IS NOT NULL
            AND issued_by_user_id IS NOT NULL AND issued_at IS NOT NULL))
);)sql";

const std::string_view createInvoiceJobStateIndex =
    "CREATE INDEX IF NOT EXISTS invoice_job_state ON invoice (job_id, state, created_at DESC);";
const std::string_view createInvoicePayerStateIndex =
    "CREATE INDEX IF NOT EXISTS invoice_payer_state ON invoice (payer_key, account, state, "
    "issue_date);";

// A billing entry appears at most once within an invoice, and so does a position, but the same
// entry may stand on different invoices. Deleting a draft takes its lines along through the
// cascade.
const std::string_view createInvoiceLineTable = R"sql(
CREATE TABLE IF NOT EXISTS invoice_line (
    line_id TEXT PRIMARY KEY NOT NULL,
    invoice_id TEXT NOT NULL REFERENCES invoice (invoice_id) ON DELETE CASCADE,
    source_entry_id TEXT NOT NULL REFERENCES billing_entry (entry_id),
    position INTEGER NOT NULL,
    category TEXT NOT NULL,
    description TEXT NOT NULL DEFAULT '',
    amount_cents INTEGER NOT NULL,
    taxable INTEGER NOT NULL CHECK (taxable IN (0, 1)),
    tax_cents INTEGER NOT NULL,
    UNIQUE (invoice_id, position),
    UNIQUE (invoice_id, source_entry_id)
);)sql";

// The unique pair on invoice_line starts with invoice_id, so finding the lines of a given billing
// entry needs this index of its own.
const std::string_view createInvoiceLineSourceIndex =
    "CREATE INDEX IF NOT EXISTS invoice_line_source ON invoice_line (source_entry_id);";

// The test looks at OLD.state, so the update that turns a draft into an issued invoice still
// passes; the next update of that row is aborted.
const std::string createIssuedInvoiceImmutableUpdateTrigger = abortingTrigger(
    "CREATE TRIGGER IF NOT EXISTS issued_invoice_immutable_update BEFORE UPDATE ON invoice "
    "WHEN OLD.state = 'issued'",
    issuedInvoiceImmutableMessage);
const std::string createIssuedInvoiceImmutableDeleteTrigger = abortingTrigger(
    "CREATE TRIGGER IF NOT EXISTS issued_invoice_immutable_delete BEFORE DELETE ON invoice "
    "WHEN OLD.state = 'issued'",
    issuedInvoiceImmutableMessage);
// All lines must be in place before the invoice is issued, since none can be added afterwards.
const std::string createIssuedInvoiceLineImmutableInsertTrigger =
    abortingTrigger("CREATE TRIGGER IF NOT EXISTS issued_invoice_line_immutable_insert BEFORE "
                    "INSERT ON invoice_line "
                    "WHEN (SELECT state FROM invoice WHERE invoice_id = NEW.invoice_id) = 'issued'",
                    issuedInvoiceLinesImmutableMessage);
const std::string createIssuedInvoiceLineImmutableUpdateTrigger =
    abortingTrigger("CREATE TRIGGER IF NOT EXISTS issued_invoice_line_immutable_update BEFORE "
                    "UPDATE ON invoice_line "
                    "WHEN (SELECT state FROM invoice WHERE invoice_id = OLD.invoice_id) = 'issued' "
                    // Moving a line into an issued invoice would change that invoice too.
                    "OR (SELECT state FROM invoice WHERE invoice_id = NEW.invoice_id) = 'issued'",
                    issuedInvoiceLinesImmutableMessage);
// For a draft, the cascade from its invoice gets through, because the subquery does not yield
// 'issued'.
const std::string createIssuedInvoiceLineImmutableDeleteTrigger =
    abortingTrigger("CREATE TRIGGER IF NOT EXISTS issued_invoice_line_immutable_delete BEFORE "
                    "DELETE ON invoice_line "
                    "WHEN (SELECT state FROM invoice WHERE invoice_id = OLD.invoice_id) = 'issued'",
                    issuedInvoiceLinesImmutableMessage);

// The unapplied part stays between 0 and the payment: for 10000 cents, 0 and 10000 are accepted,
// -1 and 10001 refused. These checks do not compare it with the payment's allocations. Voiding
// keeps the row and must set state, user and time together.
const std::string_view createAccountPaymentTable = R"sql(
CREATE TABLE IF NOT EXISTS account_payment (
    payment_id TEXT PRIMARY KEY NOT NULL,
    payer_key TEXT NOT NULL,
    account TEXT NOT NULL CHECK (account IN ('customer', 'agency')),
    amount_cents INTEGER NOT NULL CHECK (amount_cents > 0),
    unapplied_cents INTEGER NOT NULL CHECK (unapplied_cents >= 0 AND unapplied_cents <= amount_cents),
    reference TEXT NOT NULL DEFAULT '',
    state TEXT NOT NULL CHECK (state IN ('posted', 'voided')),
    created_by_user_id TEXT NOT NULL,
    created_at TEXT NOT NULL,
    voided_by_user_id TEXT,
    voided_at TEXT,
    CHECK ((state = 'posted' AND voided_by_user_id IS NULL AND voided_at IS NULL)
        OR (state = 'voided' AND voided_by_user_id IS NOT NULL AND voided_at IS NOT NULL))
);)sql";

const std::string_view createAccountPaymentPayerDateIndex =
    "CREATE INDEX IF NOT EXISTS account_payment_payer_date ON account_payment "
    "(payer_key, account, created_at DESC);";

// Each allocation names its own billing entry, which has to exist first, and UNIQUE stops two
// allocations from sharing one. A payment may be split over several invoices, and an invoice may
// draw on several payments.
const std::string_view createPaymentAllocationTable = R"sql(
CREATE TABLE IF NOT EXISTS payment_allocation (
    allocation_id TEXT PRIMARY KEY NOT NULL,
    payment_id TEXT NOT NULL REFERENCES account_payment (payment_id),
    invoice_id TEXT NOT NULL REFERENCES invoice (invoice_id),
    amount_cents INTEGER NOT NULL CHECK (amount_cents > 0),
    generated_entry_id TEXT NOT NULL UNIQUE REFERENCES billing_entry (entry_id),
    created_at TEXT NOT NULL
);)sql";

const std::string_view createPaymentAllocationInvoiceIndex =
    "CREATE INDEX IF NOT EXISTS payment_allocation_invoice ON payment_allocation (invoice_id, "
    "payment_id);";

// record_id points into a different table depending on record_type, so it has no REFERENCES.
// job_id may be NULL, as a payment row itself names no job.
const std::string_view createAccountingAuditTable = R"sql(
CREATE TABLE IF NOT EXISTS accounting_audit (
    audit_id TEXT PRIMARY KEY NOT NULL,
    record_type TEXT NOT NULL CHECK (record_type IN ('billing_entry', 'invoice', 'payment')),
    record_id TEXT NOT NULL,
    job_id TEXT,
    payer_key TEXT NOT NULL DEFAULT '',
    action TEXT NOT NULL,
    actor_user_id TEXT NOT NULL,
    action_time_ms INTEGER NOT NULL,
    before_json TEXT NOT NULL DEFAULT '',
    after_json TEXT NOT NULL DEFAULT '',
    origin_node_id TEXT NOT NULL
);)sql";

const std::string_view createAccountingAuditRecordTimeIndex =
    "CREATE INDEX IF NOT EXISTS accounting_audit_record_time ON accounting_audit "
    "(record_type, record_id, action_time_ms, audit_id);";

// As with the job event audit, no WHEN clause means no stored row can be updated.
const std::string createAccountingAuditAppendOnlyUpdateTrigger =
    abortingTrigger("CREATE TRIGGER IF NOT EXISTS accounting_audit_append_only_update BEFORE "
                    "UPDATE ON accounting_audit",
                    accountingAuditAppendOnlyMessage);
const std::string createAccountingAuditAppendOnlyDeleteTrigger =
    abortingTrigger("CREATE TRIGGER IF NOT EXISTS accounting_audit_append_only_delete BEFORE "
                    "DELETE ON accounting_audit",
                    accountingAuditAppendOnlyMessage);

// Each table comes before the indexes and triggers on it, which SQLite could not create otherwise.
// Every statement says IF NOT EXISTS, so running the list again skips what is there, but it also
// leaves an existing table's columns as they are.
std::vector<std::string_view> billingDocumentStatements() {
    // The returned views point at this namespace's constants, so they stay valid after the vector
    // is gone. The trigger strings are built during program start, so do not call this from
    // another static initializer.
    return {createInvoiceTable,
            createInvoiceJobStateIndex,
            createInvoicePayerStateIndex,
            createInvoiceLineTable,
            createInvoiceLineSourceIndex,
            createIssuedInvoiceImmutableUpdateTrigger,
            createIssuedInvoiceImmutableDeleteTrigger,
            createIssuedInvoiceLineImmutableInsertTrigger,
            createIssuedInvoiceLineImmutableUpdateTrigger,
            createIssuedInvoiceLineImmutableDeleteTrigger,
            createAccountPaymentTable,
            createAccountPaymentPayerDateIndex,
            createPaymentAllocationTable,
            createPaymentAllocationInvoiceIndex,
            createAccountingAuditTable,
            createAccountingAuditRecordTimeIndex,
            createAccountingAuditAppendOnlyUpdateTrigger,
            createAccountingAuditAppendOnlyDeleteTrigger};
}

} // namespace tolvane::schema
