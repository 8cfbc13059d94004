/*
 * Proves that billing operations are all or nothing: whichever of its database writes fails, an
 * operation must leave the stored state exactly as it was. Each named scenario pairs a step that
 * fills a new fixture with the repository call under test. The test arms a countdown that fails a
 * chosen write, runs the call, compares full dumps, and moves on to the next write until the call
 * succeeds. Preparation has to finish before the countdown is installed, since its own writes are
 * not the ones under test.
 */
#include "billing/billing_rows.h"
#include "billing_fixture.h"
#include "platform/errors.h"
#include "support/test_registry.h"
#include "support/write_countdown.h"

#include <QTest>

#include <functional>
#include <map>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

namespace {

const QString adaJob = QString::fromUtf16(adaJobId);

// The two steps share nothing but the fixture. The test calls prepare once but run again after
// every injected failure, so run must work from the same starting state each time.
struct Scenario {
    std::function<void(BillingFixture&)> prepare;
    std::function<void(BillingFixture&)> run;
};

// Two open invoices of Ada's: 10000 and 5000.
void twoOpenInvoices(BillingFixture& fixture) {
    fixture.invoiceOn(QDate(2025, 3, 1), adaJob, 10000);
    fixture.invoiceOn(QDate(2025, 3, 2), adaJob, 5000);
}

// Reads the id from the table because the prepare step has no way to hand it over. The result is
// dereferenced unchecked, so a posted payment must already exist.
QString postedPayment(BillingFixture& fixture) {
    return *fixture.database.connection().queryOne(
        "SELECT payment_id FROM account_payment WHERE state = 'posted';", {},
        [](const SqlRow& row) { return row.text("payment_id"); });
}

const std::map<QString, Scenario>& scenarios() {
    // The names double as QTest data tags and are converted back from Latin-1 to look the scenario
    // up, so they need to stay plain ASCII.
    static const std::map<QString, Scenario> all{
        {u"post a payment over two invoices"_s,
         {twoOpenInvoices,
          [](auto& f) {
              // 20000 is more than the 15000 open, so the payment reaches both invoices.
              f.repository.postPayment(BillingAccount::customer, 20000, adaJob, u"CHK"_s);
          }}},
        {u"void a payment of two invoices"_s,
         {[](auto& f) {
              twoOpenInvoices(f);
              // Paid oldest first, 12000 covers the 10000 of the first invoice and puts 2000 on
              // the second, so the void has two allocations to undo.
              f.repository.postPayment(BillingAccount::customer, 12000, adaJob, u"CHK"_s);
          },
          [](auto& f) { f.repository.voidPayment(postedPayment(f)); }}},
        // Entries written straight into the table, so the invoice's audit is
        // the database's first and makes its origin node.
        {u"create the first invoice"_s,
         {[](auto& f) {
              for (const char* id : {"e1", "e2"}) {
                  const BillingEntry entry{.entryId = QString::fromLatin1(id),
                                           .jobId = adaJob,
                                           .entryDate = QDate(2025, 3, 5),
                                           .category = u"Parts"_s,
                                           .description = QString(),
                                           .amountCents = 1005,
                                           .reference = QString(),
                                           .taxable = true,
                                           .createdAt = f.clock.now(),
                                           .updatedAt = f.clock.now()};
                  // The column list has to keep the order in which billingEntryRowValues gives its
                  // values.
                  f.database.connection().execute(
                      "INSERT INTO billing_entry (entry_id, job_id, entry_date, account, category,"
                      " description, amount_cents, cost_cents, reference, created_at, updated_at,"
                      " taxable) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
                      billingEntryRowValues(entry));
              }
          },
          [](auto& f) { f.repository.createInvoice(BillingAccount::customer, adaJob, 725); }}},
        {u"create an invoice over a stored rate"_s,
         {[](auto& f) {
              f.invoiceOn(QDate(2025, 3, 1), adaJob, 1000);
              f.book(u"e-next"_s, adaJob, 2000, BillingAccount::customer, true);
          },
          [](auto& f) { f.repository.createInvoice(BillingAccount::customer, adaJob, 1000); }}},
        {u"issue a draft"_s,
         {[](auto& f) {
              f.book(u"e1"_s, adaJob, 1005, BillingAccount::customer, true);
              f.insertDraft(u"d1"_s, adaJob, BillingAccount::customer, 1000, {u"e1"_s});
          },
          [](auto& f) { f.repository.issueInvoice(u"d1"_s); }}},
        {u"rewrite an entry on a draft"_s,
         {[](auto& f) {
              f.book(u"e1"_s, adaJob, 1005, BillingAccount::customer, true);
              f.insertDraft(u"d1"_s, adaJob, BillingAccount::customer, 1000, {u"e1"_s});
          },
          [](auto& f) {
              BillingEntry entry = f.repository.listBillingEntries(adaJob).at(0);
              entry.amountCents = 2000;
              f.repository.saveBillingEntry(entry);
          }}},
        {u"delete the only entry of a draft"_s,
         {[](auto& f) {
              f.book(u"e1"_s, adaJob, 1005, BillingAccount::customer, true);
              f.insertDraft(u"d1"_s, adaJob, BillingAccount::customer, 1000, {u"e1"_s});
          },
          [](auto& f) { f.repository.deleteBillingEntry(u"e1"_s); }}},
    };
    return all;
}

} // namespace

class FailureInjectionTest : public QObject {
    Q_OBJECT

private slots:
    void aFailureAtAnyWriteLeavesTheDatabaseAsItWas_data() {
        // QTest wants a column before it accepts rows; the test itself goes by the row's tag.
        QTest::addColumn<int>("unused");
        for (const auto& [name, scenario] : scenarios())
            QTest::newRow(qPrintable(name)) << 0;
    }
    void aFailureAtAnyWriteLeavesTheDatabaseAsItWas() {
        const Scenario& scenario = scenarios().at(QString::fromLatin1(QTest::currentDataTag()));
        BillingFixture fixture;
        scenario.prepare(fixture);
        SqliteConnection& connection = fixture.database.connection();
        // Every table a billing operation writes; a failure can strike any write.
        installWriteCountdown(connection,
                              {"billing_entry", "invoice", "invoice_line", "account_payment",
                               "payment_allocation", "accounting_audit", "application_metadata"});
        // Taken after the countdown is installed, so that installing it cannot count as a change.
        const QStringList before = fixture.dump();

        // Fail the first write, then the second, and so on, until the
        // operation gets through; each failure must leave nothing behind, so
        // the same database serves the next attempt.
        std::int64_t write = 1;
        // For an operation with five writes, attempts one to five fail and the sixth, with no
        // write left to hit, succeeds and leaves write at 6.
        for (;; ++write) {
            failAtWrite(connection, write);
            try {
                scenario.run(fixture);
                break;
            } catch (const DatabaseError& error) {
                // A database error of another origin would mean that the operation broke by
                // itself, not that the countdown struck.
                QVERIFY2(error.message().contains(u"injected failure"_s),
                         qPrintable(error.message()));
            }
            QCOMPARE(fixture.dump(), before);
        }
        // The operation wrote something at every step it failed at.
        QVERIFY2(write > 3, qPrintable(u"only %1 writes"_s.arg(write - 1)));
        QVERIFY(fixture.dump() != before);
    }
};

TOLVANE_TEST_CLASS(FailureInjectionTest)
#include "failure_injection_test.moc"
