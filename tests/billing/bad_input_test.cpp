#include "billing_fixture.h"
#include "platform/errors.h"
#include "support/test_registry.h"

#include <QTest>

#include <functional>
#include <map>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

namespace {

// Ada's first job with an entry on an issued, taxed invoice that a payment
// paid and a voided payment had paid, an entry on an old draft, and a free
// entry; her second job (no agency) with an agency entry.
struct BookedBusiness : BillingFixture {
    BookedBusiness() {
        book(u"e-issued"_s, adaJob, 10000, BillingAccount::customer, true);
        repository.createInvoice(BillingAccount::customer, adaJob, 1000);
        const AccountPayment voided =
            repository.postPayment(BillingAccount::customer, 300, adaJob, QString());
        repository.voidPayment(voided.paymentId);
        repository.postPayment(BillingAccount::customer, 500, adaJob, QString());
        book(u"e-draft"_s, adaJob, 700);
        insertDraft(u"d1"_s, adaJob, BillingAccount::customer, 0, {u"e-draft"_s});
        book(u"e-free"_s, adaJob, 900);
        book(u"e-orphan"_s, adaSecondJob, 400, BillingAccount::agency);
    }

    QString firstId(std::string_view sql) {
        return *connection().queryOne(sql, {}, [](const SqlRow& row) { return row.text("id"); });
    }
    BillingEntry entry(const QString& entryId) {
        return *connection().queryOne(
            "SELECT * FROM billing_entry WHERE entry_id = ?;", {entryId}, [](const SqlRow& row) {
                BillingEntry entry;
                entry.entryId = row.text("entry_id");
                entry.jobId = row.text("job_id");
                entry.entryDate = QDate(2025, 3, 5);
                entry.account = billingAccountFromName(row.text("account"));
                entry.category = row.text("category");
                entry.amountCents = row.integer("amount_cents") + 1;
                entry.createdAt = parseInstant(row.text("created_at"));
                entry.updatedAt = entry.createdAt;
                return entry;
            });
    }
    void rewrite(const QString& entryId) { repository.saveBillingEntry(entry(entryId)); }
    QString taxEntry() {
        return firstId(
            "SELECT invoice_tax_entry_id AS id FROM invoice WHERE invoice_tax_entry_id IS"
            " NOT NULL;");
    }
    QString allocationEntry() {
        return firstId("SELECT generated_entry_id AS id FROM payment_allocation;");
    }
    QString voidEntry() {
        return firstId("SELECT entry_id AS id FROM billing_entry WHERE entry_id LIKE"
                       " 'payment-void:%';");
    }
    QString payment(const char* state) {
        return *connection().queryOne("SELECT payment_id FROM account_payment WHERE state = ?;",
                                      {QString::fromLatin1(state)},
                                      [](const SqlRow& row) { return row.text("payment_id"); });
    }
};

using Operation = std::function<void(BookedBusiness&)>;

const std::map<QString, Operation>& operations() {
    static const std::map<QString, Operation> all{
        {u"rate below 0"_s,
         [](auto& f) { f.repository.createInvoice(BillingAccount::customer, adaJob, -1); }},
        {u"rate above 10000"_s,
         [](auto& f) { f.repository.createInvoice(BillingAccount::customer, adaJob, 10001); }},
        {u"invoice of a missing job"_s,
         [](auto& f) { f.repository.createInvoice(BillingAccount::customer, u"j-none"_s, 0); }},
        {u"agency invoice without agency"_s,
         [](auto& f) { f.repository.createInvoice(BillingAccount::agency, adaSecondJob, 0); }},
        {u"nothing to invoice"_s,
         [](auto& f) { f.repository.createInvoice(BillingAccount::customer, graceJob, 0); }},
        {u"issue a missing draft"_s, [](auto& f) { f.repository.issueInvoice(u"i-none"_s); }},
        {u"payment of 0"_s,
         [](auto& f) { f.repository.postPayment(BillingAccount::customer, 0, adaJob, QString()); }},
        {u"negative payment"_s,
         [](auto& f) {
             f.repository.postPayment(BillingAccount::customer, -5, adaJob, QString());
         }},
        {u"payment of a missing job"_s,
         [](auto& f) {
             f.repository.postPayment(BillingAccount::customer, 100, u"j-none"_s, QString());
         }},
        {u"agency payment without agency"_s,
         [](auto& f) {
             f.repository.postPayment(BillingAccount::agency, 100, adaSecondJob, QString());
         }},
        {u"void a missing payment"_s, [](auto& f) { f.repository.voidPayment(u"p-none"_s); }},
        {u"void a voided payment"_s,
         [](auto& f) { f.repository.voidPayment(f.payment("voided")); }},
        {u"rewrite a tax entry"_s, [](auto& f) { f.rewrite(f.taxEntry()); }},
        {u"rewrite an applied payment"_s, [](auto& f) { f.rewrite(f.allocationEntry()); }},
        {u"rewrite a reversed payment"_s, [](auto& f) { f.rewrite(f.voidEntry()); }},
        {u"rewrite a new entry under a reversal's name"_s,
         [](auto& f) {
             BillingEntry entry = f.entry(u"e-free"_s);
             entry.entryId = u"payment-void:none"_s;
             f.repository.saveBillingEntry(entry);
         }},
        {u"delete a tax entry"_s, [](auto& f) { f.repository.deleteBillingEntry(f.taxEntry()); }},
        {u"delete an applied payment"_s,
         [](auto& f) { f.repository.deleteBillingEntry(f.allocationEntry()); }},
        {u"delete a reversed payment"_s,
         [](auto& f) { f.repository.deleteBillingEntry(f.voidEntry()); }},
        {u"rewrite an issued entry"_s, [](auto& f) { f.rewrite(u"e-issued"_s); }},
        {u"delete an issued entry"_s,
         [](auto& f) { f.repository.deleteBillingEntry(u"e-issued"_s); }},
        {u"move a draft's entry to the agency"_s,
         [](auto& f) {
             BillingEntry entry = f.entry(u"e-draft"_s);
             entry.account = BillingAccount::agency;
             f.repository.saveBillingEntry(entry);
         }},
        {u"signed out: save an entry"_s, [](auto& f) { f.rewrite(u"e-free"_s); }},
        {u"signed out: delete an entry"_s,
         [](auto& f) { f.repository.deleteBillingEntry(u"e-free"_s); }},
        {u"signed out: create an invoice"_s,
         [](auto& f) { f.repository.createInvoice(BillingAccount::customer, adaJob, 0); }},
        {u"signed out: issue a draft"_s, [](auto& f) { f.repository.issueInvoice(u"d1"_s); }},
        {u"signed out: delete a draft"_s,
         [](auto& f) { f.repository.deleteInvoiceDraft(u"d1"_s); }},
        {u"signed out: post a payment"_s,
         [](auto& f) {
             f.repository.postPayment(BillingAccount::customer, 100, adaJob, QString());
         }},
        {u"signed out: void a payment"_s,
         [](auto& f) { f.repository.voidPayment(f.payment("posted")); }},
    };
    return all;
}

} // namespace

class BadInputTest : public QObject {
    Q_OBJECT

private slots:
    void refusalsLeaveEveryTableAsItWas_data() {
        QTest::addColumn<QString>("message");
        const QString signedOut =
            u"Bad state: An authenticated user is required for job history."_s;
        const QString rewrite =
            u"Bad state: Invoice tax and allocated payment entries cannot be rewritten."_s;
        const QString remove =
            u"Bad state: Invoice tax and allocated payment entries cannot be deleted."_s;
        const QString noAgency = u"Bad state: The job has no agency for an agency payment."_s;
        const std::map<QString, QString> messages{
            {u"rate below 0"_s, u"Invalid argument (taxRateBasisPoints): -1"_s},
            {u"rate above 10000"_s, u"Invalid argument (taxRateBasisPoints): 10001"_s},
            {u"invoice of a missing job"_s, u"Bad state: The invoice job was not found."_s},
            {u"agency invoice without agency"_s, noAgency},
            {u"nothing to invoice"_s,
             u"Bad state: There are no uninvoiced entries for this account."_s},
            {u"issue a missing draft"_s,
             u"Bad state: This invoice draft no longer exists. Refresh Billing and create a new"
             u" invoice if charges remain."_s},
            {u"payment of 0"_s, u"Invalid argument (amountCents): 0"_s},
            {u"negative payment"_s, u"Invalid argument (amountCents): -5"_s},
            {u"payment of a missing job"_s, u"Bad state: The payment job was not found."_s},
            {u"agency payment without agency"_s, noAgency},
            {u"void a missing payment"_s, u"Bad state: The posted payment was not found."_s},
            {u"void a voided payment"_s, u"Bad state: The posted payment was not found."_s},
            {u"rewrite a tax entry"_s, rewrite},
            {u"rewrite an applied payment"_s, rewrite},
            {u"rewrite a reversed payment"_s, rewrite},
            {u"rewrite a new entry under a reversal's name"_s, rewrite},
            {u"delete a tax entry"_s, remove},
            {u"delete an applied payment"_s, remove},
            {u"delete a reversed payment"_s, remove},
            {u"rewrite an issued entry"_s,
             u"Bad state: This entry is part of an issued invoice and cannot be changed. Enter an"
             u" adjustment instead."_s},
            {u"delete an issued entry"_s,
             u"Bad state: This entry is part of an issued invoice and cannot be deleted."_s},
            {u"move a draft's entry to the agency"_s,
             u"Bad state: Delete the draft invoice before moving this entry to another account."_s},
        };
        for (const auto& [operation, unused] : operations()) {
            const auto known = messages.find(operation);
            QTest::newRow(qPrintable(operation))
                << (known != messages.end() ? known->second : signedOut);
        }
    }
    void refusalsLeaveEveryTableAsItWas() {
        QFETCH(QString, message);
        const QString operation = QString::fromLatin1(QTest::currentDataTag());
        BookedBusiness fixture;
        if (operation.startsWith(u"signed out: "_s))
            fixture.repository.clearActingUser();
        const QStringList before = fixture.dump();
        try {
            operations().at(operation)(fixture);
            QFAIL("the operation was not refused");
        } catch (const TolvaneError& error) {
            QCOMPARE(error.displayText(), message);
        }
        QCOMPARE(fixture.dump(), before);
    }
};

TOLVANE_TEST_CLASS(BadInputTest)
#include "bad_input_test.moc"
