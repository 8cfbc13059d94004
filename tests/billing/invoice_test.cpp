/*
 * Tests the life of an invoice through the customer job repository: taxing and issuing, numbering,
 * listing, drafts and their deletion, and also the activity rows computed from an invoice in
 * memory. The repository cases build a fixture, book entries, call the repository and check the
 * outcome against stored rows, audit images or full dumps. Older data and other writers are
 * imitated by rows inserted directly, or by a second repository whose hooks let another desk act
 * in between. The clock is fixed, so a case that needs a different day or a definite order of
 * creation moves it itself.
 */
#include "billing/billing_messages.h"
#include "billing/invoice_activity.h"
#include "billing/invoice_sql.h"
#include "billing_fixture.h"
#include "platform/errors.h"
#include "storage/calendar_date.h"
#include "support/test_registry.h"
#include "support/write_countdown.h"

#include <QTest>

#include <functional>
#include <numeric>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;
using namespace std::chrono;

namespace {

// An invoice as an older release issued it, under the given number.
void insertIssued(DatabaseConnection& connection, const QString& invoiceId, const QString& number) {
    // Goes past the repository, so no audit row is written and the repository is not told of the
    // number. The row sits on Ada's second job with zero totals and no lines, which keeps it out
    // of the lists and balances of her first job; only its number matters.
    connection.execute(
        "INSERT INTO invoice (invoice_id, job_id, account, payer_key, state, invoice_number,"
        " issue_date, subtotal_cents, tax_cents, total_cents, recipient_name, created_by_user_id,"
        " issued_by_user_id, created_at, updated_at, issued_at) VALUES (?, 'j-ada-2', 'customer',"
        " 'customer:c-ada', 'issued', ?, '2024-12-01', 0, 0, 0, 'Ada Lovelace', 'legacy',"
        " 'legacy', '2024-12-01T10:00:00.000Z', '2024-12-01T10:00:00.000Z',"
        " '2024-12-01T10:00:00.000Z');",
        {invoiceId, number});
}

// Keeps the order of the list, so a comparison checks the sorting as well as the numbers.
QStringList invoiceNumbers(const std::vector<JobInvoice>& invoices) {
    QStringList numbers;
    for (const JobInvoice& invoice : invoices)
        numbers << invoice.invoiceNumber.value_or(u"draft"_s);
    return numbers;
}

// Adds up both accounts and the entries the system makes. Tax entries raise the sum and payment
// entries lower it, so a job whose invoices are all paid comes to zero.
std::int64_t ledgerBalance(BillingFixture& fixture, const QString& jobId) {
    std::int64_t balance = 0;
    for (const BillingEntry& entry : fixture.repository.listBillingEntries(jobId))
        balance += entry.amountCents;
    return balance;
}

// Looks at the offset of the machine's zone at the moment of the run. An offset of zero counts as
// not west.
bool westOfUtc() {
    return QDateTime::currentDateTime().offsetFromUtc() < 0;
}

// Books what a stored draft bills and gives the entries it names.
using DraftEntries = std::function<QStringList(BillingFixture&)>;

} // namespace

// Lets a QTest column carry the function. The macro specializes a Qt template, so it has to stand
// outside the unnamed namespace.
Q_DECLARE_METATYPE(DraftEntries)

class InvoiceTest : public QObject {
    Q_OBJECT

private slots:
    void generationTaxesEachLineAndIssues_data() {
        QTest::addColumn<QList<qint64>>("amounts");
        QTest::addColumn<QList<bool>>("taxable");
        QTest::addColumn<qint64>("rate");
        QTest::addColumn<QList<qint64>>("lineTaxes");
        // Ten percent of 5 is half a cent, which rounds to 1 on each line and makes 3 in all.
        // Taxing the subtotal of 15 at once would give 1.5, rounded to 2, so this row tells the
        // two methods apart.
        QTest::newRow("three half cents round up each")
            << QList<qint64>{5, 5, 5} << QList<bool>{true, true, true} << qint64(1000)
            << QList<qint64>{1, 1, 1};
        // Ten percent of -1005 is -100.5 and becomes -101: halves round away from zero, so a
        // credit takes back exactly the tax that the same charge would have added.
        QTest::newRow("negative half a cent")
            << QList<qint64>{-1005} << QList<bool>{true} << qint64(1000) << QList<qint64>{-101};
        QTest::newRow("rate zero") << QList<qint64>{1000, 2000} << QList<bool>{true, true}
                                   << qint64(0) << QList<qint64>{0, 0};
        QTest::newRow("nothing taxable")
            << QList<qint64>{1000} << QList<bool>{false} << qint64(725) << QList<qint64>{0};
        // 7.25 percent of 1000 is 72.5, rounded to 73; the line that is not taxable stays at 0 and
        // still counts in the subtotal.
        QTest::newRow("mixed") << QList<qint64>{1000, 2000} << QList<bool>{true, false}
                               << qint64(725) << QList<qint64>{73, 0};
    }
    void generationTaxesEachLineAndIssues() {
        QFETCH(QList<qint64>, amounts);
        QFETCH(QList<bool>, taxable);
        QFETCH(qint64, rate);
        QFETCH(QList<qint64>, lineTaxes);
        BillingFixture fixture;
        // The entries share one entry date, so the second between them gives each its own creation
        // time and the expected line positions a definite order.
        for (int index = 0; index < amounts.size(); ++index) {
            fixture.book(u"e%1"_s.arg(index), adaJob, amounts[index], BillingAccount::customer,
                         taxable[index]);
            fixture.clock.advance(seconds(1));
        }
        // Belongs to the other account of the same job. The totals and the line count below would
        // be wrong if the customer's invoice picked it up.
        fixture.book(u"e-agency"_s, adaJob, 9900, BillingAccount::agency);
        const JobInvoice invoice =
            fixture.repository.createInvoice(BillingAccount::customer, adaJob, rate);

        const qint64 subtotal = std::accumulate(amounts.begin(), amounts.end(), qint64(0));
        const qint64 tax = std::accumulate(lineTaxes.begin(), lineTaxes.end(), qint64(0));
        QCOMPARE(invoice.state, InvoiceState::issued);
        // The number is a sequence followed by a check digit: 100001 and 7. The digit fits the
        // Luhn scheme: doubling every second digit from the right gives 2 + 1 = 3, and 7 fills it
        // up to 10.
        QCOMPARE(invoice.invoiceNumber, std::optional(u"1000017"_s));
        QCOMPARE(invoice.issueDate, std::optional(QDate(2025, 3, 5)));
        QCOMPARE(invoice.issuedAt, std::optional(fixture.clock.now()));
        QCOMPARE(invoice.taxRateBasisPoints, rate);
        QCOMPARE(invoice.subtotalCents, subtotal);
        QCOMPARE(invoice.taxCents, tax);
        QCOMPARE(invoice.totalCents, subtotal + tax);
        // The payer is identified by the customer's key, while the name and address are copied
        // onto the invoice itself.
        QCOMPARE(invoice.payerKey, u"customer:c-ada"_s);
        QCOMPARE(invoice.recipientName, u"Ada Lovelace"_s);
        QCOMPARE(invoice.recipientAddress1, u"12 Elm St"_s);
        QCOMPARE(invoice.recipientAddress2, u"Apt 4"_s);
        QCOMPARE(invoice.recipientCity, u"Springfield"_s);
        QCOMPARE(invoice.recipientState, u"IL"_s);
        QCOMPARE(invoice.recipientPostalCode, u"62701"_s);
        QCOMPARE(invoice.createdByUserId, u"user-ada"_s);
        QCOMPARE(invoice.issuedByUserId, std::optional(u"user-ada"_s));
        QCOMPARE(invoice.lines.size(), std::size_t(amounts.size()));
        for (int index = 0; index < amounts.size(); ++index) {
            const InvoiceLine& line = invoice.lines[index];
            QCOMPARE(line.sourceEntryId, u"e%1"_s.arg(index));
            QCOMPARE(line.position, index);
            QCOMPARE(line.amountCents, amounts[index]);
            QCOMPARE(line.taxable, taxable[index]);
            QCOMPARE(line.taxCents, lineTaxes[index]);
            QCOMPARE(line.entryDate, QDate(2025, 3, 5));
        }
        // The invoice read back from the tables must equal the one returned by the call, lines
        // included.
        QCOMPARE(fixture.repository.listInvoices(adaJob), std::vector<JobInvoice>{invoice});

        const QString issuedAt = instantText(fixture.clock.now());
        // The id of the tax entry is derived from the invoice's id, so the two can be matched
        // without a search.
        const QString taxEntryId = u"invoice-tax:"_s + invoice.invoiceId;
        if (tax != 0) {
            QCOMPARE(invoice.invoiceTaxEntryId, std::optional(taxEntryId));
            // Compares the whole row, with its members in column order. The tax is one entry for
            // the entire invoice, is itself not taxable, and carries the invoice number as its
            // reference.
            QCOMPARE(fixture.rows("SELECT * FROM billing_entry WHERE category = 'Sales Tax';"),
                     QStringList{uR"({"entry_id":"%1","job_id":"j-ada-1",)"
                                 uR"("entry_date":"2025-03-05","account":"customer",)"
                                 uR"("category":"Sales Tax","description":"Tax for invoice)"
                                 uR"( 1000017.","amount_cents":%2,"cost_cents":0,)"
                                 uR"("reference":"1000017","created_at":"%3",)"
                                 uR"("updated_at":"%3","taxable":0})"_s.arg(taxEntryId)
                                     .arg(tax)
                                     .arg(issuedAt)});
        } else {
            // An invoice without tax gets no entry at all, not one with an amount of zero.
            QCOMPARE(invoice.invoiceTaxEntryId, std::nullopt);
            QCOMPARE(fixture.count("SELECT COUNT(*) AS value FROM billing_entry WHERE category ="
                                   " 'Sales Tax';"),
                     0);
        }
        // Skips one audit row for each booked entry and one for the agency's. With three amounts,
        // rows 0 to 3 are the entries, row 4 is the draft and row 5 the issue.
        QCOMPARE(fixture.auditActions().mid(amounts.size() + 1),
                 (QStringList{u"invoice draft_created"_s, u"invoice issued"_s}));
        const auto audits = fixture.audits();
        const AuditRow& created = audits[amounts.size() + 1];
        const AuditRow& issued = audits[amounts.size() + 2];
        QCOMPARE(created.beforeJson, QString());
        QCOMPARE(member(created.afterJson, "state"), u"\"draft\""_s);
        QCOMPARE(member(created.afterJson, "invoice_number"), u"null"_s);
        QCOMPARE(created.payerKey, u"customer:c-ada"_s);
        QCOMPARE(created.jobId, std::optional(adaJob));
        // The images form a chain: what the issue found is what the creation left. The draft state
        // is visible only here, because the call returns the invoice already issued.
        QCOMPARE(issued.beforeJson, created.afterJson);
        QCOMPARE(issued.afterJson, fixture.rows("SELECT * FROM invoice;").value(0));
        // The rate used last becomes the default for the next invoice, and a rate of zero is
        // remembered like any other.
        QCOMPARE(fixture.repository.getDefaultSalesTaxRateBasisPoints(), std::optional(rate));
    }

    void agencyInvoicesGoToTheAgencyAsNamed() {
        BillingFixture fixture;
        fixture.book(u"e1"_s, adaJob, 4000, BillingAccount::agency);
        fixture.book(u"e2"_s, adaJob, 1000, BillingAccount::customer);
        const JobInvoice invoice =
            fixture.repository.createInvoice(BillingAccount::agency, adaJob, 0);
        QCOMPARE(invoice.account, BillingAccount::agency);
        // The key is the agency's name trimmed and in lower case, so different spellings of one
        // agency meet in one payer, while the recipient below keeps the name as it was typed.
        QCOMPARE(invoice.payerKey, u"agency:acme warranty"_s);
        QCOMPARE(invoice.recipientName, u"  Acme Warranty "_s);
        QCOMPARE(invoice.recipientAddress1, QString());
        QCOMPARE(invoice.recipientCity, QString());
        QCOMPARE(invoice.recipientPostalCode, QString());
        // Only the 4000 booked on the agency's account is billed; the customer's 1000 stays open
        // for an invoice of its own.
        QCOMPARE(invoice.totalCents, 4000);
    }

    void numbersContinueFromTheIssuedOnes_data() {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("next");
        QTest::newRow("first of all") << QStringList{} << u"1000017"_s;
        // 1000017 ends in the right check digit, so its sequence is 100001. The next is 100002,
        // whose check digit is 5.
        QTest::newRow("after a generated one") << QStringList{u"1000017"_s} << u"1000025"_s;
        // The sequences are 100001, 100003 and 100002. The highest decides, not the row stored
        // last, so 100004 follows with check digit 1.
        QTest::newRow("highest sequence wins")
            << QStringList{u"1000017"_s, u"1000033"_s, u"1000025"_s} << u"1000041"_s;
        // Read as a sequence without a check digit: 123456 is followed by 123457, and 4 is
        // appended.
        QTest::newRow("six digits count whole") << QStringList{u"123456"_s} << u"1234574"_s;
        // The check digit for 100001 is 7, not 8, so the whole of 1000018 is taken as the
        // sequence. The next is 1000019 with check digit 8, which makes the number one digit
        // longer.
        QTest::newRow("wrong check digit counts whole")
            << QStringList{u"1000018"_s} << u"10000198"_s;
        QTest::newRow("letters do not count") << QStringList{u"INV-9999999"_s} << u"1000017"_s;
        // The value does not fit the integer type of the sequence, so it is passed over instead of
        // stopping the numbering.
        QTest::newRow("beyond 64 bits does not count")
            << QStringList{u"99999999999999999999"_s} << u"1000017"_s;
    }
    void numbersContinueFromTheIssuedOnes() {
        QFETCH(QStringList, existing);
        QFETCH(QString, next);
        BillingFixture fixture;
        // The rows go in before the repository has issued anything, so it has to find the highest
        // number in the table.
        for (int index = 0; index < existing.size(); ++index)
            insertIssued(fixture.connection(), u"old-%1"_s.arg(index), existing[index]);
        fixture.book(u"e1"_s, adaJob, 1000);
        QCOMPARE(
            fixture.repository.createInvoice(BillingAccount::customer, adaJob, 0).invoiceNumber,
            std::optional(next));
    }

    // Numbers go on from the last one handed out only while it is stored.
    void numbersFollowAFailedIssue() {
        BillingFixture fixture;
        if (fixture.office)
            QSKIP("Failing a chosen write takes the file's temporary triggers.");
        SqliteConnection& connection = fixture.database.connection();
        fixture.book(u"e1"_s, adaJob, 1000);
        QCOMPARE(
            fixture.repository.createInvoice(BillingAccount::customer, adaJob, 0).invoiceNumber,
            std::optional(u"1000017"_s));

        // The second audit row is the issue's, written after the number is drawn.
        fixture.book(u"e2"_s, adaJob, 1000);
        // Only audit writes count here. The entry is booked beforehand because it writes an audit
        // row too, which would shift the count.
        installWriteCountdown(connection, {"accounting_audit"});
        failAtWrite(connection, 2);
        QVERIFY_THROWS_EXCEPTION(
            DatabaseError, fixture.repository.createInvoice(BillingAccount::customer, adaJob, 0));
        // Zero turns the countdown off, so the same call can go through on the second attempt.
        failAtWrite(connection, 0);
        // The failed attempt had drawn 1000025 and lost it with the rollback. Had the repository
        // kept that number in memory, this invoice would be 1000033 and leave a gap.
        QCOMPARE(
            fixture.repository.createInvoice(BillingAccount::customer, adaJob, 0).invoiceNumber,
            std::optional(u"1000025"_s));
    }

    // A number issued by another writer since the last one handed out here
    // counts: on the file another connection, on the server any desk.
    void numbersFollowAnotherWriter() {
        BillingFixture fixture;
        fixture.book(u"e1"_s, adaJob, 1000);
        QCOMPARE(
            fixture.repository.createInvoice(BillingAccount::customer, adaJob, 0).invoiceNumber,
            std::optional(u"1000017"_s));

        // Inserting on the engine's connection is enough here, since the row does not pass through
        // the repository that handed out 1000017.
        if (fixture.office) {
            insertIssued(fixture.connection(), u"elsewhere"_s, u"1000504"_s);
        } else {
            // The second connection uses the same key store and path, because it has to open the
            // very file the repository is working on. It is gone again before the next entry is
            // booked.
            WindowsDatabaseKeyStore keyStore(fixture.database.keyStorePath());
            const QString path = fixture.database.databasePath();
            LocalSqlCipherDatabase other(keyStore, [path] { return path; });
            other.open();
            insertIssued(other.connection(), u"elsewhere"_s, u"1000504"_s);
        }
        fixture.book(u"e2"_s, adaJob, 1000);
        // 1000504 is sequence 100050 with check digit 4, so 100051 follows with check digit 2.
        // Counting on from the number last handed out here would have given 1000025.
        QCOMPARE(
            fixture.repository.createInvoice(BillingAccount::customer, adaJob, 0).invoiceNumber,
            std::optional(u"1000512"_s));
    }

    void numberingStopsAtTheLargestSequence() {
        BillingFixture fixture;
        // The largest signed 64-bit integer. Its last digit is not the check digit of the digits
        // before it, which would be 9, so it counts whole and has no successor.
        insertIssued(fixture.connection(), u"old"_s, u"9223372036854775807"_s);
        fixture.book(u"e1"_s, adaJob, 1000);
        const QStringList before = fixture.dump();
        try {
            fixture.repository.createInvoice(BillingAccount::customer, adaJob, 0);
            QFAIL("an invoice was numbered past the largest sequence");
        } catch (const StateError& error) {
            QCOMPARE(
                error.displayText(),
                u"Bad state: The invoice numbers have reached their largest possible value."_s);
        }
        // The refusal must also take back the draft made on the way to the number.
        QCOMPARE(fixture.dump(), before);
    }

    // Every entry is billed once: a later invoice bills only what came after,
    // so the ledger and the invoices always agree on what is owed.
    void laterInvoicesBillOnlyNewEntries_data() {
        QTest::addColumn<bool>("firstPaid");
        QTest::newRow("first invoice paid") << true;
        QTest::newRow("first invoice open") << false;
    }
    void laterInvoicesBillOnlyNewEntries() {
        QFETCH(bool, firstPaid);
        BillingFixture fixture;
        fixture.book(u"e1"_s, adaJob, 10000, BillingAccount::customer, true);
        fixture.book(u"e2"_s, adaJob, 5000, BillingAccount::customer, true);
        const JobInvoice first =
            fixture.repository.createInvoice(BillingAccount::customer, adaJob, 1000);
        // 10000 and 5000 with ten percent tax each: 11000 + 5500.
        QCOMPARE(first.totalCents, 16500);
        if (firstPaid)
            fixture.repository.postPayment(BillingAccount::customer, 16500, adaJob, u"CHK-1"_s);

        // Puts the second invoice on a later day than the first, so that the order in which they
        // are paid is definite.
        fixture.setLocalDay(QDate(2025, 3, 6));
        fixture.book(u"e3"_s, adaJob, 2000, BillingAccount::customer, true);
        const JobInvoice second =
            fixture.repository.createInvoice(BillingAccount::customer, adaJob, 1000);
        // The first invoice's entries, its tax entry and any payment entry are all in the ledger
        // by now, and none of them may show up as a line.
        QCOMPARE(second.lines.size(), std::size_t(1));
        QCOMPARE(second.lines[0].sourceEntryId, u"e3"_s);
        QCOMPARE(second.taxCents, 200);
        QCOMPARE(second.totalCents, 2200);
        QCOMPARE(second.invoiceNumber, std::optional(u"1000025"_s));
        QCOMPARE(fixture.count("SELECT COUNT(*) AS value FROM billing_entry WHERE category ="
                               " 'Sales Tax';"),
                 2);

        // The second invoice is 2000 plus 200 tax. With the first still open, its 16500 is owed as
        // well.
        const std::int64_t owed = firstPaid ? 2200 : 18700;
        QCOMPARE(ledgerBalance(fixture, adaJob), owed);
        // The report works from open invoices and the ledger sum from entries, so agreement here
        // shows that nothing was billed twice or left out.
        QCOMPARE(fixture.repository.loadAccountingReport(fixture.clock.now()).receivableCents(),
                 owed);

        // What is left without an invoice line is made by the system, such as tax and payment
        // entries, and that does not count as something to bill.
        const QStringList before = fixture.dump();
        try {
            fixture.repository.createInvoice(BillingAccount::customer, adaJob, 1000);
            QFAIL("the same entries were billed again");
        } catch (const StateError& error) {
            QCOMPARE(error.displayText(),
                     u"Bad state: There are no uninvoiced entries for this account."_s);
        }
        QCOMPARE(fixture.dump(), before);

        // Paying what is owed leaves nothing open, oldest first.
        fixture.repository.postPayment(BillingAccount::customer, owed, adaJob, QString());
        // One payment clears both invoices when the first was still open: 16500 on it and 2200 on
        // the second.
        QCOMPARE(ledgerBalance(fixture, adaJob), 0);
        QVERIFY(fixture.repository.loadAccountingReport(fixture.clock.now()).receivables.empty());
    }

    // The day printed on an invoice and booked on its entries is the day on
    // the wall where the work is done, not the day in Greenwich.
    void billingDatesAreLocalCalendarDays_data() {
        QTest::addColumn<QString>("at");
        QTest::addColumn<QDate>("west");
        QTest::addColumn<QDate>("east");
        // At 02:30 UTC a clock five hours behind shows 21:30 on 4 March, and one eight hours ahead
        // shows 10:30 on 5 March.
        QTest::newRow("UTC early morning")
            << u"2025-03-05T02:30:00Z"_s << QDate(2025, 3, 4) << QDate(2025, 3, 5);
        // The same two clocks show 15:00 on 5 March and 04:00 on 6 March, so here it is the
        // eastern day that differs from the UTC one.
        QTest::newRow("UTC evening")
            << u"2025-03-05T20:00:00Z"_s << QDate(2025, 3, 5) << QDate(2025, 3, 6);
    }
    void billingDatesAreLocalCalendarDays() {
        QFETCH(QString, at);
        QFETCH(QDate, west);
        QFETCH(QDate, east);
        const QString expected = dateText(westOfUtc() ? west : east);
        BillingFixture fixture;
        fixture.clock.set(parseInstant(at));
        fixture.book(u"e1"_s, adaJob, 1000, BillingAccount::customer, true);
        const JobInvoice invoice =
            fixture.repository.createInvoice(BillingAccount::customer, adaJob, 1000);
        const AccountPayment payment =
            fixture.repository.postPayment(BillingAccount::customer, 500, adaJob, QString());
        // Voiding books a refund entry beside the payment's entry instead of removing it, which
        // gives the query below a third kind of generated entry to check.
        fixture.repository.voidPayment(payment.paymentId);

        QCOMPARE(fixture.rows("SELECT issue_date FROM invoice;"),
                 QStringList{uR"({"issue_date":"%1"})"_s.arg(expected)});
        // The entry booked by the fixture is left out, so only dates chosen by the repository are
        // compared. Sorting by category makes the order definite.
        QCOMPARE(
            fixture.rows("SELECT category, entry_date FROM billing_entry WHERE entry_id <>"
                         " 'e1' ORDER BY category;"),
            (QStringList{uR"({"category":"Customer Payment","entry_date":"%1"})"_s.arg(expected),
                         uR"({"category":"Customer Refund","entry_date":"%1"})"_s.arg(expected),
                         uR"({"category":"Sales Tax","entry_date":"%1"})"_s.arg(expected)}));
        QCOMPARE(invoice.issueDate, std::optional(parseDateText(expected)));
    }

    void listsDraftsFirstThenNewestNumberWithPostedPayments() {
        BillingFixture fixture;
        const JobInvoice first = fixture.invoiceOn(QDate(2025, 3, 1), adaJob, 10000);
        fixture.invoiceOn(QDate(2025, 3, 2), adaJob, 4000);
        fixture.book(u"e-draft"_s, adaJob, 700);
        // Its entry was booked after both invoices were issued, so it is billed by the draft
        // alone.
        fixture.insertDraft(u"d1"_s, adaJob, BillingAccount::customer, 0, {u"e-draft"_s});

        fixture.setLocalDay(QDate(2025, 3, 3));
        const AccountPayment voided =
            fixture.repository.postPayment(BillingAccount::customer, 3000, adaJob, u"CHK-1"_s);
        fixture.repository.voidPayment(voided.paymentId);
        // Gives the second payment a later time than the voided one.
        fixture.clock.advance(hours(1));
        const AccountPayment kept =
            fixture.repository.postPayment(BillingAccount::customer, 2500, adaJob, u"CHK-2"_s);

        const auto invoices = fixture.repository.listInvoices(adaJob);
        // The draft has no number and comes first; the issued ones follow from the highest number
        // down.
        QCOMPARE(invoiceNumbers(invoices), (QStringList{u"draft"_s, u"1000025"_s, u"1000017"_s}));
        QCOMPARE(invoices[0].lines.size(), std::size_t(1));
        QVERIFY(invoices[0].payments.empty());
        QVERIFY(invoices[1].payments.empty());
        const JobInvoice& paid = invoices[2];
        QCOMPARE(paid.invoiceId, first.invoiceId);
        QCOMPARE(paid.lines.at(0).entryDate, QDate(2025, 3, 1));
        // The whole 2500 went to the older invoice, which is why the newer one has no payments
        // above. The voided 3000 is missing from the history and no longer lowers the balance.
        QCOMPARE(paid.payments, (std::vector<InvoicePaymentHistory>{
                                    {kept.paymentId, kept.createdAt, u"CHK-2"_s, 2500}}));
        QCOMPARE(paid.paymentsReceivedCents(), 2500);
        QCOMPARE(paid.balanceDueCents(), 7500);
        // An unknown job gives an empty list, not an error.
        QVERIFY(fixture.repository.listInvoices(u"no-such-job"_s).empty());
    }

    // On a shared server another desk may invoice the job while its invoices
    // are read: the list is the invoices as they stood when it began, each
    // with all of its lines.
    void listingMeetsAnInvoiceMadeMeanwhile() {
        BillingFixture fixture;
        const JobInvoice first = fixture.invoiceOn(QDate(2025, 3, 1), adaJob, 10000);
        // Sits between the second repository and the same database, so that work can be slipped in
        // just before a chosen statement.
        AnotherDeskFirst desk(engineSource(fixture.database, fixture.office));
        SqlCipherCustomerJobRepository thisDesk(desk, fixture.clock);
        // Runs when the lines are about to be read. The other invoice goes through the fixture's
        // own repository, as a different desk would do it.
        desk.beforeStatement(invoice_sql::listJobInvoiceLines,
                             [&] { fixture.invoiceOn(QDate(2025, 3, 2), adaJob, 4000); });
        QCOMPARE(thisDesk.listInvoices(adaJob), std::vector<JobInvoice>{first});
        // Without this the comparison above would also pass if the other desk had never acted.
        QVERIFY(desk.changed());
        // A fresh listing shows both, so the second invoice was really stored and only the earlier
        // reading left it out.
        QCOMPARE(invoiceNumbers(fixture.repository.listInvoices(adaJob)),
                 (QStringList{u"1000025"_s, u"1000017"_s}));
    }

    void defaultRateIsTakenOnlyWhenUsable_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<std::optional<std::int64_t>>("rate");
        QTest::newRow("zero") << u"0"_s << std::optional<std::int64_t>(0);
        QTest::newRow("rate") << u"725"_s << std::optional<std::int64_t>(725);
        // 10000 basis points are 100 percent, the highest rate accepted. Anything outside 0 to
        // 10000, or not a whole number, gives no default rather than a corrected one.
        QTest::newRow("whole") << u"10000"_s << std::optional<std::int64_t>(10000);
        QTest::newRow("letters") << u"abc"_s << std::optional<std::int64_t>();
        QTest::newRow("negative") << u"-1"_s << std::optional<std::int64_t>();
        QTest::newRow("above whole") << u"10001"_s << std::optional<std::int64_t>();
        QTest::newRow("empty") << u""_s << std::optional<std::int64_t>();
        QTest::newRow("decimal") << u"7.25"_s << std::optional<std::int64_t>();
        QTest::newRow("huge") << u"99999999999999999999"_s << std::optional<std::int64_t>();
    }
    void defaultRateIsTakenOnlyWhenUsable() {
        QFETCH(QString, stored);
        QFETCH(std::optional<std::int64_t>, rate);
        BillingFixture fixture;
        QCOMPARE(fixture.repository.getDefaultSalesTaxRateBasisPoints(), std::nullopt);
        // Written straight into the table, since the values to be turned down have to get there
        // without passing through the repository.
        fixture.connection().execute(
            "INSERT INTO application_metadata (metadata_key, metadata_value) VALUES"
            " ('accounting.default_sales_tax_rate_basis_points', ?);",
            {stored});
        QCOMPARE(fixture.repository.getDefaultSalesTaxRateBasisPoints(), rate);
    }

    void draftsAreIssuedOnceAndDeletedOnlyWhileDrafts() {
        BillingFixture fixture;
        fixture.book(u"e1"_s, adaJob, 1005, BillingAccount::customer, true);
        fixture.insertDraft(u"d1"_s, adaJob, BillingAccount::customer, 1000, {u"e1"_s});
        const QString draft = fixture.rows("SELECT * FROM invoice;").value(0);

        const JobInvoice issued = fixture.repository.issueInvoice(u"d1"_s);
        QCOMPARE(issued.state, InvoiceState::issued);
        QCOMPARE(issued.invoiceNumber, std::optional(u"1000017"_s));
        QCOMPARE(issued.invoiceTaxEntryId, std::optional(u"invoice-tax:d1"_s));
        // Ten percent of 1005 is 100.5, rounded up to 101. The stored draft carries the rate, so
        // issuing takes none as an argument.
        QCOMPARE(issued.taxCents, 101);
        QCOMPARE(fixture.count("SELECT amount_cents AS value FROM billing_entry WHERE entry_id ="
                               " 'invoice-tax:d1';"),
                 101);
        const AuditRow audit = fixture.audits().back();
        QCOMPARE(audit.action, u"issued"_s);
        // The image taken before the issue must be the draft exactly as it was stored.
        QCOMPARE(audit.beforeJson, draft);
        QCOMPARE(audit.afterJson, fixture.rows("SELECT * FROM invoice;").value(0));

        // Issuing again, or deleting what is issued or missing, changes nothing.
        const QStringList before = fixture.dump();
        // A repeated issue returns the invoice as it is, with the same number, and adds neither a
        // tax entry nor an audit row.
        QCOMPARE(fixture.repository.issueInvoice(u"d1"_s), issued);
        fixture.repository.deleteInvoiceDraft(u"d1"_s);
        fixture.repository.deleteInvoiceDraft(u"d-missing"_s);
        QCOMPARE(fixture.dump(), before);
    }

    // A draft left by an earlier release may bill what another invoice has
    // issued since, or an entry the system made; issuing it would bill the
    // amount and its tax a second time.
    void aDraftBillingWhatIsBilledElsewhereIsNotIssued_data() {
        // The column holds a function because the entries must be made in the same database as the
        // draft, and the fixture exists only once the test runs.
        QTest::addColumn<DraftEntries>("entriesOfTheDraft");
        // Only e1 has been billed; e2 is still free and is named first. One entry billed elsewhere
        // is enough to refuse the whole draft.
        QTest::newRow("an entry another draft's issue billed")
            << DraftEntries([](BillingFixture& f) {
                   f.book(u"e1"_s, adaJob, 10000, BillingAccount::customer, true);
                   f.book(u"e2"_s, adaJob, 5000);
                   f.insertDraft(u"d-first"_s, adaJob, BillingAccount::customer, 1000, {u"e1"_s});
                   f.repository.issueInvoice(u"d-first"_s);
                   return QStringList{u"e2"_s, u"e1"_s};
               });
        QTest::newRow("an invoice's tax entry") << DraftEntries([](BillingFixture& f) {
            f.book(u"e1"_s, adaJob, 10000, BillingAccount::customer, true);
            const JobInvoice issued =
                f.repository.createInvoice(BillingAccount::customer, adaJob, 1000);
            return QStringList{*issued.invoiceTaxEntryId};
        });
        QTest::newRow("a payment's allocation entry") << DraftEntries([](BillingFixture& f) {
            f.invoiceOn(QDate(2025, 3, 5), adaJob, 4000);
            const AccountPayment payment =
                f.repository.postPayment(BillingAccount::customer, 4000, adaJob, QString());
            return QStringList{payment.allocations.at(0).generatedEntryId};
        });
        QTest::newRow("a voided payment's entry") << DraftEntries([](BillingFixture& f) {
            f.invoiceOn(QDate(2025, 3, 5), adaJob, 4000);
            const AccountPayment payment =
                f.repository.postPayment(BillingAccount::customer, 4000, adaJob, QString());
            // The void makes an entry of its own, whose id is derived from the allocation it
            // reverses.
            f.repository.voidPayment(payment.paymentId);
            return QStringList{u"payment-void:"_s + payment.allocations.at(0).allocationId};
        });
    }
    void aDraftBillingWhatIsBilledElsewhereIsNotIssued() {
        QFETCH(DraftEntries, entriesOfTheDraft);
        BillingFixture fixture;
        // The function runs while the arguments are being evaluated, so the entries it returns are
        // in the table before the draft refers to them.
        fixture.insertDraft(u"d-old"_s, adaJob, BillingAccount::customer, 1000,
                            entriesOfTheDraft(fixture));
        const QStringList before = fixture.dump();
        try {
            fixture.repository.issueInvoice(u"d-old"_s);
            QFAIL("the draft was issued");
        } catch (const StateError& error) {
            QCOMPARE(error.displayText(),
                     u"Bad state: This invoice draft bills entries that are already invoiced or "
                     u"that the system made. Delete the draft and create a new invoice."_s);
        }
        // The refusal leaves the draft in place, so the user can still delete it as the message
        // says.
        QCOMPARE(fixture.dump(), before);
    }

    void deletingADraftKeepsItsEntries() {
        BillingFixture fixture;
        fixture.book(u"e1"_s, adaJob, 1000);
        fixture.book(u"e2"_s, adaJob, 2000);
        fixture.insertDraft(u"d1"_s, adaJob, BillingAccount::customer, 0, {u"e1"_s, u"e2"_s});
        const QString draft = fixture.rows("SELECT * FROM invoice;").value(0);
        fixture.repository.deleteInvoiceDraft(u"d1"_s);
        QCOMPARE(fixture.count("SELECT COUNT(*) AS value FROM invoice;"), 0);
        // The lines go with their invoice, but the entries they were made from stay in the ledger.
        QCOMPARE(fixture.count("SELECT COUNT(*) AS value FROM invoice_line;"), 0);
        QCOMPARE(fixture.count("SELECT COUNT(*) AS value FROM billing_entry;"), 2);
        const AuditRow audit = fixture.audits().back();
        QCOMPARE(audit.action, u"draft_deleted"_s);
        QCOMPARE(audit.recordId, u"d1"_s);
        QCOMPARE(audit.beforeJson, draft);
        // A deletion has a before image and no after image, the reverse of a creation.
        QCOMPARE(audit.afterJson, QString());
        QCOMPARE(audit.payerKey, u"customer:c-ada"_s);
        // Its entries can be billed again.
        QCOMPARE(fixture.repository.createInvoice(BillingAccount::customer, adaJob, 0).totalCents,
                 3000);
    }

    // On a shared server another desk may issue the draft, or change what it
    // bills, between the first look and the deletion: an issued invoice stays
    // with no deletion audited, and a deleted draft is audited as it was.
    void deletingADraftMeetsWhatAnotherDeskDidFirst_data() {
        QTest::addColumn<bool>("issuedMeanwhile");
        QTest::newRow("issued meanwhile") << true;
        QTest::newRow("its entry edited meanwhile") << false;
    }
    void deletingADraftMeetsWhatAnotherDeskDidFirst() {
        QFETCH(bool, issuedMeanwhile);
        BillingFixture fixture;
        // Kept so that the other desk can later save a changed version of the same entry.
        BillingEntry entry = fixture.book(u"e1"_s, adaJob, 1000);
        fixture.insertDraft(u"d1"_s, adaJob, BillingAccount::customer, 0, {u"e1"_s});
        AnotherDeskFirst desk(engineSource(fixture.database, fixture.office));
        SqlCipherCustomerJobRepository thisDesk(desk, fixture.clock);
        // A different user from the fixture's, so the audit shows which desk made the deletion.
        thisDesk.setActingUser(u"user-grace"_s);
        // Fires after the deletion has taken its first look and before its transaction begins, so
        // only a second look inside the transaction can notice the change.
        desk.beforeNextTransaction([&] {
            if (issuedMeanwhile) {
                fixture.repository.issueInvoice(u"d1"_s);
                return;
            }
            entry.amountCents = 1500;
            fixture.repository.saveBillingEntry(entry);
        });

        thisDesk.deleteInvoiceDraft(u"d1"_s);
        QVERIFY(desk.changed());
        const auto audits = fixture.audits();
        if (issuedMeanwhile) {
            QCOMPARE(fixture.rows("SELECT state, invoice_number FROM invoice;"),
                     QStringList{uR"({"state":"issued","invoice_number":"1000017"})"_s});
            // The first audit row is the booking of e1, and storing the draft wrote none. The
            // issue stands alone after it, so the deletion that came too late left no trace.
            QCOMPARE(fixture.auditActions().mid(1), QStringList{u"invoice issued"_s});
        } else {
            QCOMPARE(fixture.count("SELECT COUNT(*) AS value FROM invoice;"), 0);
            // Saving the entry rewrites the draft that bills it and audits the draft first, then
            // the entry. With the booking at index 0, the deletion is at index 3.
            QCOMPARE(fixture.auditActions().mid(1),
                     (QStringList{u"invoice draft_entry_updated"_s, u"billing_entry updated"_s,
                                  u"invoice draft_deleted"_s}));
            // The draft was 1000 when the deletion first looked and 1500 when it was deleted; the
            // audit must hold the latter.
            QCOMPARE(member(audits[3].beforeJson, "total_cents"), u"1500"_s);
            QCOMPARE(audits[3].beforeJson, audits[1].afterJson);
            QCOMPARE(audits[3].actor, u"user-grace"_s);
        }
    }

    void activityRunsFromLinesThroughTaxToPayments() {
        // Built by hand, because the activity is computed from the invoice object alone and needs
        // no database.
        JobInvoice invoice;
        invoice.state = InvoiceState::issued;
        invoice.issueDate = QDate(2025, 3, 5);
        invoice.issuedAt = instant(u"2025-03-05T15:00:00Z");
        invoice.taxCents = 73;
        invoice.totalCents = 1573;
        invoice.lines = {
            {u"l1"_s, u"i1"_s, u"e1"_s, QDate(2025, 3, 3), 0, u"Labor Charge"_s, u"Visit"_s, 1000,
             true, 73},
            {u"l2"_s, u"i1"_s, u"e2"_s, QDate(2025, 3, 1), 1, u"Parts"_s, QString(), 500, false, 0},
        };
        invoice.payments = {
            {u"p1"_s, instant(u"2025-03-07T15:00:00Z"), u"CHK-9"_s, 1000},
            {u"p2"_s, instant(u"2025-03-08T15:00:00Z"), QString(), 73},
        };
        const auto rows = invoiceActivity(invoice);
        QStringList labels;
        QList<qint64> amounts;
        QList<qint64> balances;
        for (const InvoiceActivityRow& row : rows) {
            labels << row.label;
            amounts << row.amountCents;
            balances << row.runningBalanceCents;
        }
        // Lines run by date, not position: the parts of 1 March come before the labor of 3 March.
        // A missing description leaves the bare category, and a payment without a reference gets a
        // general label.
        QCOMPARE(labels, (QStringList{u"Parts"_s, u"Labor Charge - Visit"_s, u"Sales tax"_s,
                                      u"Payment CHK-9"_s, u"Payment received"_s}));
        QCOMPARE(amounts, (QList<qint64>{500, 1000, 73, -1000, -73}));
        // 500 + 1000 + 73 comes to the total of 1573; the payments of 1000 and 73 then leave 500.
        QCOMPARE(balances, (QList<qint64>{500, 1500, 1573, 573, 500}));
        // Noon less twelve hours: a line is dated at the start of its day in the local zone.
        QCOMPARE(rows[0].date, localNoon(QDate(2025, 3, 1)) - hours(12));
        QCOMPARE(rows[2].date, *invoice.issuedAt);
        QCOMPARE(rows.back().runningBalanceCents, invoice.balanceDueCents());

        // Without the instant of issue the tax falls at the start of the issue day,
        // after the lines of that day.
        invoice.issuedAt.reset();
        // Moves the labor line to the issue day, so it and the tax have the same instant and only
        // the order of the kinds can decide between them.
        invoice.lines[0].entryDate = QDate(2025, 3, 5);
        const auto undated = invoiceActivity(invoice);
        QCOMPARE(undated[1].label, u"Labor Charge - Visit"_s);
        QCOMPARE(undated[2].label, u"Sales tax"_s);
        QCOMPARE(undated[2].date, undated[1].date);
    }
};

TOLVANE_TEST_CLASS(InvoiceTest)
#include "invoice_test.moc"
