#include "billing/accounting_report_reference_sql.h"
#include "billing/accounting_report_sql.h"
#include "billing_fixture.h"
#include "storage/migration_steps.h"
#include "storage/sql_dialect.h"
#include "support/test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;
using namespace std::chrono;

namespace {

constexpr std::string_view storedOpenBalances =
    "SELECT invoice_id, payer_key, account, issue_date, invoice_number, open_cents FROM "
    "invoice_open_balance ORDER BY invoice_id;";
constexpr std::string_view openBalancesFromRows =
    "SELECT i.invoice_id, i.payer_key, i.account, i.issue_date, i.invoice_number, "
    "i.total_cents - COALESCE(SUM(CASE WHEN p.state = 'posted' THEN pa.amount_cents END), 0) "
    "AS open_cents FROM invoice i LEFT JOIN payment_allocation pa ON pa.invoice_id = "
    "i.invoice_id LEFT JOIN account_payment p ON p.payment_id = pa.payment_id WHERE i.state = "
    "'issued' GROUP BY i.invoice_id ORDER BY i.invoice_id;";
constexpr std::string_view storedLedgerTotals =
    "SELECT job_id, revenue_cents, cost_cents, balance_cents FROM job_ledger_total ORDER BY "
    "job_id;";
// The file's LIKE ignores the case of ASCII letters; the server's ILIKE does
// so over the "C" collation of its columns.
constexpr std::string_view ledgerTotalsFromRows =
    "SELECT job_id, SUM(CASE WHEN category LIKE '%Payment' OR category LIKE '%Refund' THEN 0 "
    "ELSE amount_cents END) AS revenue_cents, COALESCE(SUM(cost_cents), 0) AS cost_cents, "
    "SUM(amount_cents) AS balance_cents FROM billing_entry GROUP BY job_id ORDER BY job_id;";
constexpr std::string_view ledgerTotalsFromRowsOnServer =
    "SELECT job_id, SUM(CASE WHEN category ILIKE '%Payment' OR category ILIKE '%Refund' THEN 0 "
    "ELSE amount_cents END) AS revenue_cents, COALESCE(SUM(cost_cents), 0) AS cost_cents, "
    "SUM(amount_cents) AS balance_cents FROM billing_entry GROUP BY job_id ORDER BY job_id;";

// The snapshot's reference statements as the server spells them: it groups
// only by what it is told (the key of every table read) and knows no output
// name in HAVING.
constexpr std::string_view referenceReceivablesOnServer =
    "SELECT i.invoice_number, i.recipient_name, i.account, i.issue_date, i.total_cents,"
    " j.job_number, COALESCE(SUM( CASE WHEN p.state = 'posted' THEN pa.amount_cents ELSE 0 END"
    " ), 0) AS paid_cents FROM invoice i JOIN job j ON j.job_id = i.job_id LEFT JOIN"
    " payment_allocation pa ON pa.invoice_id = i.invoice_id LEFT JOIN account_payment p ON"
    " p.payment_id = pa.payment_id WHERE i.state = 'issued' GROUP BY i.invoice_id, j.job_id"
    " HAVING i.total_cents > COALESCE(SUM( CASE WHEN p.state = 'posted' THEN pa.amount_cents"
    " ELSE 0 END ), 0) ORDER BY i.issue_date, i.invoice_number;";
constexpr std::string_view referenceJobsOnServer =
    "SELECT j.job_number, c.first_name, c.last_name, COALESCE(SUM( CASE WHEN b.category NOT"
    " ILIKE '%Payment' AND b.category NOT ILIKE '%Refund' THEN b.amount_cents ELSE 0 END ), 0)"
    " AS revenue_cents, COALESCE(SUM(b.cost_cents), 0) AS cost_cents,"
    " COALESCE(SUM(b.amount_cents), 0) AS balance_cents FROM job j JOIN customer c ON"
    " c.customer_id = j.customer_id LEFT JOIN billing_entry b ON b.job_id = j.job_id GROUP BY"
    " j.job_id, c.customer_id ORDER BY j.job_number;";

// Customer invoices of Ada's first job, 10000 and 5000, and 8000 billed to
// the agency; a draft that is not issued owes nothing yet.
struct InvoicedBusiness : BillingFixture {
    InvoicedBusiness() {
        invoiceOn(QDate(2025, 3, 1), adaJob, 10000);
        invoiceOn(QDate(2025, 3, 2), adaJob, 5000);
        invoiceOn(QDate(2025, 3, 2), graceJob, 8000, BillingAccount::agency);
        book(u"e-draft"_s, adaSecondJob, 3000);
        insertDraft(u"d-later"_s, adaSecondJob, BillingAccount::customer, 0, {u"e-draft"_s});
        setLocalDay(QDate(2025, 3, 4));
    }

    // Fails the test unless each stored sum is the one its rows give, and the
    // snapshot's statements read what summing the rows reads.
    void checkStoredSums(const char* step) {
        const DatabaseEngine engine = connection().engine();
        QVERIFY2(rows(storedOpenBalances) == rows(openBalancesFromRows), step);
        QVERIFY2(rows(storedLedgerTotals) ==
                     rows(spelledFor(engine, ledgerTotalsFromRows, ledgerTotalsFromRowsOnServer)),
                 step);
        QVERIFY2(rows(spelledFor(engine, accounting_report_sql::receivables,
                                 accounting_report_sql::receivablesOnServer)) ==
                     rows(spelledFor(engine, accounting_report_reference_sql::receivables,
                                     referenceReceivablesOnServer)),
                 step);
        QVERIFY2(rows(spelledFor(engine, accounting_report_sql::jobs,
                                 accounting_report_sql::jobsOnServer)) ==
                     rows(spelledFor(engine, accounting_report_reference_sql::jobs,
                                     referenceJobsOnServer)),
                 step);
    }
};

} // namespace

class StoredBalancesTest : public QObject {
    Q_OBJECT

private slots:
    void theStoredSumsFollowEveryWrite() {
        InvoicedBusiness fixture;
        fixture.checkStoredSums("invoices issued");
        QCOMPARE(fixture.rows(storedOpenBalances).size(), 3);

        BillingEntry costly =
            fixture.book(u"e-parts"_s, graceJob, 4200, BillingAccount::customer, true, u"Parts"_s);
        costly.costCents = 1900;
        fixture.repository.saveBillingEntry(costly);
        fixture.checkStoredSums("an entry with a cost");
        costly.category = u"Customer Refund"_s;
        costly.amountCents = 3100;
        fixture.repository.saveBillingEntry(costly);
        fixture.checkStoredSums("an entry made a refund of another amount");
        fixture.repository.deleteBillingEntry(costly.entryId);
        fixture.checkStoredSums("an entry deleted");

        const AccountPayment part =
            fixture.repository.postPayment(BillingAccount::customer, 4000, adaJob, QString());
        fixture.checkStoredSums("part of one invoice paid");
        const AccountPayment across =
            fixture.repository.postPayment(BillingAccount::customer, 9000, adaJob, QString());
        QCOMPARE(across.allocations.size(), 2U);
        fixture.checkStoredSums("a payment across two invoices");
        fixture.repository.postPayment(BillingAccount::agency, 8000, graceJob, QString());
        fixture.checkStoredSums("the agency paid in full");

        fixture.repository.voidPayment(part.paymentId);
        fixture.checkStoredSums("a payment voided");
        fixture.repository.issueInvoice(u"d-later"_s);
        fixture.checkStoredSums("a stored draft issued");
        fixture.book(u"e-visit"_s, graceJob, 6000, BillingAccount::customer, true);
        fixture.repository.createInvoice(BillingAccount::customer, graceJob, 825);
        fixture.checkStoredSums("an invoice generated with tax");
        // What the void reopened, the rest of the second invoice, the stored
        // draft, then the generated invoice.
        const AccountPayment rest =
            fixture.repository.postPayment(BillingAccount::customer, 20000, adaJob, QString());
        QCOMPARE(rest.allocations.size(), 3U);
        QCOMPARE(rest.unappliedCents, 20000 - 4000 - 2000 - 3000);
        fixture.checkStoredSums("everything of Ada's paid");
        // Grace's own invoice is all that is still owed.
        QCOMPARE(fixture.rows("SELECT payer_key, open_cents FROM invoice_open_balance WHERE "
                              "open_cents > 0;"),
                 QStringList{uR"({"payer_key":"customer:c-grace","open_cents":6495})"_s});
    }

    // A file written before the sums were stored gets them from its rows, and
    // the snapshot its indexes.
    void theMigrationStoresTheSumsOfEarlierRows() {
        InvoicedBusiness fixture;
        if (fixture.office)
            QSKIP("An office database is made at the current version; only files are migrated.");
        const AccountPayment paid =
            fixture.repository.postPayment(BillingAccount::customer, 12000, adaJob, QString());
        fixture.repository.postPayment(BillingAccount::agency, 500, graceJob, QString());
        fixture.repository.voidPayment(paid.paymentId);
        fixture.repository.postPayment(BillingAccount::customer, 1000, adaJob, QString());
        const QStringList balances = fixture.rows(storedOpenBalances);
        const QStringList totals = fixture.rows(storedLedgerTotals);

        SqliteConnection& connection = fixture.database.connection();
        QStringList triggers;
        connection.forEachRow("SELECT name FROM sqlite_schema WHERE type = 'trigger' AND (name "
                              "GLOB 'invoice_open_balance_*' OR name GLOB 'job_ledger_total_*');",
                              {}, [&](const SqlRow& row) { triggers << row.text("name"); });
        QCOMPARE(triggers.size(), 9);
        for (const QString& trigger : triggers)
            connection.execute(u"DROP TRIGGER %1;"_s.arg(trigger).toStdString());
        connection.execute("DROP TABLE invoice_open_balance;");
        connection.execute("DROP TABLE job_ledger_total;");
        for (const char* index :
             {"payment_allocation_payment", "job_report_order", "job_number_by_id",
              "customer_name_by_id", "invoice_receivable_columns", "job_created"})
            connection.execute(u"DROP INDEX %1;"_s.arg(QLatin1StringView(index)).toStdString());

        migration::addStoredBalances(connection);
        migration::addReadingIndexes(connection);
        QCOMPARE(fixture.rows(storedOpenBalances), balances);
        QCOMPARE(fixture.rows(storedLedgerTotals), totals);
        fixture.checkStoredSums("migrated");
    }
};

TOLVANE_TEST_CLASS(StoredBalancesTest)
#include "stored_balances_test.moc"
