#include "platform/errors.h"
#include "support/test_database.h"
#include "support/test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tolvane;
using tolvane::test::TestDatabase;

namespace {

// One of everything: a customer with a default saved address, a job with a
// history row and its audit, ledger entries, a draft invoice and an issued
// one with a line each, a posted payment and an accounting audit row.
constexpr char seedRows[] = R"sql(
BEGIN;
INSERT INTO local_user (user_id, login_name, display_name, role, account_mode, enabled, password_salt,
    password_hash, extension_granted) VALUES ('u1', 'Ada', 'Ada', 'employee', 'local', 1, 's', 'h', 0);
INSERT INTO address (address_id, address_line_1, city, state, postal_code, created_at, updated_at)
    VALUES ('a1', '1 Main St', 'Springfield', 'IL', '62701', '2025-01-01T00:00:00.000Z', '2025-01-01T00:00:00.000Z'),
           ('a2', '2 Oak Ave', 'Springfield', 'IL', '62702', '2025-01-01T00:00:00.000Z', '2025-01-01T00:00:00.000Z');
INSERT INTO customer (customer_id, first_name, last_name, created_at, updated_at, billing_address_id)
    VALUES ('c1', 'Ann', 'Lee', '2025-01-01T00:00:00.000Z', '2025-01-01T00:00:00.000Z', 'a1');
INSERT INTO customer_service_address (customer_id, address_id, is_default) VALUES ('c1', 'a1', 1), ('c1', 'a2', 0);
INSERT INTO job (job_id, customer_id, job_number, service_address_1, service_city, service_state,
    service_postal_code, created_at, updated_at, service_address_id)
    VALUES ('j1', 'c1', 'J-100', '1 Main St', 'Springfield', 'IL', '62701', '2025-01-01T00:00:00.000Z',
            '2025-01-01T00:00:00.000Z', 'a1');
INSERT INTO appointment (appointment_id, job_id, scheduled_date, period, created_at, updated_at)
    VALUES ('ap1', 'j1', '2025-01-02', 'morning', '2025-01-01T00:00:00.000Z', '2025-01-01T00:00:00.000Z');
INSERT INTO job_event (event_id, job_id, status, occurred_at, created_at, updated_at, order_time_ms,
    created_by_user_id, updated_by_user_id)
    VALUES ('e1', 'j1', 'Scheduled', '2025-01-01T00:00:00.000Z', '2025-01-01T00:00:00.000Z',
            '2025-01-01T00:00:00.000Z', 1735689600000, 'u1', 'u1');
INSERT INTO job_event_audit (audit_id, event_id, job_id, action, actor_user_id, action_time_ms, origin_node_id)
    VALUES ('ja1', 'e1', 'j1', 'created', 'u1', 1735689600000, 'n1');
INSERT INTO billing_entry (entry_id, job_id, entry_date, account, category, amount_cents, created_at, updated_at)
    VALUES ('b1', 'j1', '2025-01-01', 'customer', 'Labor', 1000, '2025-01-01T00:00:00.000Z', '2025-01-01T00:00:00.000Z'),
           ('b2', 'j1', '2025-01-01', 'customer', 'Parts', 500, '2025-01-01T00:00:00.000Z', '2025-01-01T00:00:00.000Z'),
           ('b3', 'j1', '2025-01-01', 'customer', 'Trip', 200, '2025-01-01T00:00:00.000Z', '2025-01-01T00:00:00.000Z');
INSERT INTO invoice (invoice_id, job_id, account, payer_key, state, subtotal_cents, tax_cents, total_cents,
    recipient_name, created_by_user_id, created_at, updated_at)
    VALUES ('d1', 'j1', 'customer', 'customer:c1', 'draft', 1000, 0, 1000, 'Ann Lee', 'u1',
            '2025-01-01T00:00:00.000Z', '2025-01-01T00:00:00.000Z'),
           ('i1', 'j1', 'customer', 'customer:c1', 'draft', 500, 0, 500, 'Ann Lee', 'u1',
            '2025-01-01T00:00:00.000Z', '2025-01-01T00:00:00.000Z');
INSERT INTO invoice_line (line_id, invoice_id, source_entry_id, position, category, amount_cents, taxable, tax_cents)
    VALUES ('l1', 'd1', 'b1', 1, 'Labor', 1000, 0, 0), ('l2', 'i1', 'b2', 1, 'Parts', 500, 0, 0);
UPDATE invoice SET state = 'issued', invoice_number = 'INV-1', issue_date = '2025-01-02', issued_by_user_id = 'u1',
    issued_at = '2025-01-02T00:00:00.000Z' WHERE invoice_id = 'i1';
INSERT INTO account_payment (payment_id, payer_key, account, amount_cents, unapplied_cents, state,
    created_by_user_id, created_at)
    VALUES ('p1', 'customer:c1', 'customer', 500, 500, 'posted', 'u1', '2025-01-03T00:00:00.000Z');
INSERT INTO accounting_audit (audit_id, record_type, record_id, action, actor_user_id, action_time_ms, origin_node_id)
    VALUES ('aa1', 'invoice', 'i1', 'issued', 'u1', 1735776000000, 'n1');
COMMIT;
)sql";

// An account, two addresses, a customer and a job that refers to no address:
// each reference case adds the one reference it names.
constexpr char referenceSeed[] = R"sql(
BEGIN;
INSERT INTO local_user (user_id, login_name, display_name, role, account_mode, enabled, password_salt,
    password_hash, extension_granted) VALUES ('u1', 'Ada', 'Ada', 'employee', 'local', 1, 's', 'h', 0);
INSERT INTO address (address_id, address_line_1, city, state, postal_code, created_at, updated_at)
    VALUES ('a1', '1 Main St', 'Springfield', 'IL', '62701', '2025-01-01T00:00:00.000Z', '2025-01-01T00:00:00.000Z'),
           ('a2', '2 Oak Ave', 'Springfield', 'IL', '62702', '2025-01-01T00:00:00.000Z', '2025-01-01T00:00:00.000Z');
INSERT INTO customer (customer_id, first_name, last_name, created_at, updated_at)
    VALUES ('c1', 'Ann', 'Lee', '2025-01-01T00:00:00.000Z', '2025-01-01T00:00:00.000Z');
INSERT INTO job (job_id, customer_id, job_number, service_address_1, service_city, service_state,
    service_postal_code, created_at, updated_at)
    VALUES ('j1', 'c1', 'J-100', '1 Main St', 'Springfield', 'IL', '62701', '2025-01-01T00:00:00.000Z',
            '2025-01-01T00:00:00.000Z');
COMMIT;
)sql";

constexpr char ledgerEntry[] =
    "INSERT INTO billing_entry (entry_id, job_id, entry_date, account, category, amount_cents, "
    "created_at, updated_at) VALUES ('b1', 'j1', '2025-01-01', 'customer', 'Labor', 1000, "
    "'2025-01-01T00:00:00.000Z', '2025-01-01T00:00:00.000Z');";
constexpr char draftInvoice[] =
    "INSERT INTO invoice (invoice_id, job_id, account, payer_key, state, subtotal_cents, "
    "tax_cents, "
    "total_cents, recipient_name, created_by_user_id, created_at, updated_at) VALUES ('d1', 'j1', "
    "'customer', 'customer:c1', 'draft', 1000, 0, 1000, 'Ann Lee', 'u1', "
    "'2025-01-01T00:00:00.000Z', '2025-01-01T00:00:00.000Z');";
constexpr char allocatedPayment[] =
    "INSERT INTO account_payment (payment_id, payer_key, account, amount_cents, unapplied_cents, "
    "state, created_by_user_id, created_at) VALUES ('p1', 'customer:c1', 'customer', 500, 400, "
    "'posted', 'u1', '2025-01-03T00:00:00.000Z'); INSERT INTO payment_allocation (allocation_id, "
    "payment_id, invoice_id, amount_cents, generated_entry_id, created_at) VALUES ('pa1', 'p1', "
    "'d1', 100, 'b1', 'x');";

const QString uniqueFailed = u"UNIQUE constraint failed"_s;
const QString checkFailed = u"CHECK constraint failed"_s;
const QString foreignKeyFailed = u"FOREIGN KEY constraint failed"_s;

} // namespace

class SchemaConstraintsTest : public QObject {
    Q_OBJECT

private slots:
    void refuses_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("expected");

        const QString noSetup;
        const QString ordering = u"job event ordering and authorship required"_s;
        const QString historyAudit = u"job event audit is append-only"_s;
        const QString issued = u"issued invoice is immutable"_s;
        const QString issuedLines = u"issued invoice lines are immutable"_s;
        const QString accountingAudit = u"accounting audit is append-only"_s;

        QTest::newRow("login name differing in case")
            << noSetup
            << u"INSERT INTO local_user (user_id, login_name, display_name, role, account_mode, "
               u"enabled, "
               "password_salt, password_hash, extension_granted) VALUES ('u2', 'aDA', 'x', "
               "'employee', 'local', 1, "
               "'s', 'h', 0);"_s
            << u"UNIQUE constraint failed: local_user.login_name"_s;
        QTest::newRow("unknown role")
            << noSetup << u"UPDATE local_user SET role = 'owner';"_s << foreignKeyFailed;
        QTest::newRow("enabled not yes or no")
            << noSetup << u"UPDATE local_user SET enabled = 2;"_s << checkFailed;
        QTest::newRow("job number differing in case")
            << noSetup
            << u"INSERT INTO job (job_id, customer_id, job_number, service_address_1, "
               u"service_city, service_state, "
               "service_postal_code, created_at, updated_at) VALUES ('j2', 'c1', 'j-100', 'x', "
               "'x', 'x', 'x', 'x', "
               "'x');"_s
            << u"UNIQUE constraint failed: job.job_number"_s;
        QTest::newRow("job status above 5")
            << noSetup << u"UPDATE job SET current_status = 6;"_s << checkFailed;
        QTest::newRow("job status 0")
            << noSetup << u"UPDATE job SET current_status = 0;"_s << checkFailed;
        QTest::newRow("second default address")
            << noSetup
            << u"UPDATE customer_service_address SET is_default = 1 WHERE address_id = 'a2';"_s
            << u"UNIQUE constraint failed: customer_service_address.customer_id"_s;
        QTest::newRow("appointment period")
            << noSetup << u"UPDATE appointment SET period = 'evening';"_s << checkFailed;
        QTest::newRow("appointment disposition")
            << noSetup << u"UPDATE appointment SET disposition = 'lost';"_s << checkFailed;
        QTest::newRow("history row without order time")
            << noSetup
            << u"INSERT INTO job_event (event_id, job_id, status, occurred_at, created_at, "
               u"updated_at, "
               "created_by_user_id, updated_by_user_id) VALUES ('e2', 'j1', 'x', 'x', 'x', 'x', 'u1', 'u1');"_s
            << ordering;
        QTest::newRow("history row with empty updater")
            << noSetup
            << u"INSERT INTO job_event (event_id, job_id, status, occurred_at, created_at, "
               u"updated_at, order_time_ms, "
               "created_by_user_id, updated_by_user_id) VALUES ('e2', 'j1', 'x', 'x', 'x', 'x', 5, 'u1', '');"_s
            << ordering;
        QTest::newRow("history row without creator")
            << noSetup
            << u"INSERT INTO job_event (event_id, job_id, status, occurred_at, created_at, "
               u"updated_at, order_time_ms, "
               "updated_by_user_id) VALUES ('e2', 'j1', 'x', 'x', 'x', 'x', 5, 'u1');"_s
            << ordering;
        QTest::newRow("history row losing its order time")
            << noSetup << u"UPDATE job_event SET order_time_ms = NULL;"_s << ordering;
        QTest::newRow("history row losing its creator")
            << noSetup << u"UPDATE job_event SET created_by_user_id = '';"_s << ordering;
        QTest::newRow("history audit update")
            << noSetup << u"UPDATE job_event_audit SET after_json = '{}';"_s << historyAudit;
        QTest::newRow("history audit delete")
            << noSetup << u"DELETE FROM job_event_audit;"_s << historyAudit;
        QTest::newRow("history audit action")
            << noSetup
            << u"INSERT INTO job_event_audit (audit_id, event_id, job_id, action, actor_user_id, "
               u"action_time_ms, "
               "origin_node_id) VALUES ('ja2', 'e1', 'j1', 'moved', 'u1', 1, 'n1');"_s
            << checkFailed;
        QTest::newRow("ledger account")
            << noSetup << u"UPDATE billing_entry SET account = 'vendor';"_s << checkFailed;
        QTest::newRow("negative cost")
            << noSetup << u"UPDATE billing_entry SET cost_cents = -1;"_s << checkFailed;
        QTest::newRow("taxable not yes or no")
            << noSetup << u"UPDATE billing_entry SET taxable = 2;"_s << checkFailed;
        QTest::newRow("issued invoice update")
            << noSetup
            << u"UPDATE invoice SET recipient_name = 'Someone' WHERE invoice_id = 'i1';"_s
            << issued;
        QTest::newRow("issued invoice delete")
            << noSetup << u"DELETE FROM invoice WHERE invoice_id = 'i1';"_s << issued;
        QTest::newRow("line added to issued invoice")
            << noSetup
            << u"INSERT INTO invoice_line (line_id, invoice_id, source_entry_id, position, "
               u"category, amount_cents, "
               "taxable, tax_cents) VALUES ('l3', 'i1', 'b3', 2, 'Trip', 200, 0, 0);"_s
            << issuedLines;
        QTest::newRow("line of issued invoice changed")
            << noSetup << u"UPDATE invoice_line SET amount_cents = 1 WHERE line_id = 'l2';"_s
            << issuedLines;
        QTest::newRow("line of issued invoice deleted")
            << noSetup << u"DELETE FROM invoice_line WHERE line_id = 'l2';"_s << issuedLines;
        QTest::newRow("line moved into issued invoice")
            << noSetup
            << u"UPDATE invoice_line SET invoice_id = 'i1', position = 2 WHERE line_id = 'l1';"_s
            << issuedLines;
        QTest::newRow("issued without issue date")
            << noSetup
            << u"UPDATE invoice SET state = 'issued', invoice_number = 'INV-2', issued_by_user_id "
               u"= 'u1', "
               "issued_at = 'x' WHERE invoice_id = 'd1';"_s
            << checkFailed;
        QTest::newRow("draft with a number")
            << noSetup << u"UPDATE invoice SET invoice_number = 'INV-2' WHERE invoice_id = 'd1';"_s
            << checkFailed;
        QTest::newRow("invoice number reused")
            << noSetup
            << u"UPDATE invoice SET state = 'issued', invoice_number = 'INV-1', issue_date = "
               u"'2025-01-02', "
               "issued_by_user_id = 'u1', issued_at = 'x' WHERE invoice_id = 'd1';"_s
            << u"UNIQUE constraint failed: invoice.invoice_number"_s;
        QTest::newRow("tax rate above 100 %")
            << noSetup
            << u"UPDATE invoice SET tax_rate_basis_points = 10001 WHERE invoice_id = 'd1';"_s
            << checkFailed;
        QTest::newRow("line position reused")
            << noSetup
            << u"INSERT INTO invoice_line (line_id, invoice_id, source_entry_id, position, "
               u"category, amount_cents, "
               "taxable, tax_cents) VALUES ('l3', 'd1', 'b3', 1, 'Trip', 200, 0, 0);"_s
            << u"UNIQUE constraint failed: invoice_line.invoice_id, invoice_line.position"_s;
        QTest::newRow("voided without void time")
            << noSetup
            << u"UPDATE account_payment SET state = 'voided', voided_by_user_id = 'u1';"_s
            << checkFailed;
        QTest::newRow("posted with void time")
            << noSetup << u"UPDATE account_payment SET voided_at = 'x', voided_by_user_id = 'u1';"_s
            << checkFailed;
        QTest::newRow("unapplied above amount")
            << noSetup << u"UPDATE account_payment SET unapplied_cents = 501;"_s << checkFailed;
        QTest::newRow("payment of 0 cents")
            << noSetup << u"UPDATE account_payment SET amount_cents = 0, unapplied_cents = 0;"_s
            << checkFailed;
        QTest::newRow("allocation of 0 cents")
            << noSetup
            << u"INSERT INTO payment_allocation (allocation_id, payment_id, invoice_id, "
               u"amount_cents, "
               "generated_entry_id, created_at) VALUES ('pa1', 'p1', 'i1', 0, 'b3', 'x');"_s
            << checkFailed;
        QTest::newRow("generated entry reused")
            << u"INSERT INTO payment_allocation (allocation_id, payment_id, invoice_id, "
               u"amount_cents, "
               "generated_entry_id, created_at) VALUES ('pa1', 'p1', 'i1', 100, 'b3', 'x');"_s
            << u"INSERT INTO payment_allocation (allocation_id, payment_id, invoice_id, "
               u"amount_cents, "
               "generated_entry_id, created_at) VALUES ('pa2', 'p1', 'i1', 100, 'b3', 'x');"_s
            << u"UNIQUE constraint failed: payment_allocation.generated_entry_id"_s;
        QTest::newRow("accounting audit update")
            << noSetup << u"UPDATE accounting_audit SET action = 'voided';"_s << accountingAudit;
        QTest::newRow("accounting audit delete")
            << noSetup << u"DELETE FROM accounting_audit;"_s << accountingAudit;
        QTest::newRow("accounting audit record type")
            << noSetup
            << u"INSERT INTO accounting_audit (audit_id, record_type, record_id, action, "
               u"actor_user_id, "
               "action_time_ms, origin_node_id) VALUES ('aa2', 'job', 'j1', 'x', 'u1', 1, 'n1');"_s
            << checkFailed;
    }

    void refuses() {
        QFETCH(QString, setup);
        QFETCH(QString, statement);
        QFETCH(QString, expected);
        TestDatabase database;
        SqliteConnection& connection = database.connection();
        connection.executeOnce(seedRows);
        if (!setup.isEmpty())
            connection.executeOnce(setup.toStdString());
        try {
            connection.executeOnce(statement.toStdString());
            QFAIL("the statement was accepted");
        } catch (const DatabaseError& error) {
            QVERIFY2(error.message().contains(expected), qPrintable(error.message()));
        }
    }

    // A referenced row cannot be deleted, and the reference named is the one
    // that holds it: once that reference goes, the same delete succeeds.
    void referencedRowStaysUntilItsReferenceGoes_data() {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("deletion");
        QTest::addColumn<QString>("release");
        const QString entry = QString::fromLatin1(ledgerEntry);
        const QString invoice = QString::fromLatin1(draftInvoice);
        const QString allocation = entry + invoice + QString::fromLatin1(allocatedPayment);
        const QString deleteAllocation = u"DELETE FROM payment_allocation;"_s;

        QTest::newRow("role of an account")
            << QString() << u"DELETE FROM local_role WHERE role_name = 'employee';"_s
            << u"DELETE FROM local_user;"_s;
        QTest::newRow("customer with a job")
            << QString() << u"DELETE FROM customer WHERE customer_id = 'c1';"_s
            << u"DELETE FROM job;"_s;
        QTest::newRow("customer with a saved address")
            << u"INSERT INTO customer (customer_id, first_name, last_name, created_at, updated_at) "
               u"VALUES ('c2', 'Bo', 'Ek', 'x', 'x'); INSERT INTO customer_service_address "
               u"(customer_id, address_id) VALUES ('c2', 'a1');"_s
            << u"DELETE FROM customer WHERE customer_id = 'c2';"_s
            << u"DELETE FROM customer_service_address;"_s;
        QTest::newRow("job with history")
            << u"INSERT INTO job_event (event_id, job_id, status, occurred_at, created_at, "
               u"updated_at, order_time_ms, created_by_user_id, updated_by_user_id) VALUES ('e1', "
               u"'j1', 'Scheduled', 'x', 'x', 'x', 1, 'u1', 'u1');"_s
            << u"DELETE FROM job WHERE job_id = 'j1';"_s << u"DELETE FROM job_event;"_s;
        QTest::newRow("job with an appointment")
            << u"INSERT INTO appointment (appointment_id, job_id, scheduled_date, period, "
               u"created_at, updated_at) VALUES ('ap1', 'j1', '2025-01-02', 'morning', 'x', 'x');"_s
            << u"DELETE FROM job WHERE job_id = 'j1';"_s << u"DELETE FROM appointment;"_s;
        QTest::newRow("job with a ledger entry")
            << entry << u"DELETE FROM job WHERE job_id = 'j1';"_s
            << u"DELETE FROM billing_entry;"_s;
        QTest::newRow("job with an invoice")
            << invoice << u"DELETE FROM job WHERE job_id = 'j1';"_s << u"DELETE FROM invoice;"_s;
        QTest::newRow("address of a customer's billing")
            << u"UPDATE customer SET billing_address_id = 'a1';"_s
            << u"DELETE FROM address WHERE address_id = 'a1';"_s
            << u"UPDATE customer SET billing_address_id = NULL;"_s;
        QTest::newRow("saved address")
            << u"INSERT INTO customer_service_address (customer_id, address_id) VALUES ('c1', "
               u"'a1');"_s
            << u"DELETE FROM address WHERE address_id = 'a1';"_s
            << u"DELETE FROM customer_service_address;"_s;
        QTest::newRow("address of a job's service")
            << u"UPDATE job SET service_address_id = 'a1';"_s
            << u"DELETE FROM address WHERE address_id = 'a1';"_s
            << u"UPDATE job SET service_address_id = 'a2';"_s;
        QTest::newRow("address of a job's billing")
            << u"UPDATE job SET billing_address_id = 'a1';"_s
            << u"DELETE FROM address WHERE address_id = 'a1';"_s
            << u"UPDATE job SET billing_address_id = NULL;"_s;
        QTest::newRow("entry on a draft line")
            << entry + invoice +
                   u"INSERT INTO invoice_line (line_id, invoice_id, source_entry_id, position, "
                   u"category, amount_cents, taxable, tax_cents) VALUES ('l1', 'd1', 'b1', 1, "
                   u"'Labor', 1000, 0, 0);"_s
            << u"DELETE FROM billing_entry WHERE entry_id = 'b1';"_s
            << u"DELETE FROM invoice_line;"_s;
        QTest::newRow("paid invoice")
            << allocation << u"DELETE FROM invoice WHERE invoice_id = 'd1';"_s << deleteAllocation;
        QTest::newRow("allocated payment")
            << allocation << u"DELETE FROM account_payment;"_s << deleteAllocation;
        QTest::newRow("entry an allocation generated")
            << allocation << u"DELETE FROM billing_entry WHERE entry_id = 'b1';"_s
            << deleteAllocation;
    }
    void referencedRowStaysUntilItsReferenceGoes() {
        QFETCH(QString, reference);
        QFETCH(QString, deletion);
        QFETCH(QString, release);
        TestDatabase database;
        SqliteConnection& connection = database.connection();
        connection.executeOnce(referenceSeed);
        if (!reference.isEmpty())
            connection.executeOnce(reference.toStdString());
        try {
            connection.executeOnce(deletion.toStdString());
            QFAIL("a referenced row was deleted");
        } catch (const DatabaseError& error) {
            QVERIFY2(error.message().contains(foreignKeyFailed), qPrintable(error.message()));
        }
        connection.executeOnce(release.toStdString());
        connection.executeOnce(deletion.toStdString());
        QCOMPARE(connection.changes(), 1);
    }

    void deletingDraftInvoiceRemovesItsLines() {
        TestDatabase database;
        SqliteConnection& connection = database.connection();
        connection.executeOnce(seedRows);
        connection.execute("DELETE FROM invoice WHERE invoice_id = 'd1';");
        const auto lines =
            connection.queryAll("SELECT line_id FROM invoice_line ORDER BY line_id;", {},
                                [](const SqlRow& row) { return row.text("line_id"); });
        QCOMPARE(QStringList(lines.begin(), lines.end()), QStringList{u"l2"_s});
    }
};

TOLVANE_TEST_CLASS(SchemaConstraintsTest)
#include "schema_constraints_test.moc"
