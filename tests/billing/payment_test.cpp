#include "billing/payment_sql.h"
#include "billing_fixture.h"
#include "platform/errors.h"
#include "support/test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;
using namespace std::chrono;

namespace {

// invoice number -> amount applied, in the payment's order.
QStringList applications(const AccountPayment& payment) {
    QStringList applied;
    for (const PaymentAllocation& allocation : payment.allocations)
        applied << u"%1:%2"_s.arg(allocation.invoiceNumber).arg(allocation.amountCents);
    return applied;
}

// Invoice number -> what is still owed on it, oldest first.
QStringList openInvoices(BillingFixture& fixture) {
    QStringList open;
    for (const ReceivableReportRow& row :
         fixture.repository.loadAccountingReport(fixture.clock.now()).receivables)
        open << u"%1:%2"_s.arg(row.invoiceNumber).arg(row.outstandingCents);
    return open;
}

// category amount, for the generated entries of a job.
QStringList paymentEntries(BillingFixture& fixture, const QString& jobId) {
    QStringList entries;
    // In the order written; these entries are never rewritten, so on the
    // server their physical order is that order.
    const std::string_view sql =
        fixture.office ? "SELECT category, amount_cents, description, reference FROM billing_entry"
                         " WHERE job_id = ? AND entry_id LIKE 'payment-%' ORDER BY ctid;"
                       : "SELECT category, amount_cents, description, reference FROM billing_entry"
                         " WHERE job_id = ? AND (entry_id GLOB 'payment-*') ORDER BY rowid;";
    fixture.connection().forEachRow(sql, {jobId}, [&](const SqlRow& row) {
        entries << u"%1 %2 %3 %4"_s.arg(row.text("category"))
                       .arg(row.integer("amount_cents"))
                       .arg(row.text("description"), row.text("reference"));
    });
    return entries;
}

// Two open invoices of Ada's first job: 10000 issued on 1 March (1000017) and
// 5000 on 2 March (1000025).
struct TwoOpenInvoices : BillingFixture {
    TwoOpenInvoices() {
        invoiceOn(QDate(2025, 3, 1), adaJob, 10000);
        invoiceOn(QDate(2025, 3, 2), adaJob, 5000);
        setLocalDay(QDate(2025, 3, 4));
    }
};

} // namespace

class PaymentTest : public QObject {
    Q_OBJECT

private slots:
    void paymentsPayOldestInvoicesFirst_data() {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<QStringList>("applied");
        QTest::addColumn<qint64>("unapplied");
        QTest::addColumn<QStringList>("stillOpen");
        QTest::newRow("part of the newer")
            << qint64(12000) << QStringList{u"1000017:10000"_s, u"1000025:2000"_s} << qint64(0)
            << QStringList{u"1000025:3000"_s};
        QTest::newRow("more than owed")
            << qint64(20000) << QStringList{u"1000017:10000"_s, u"1000025:5000"_s} << qint64(5000)
            << QStringList{};
        QTest::newRow("one cent") << qint64(1) << QStringList{u"1000017:1"_s} << qint64(0)
                                  << QStringList{u"1000017:9999"_s, u"1000025:5000"_s};
    }
    void paymentsPayOldestInvoicesFirst() {
        QFETCH(qint64, amount);
        QFETCH(QStringList, applied);
        QFETCH(qint64, unapplied);
        QFETCH(QStringList, stillOpen);
        TwoOpenInvoices fixture;
        const AccountPayment payment = fixture.repository.postPayment(
            BillingAccount::customer, amount, adaJob, u"  CHK-100 "_s);
        QCOMPARE(payment.amountCents, amount);
        QCOMPARE(payment.unappliedCents, unapplied);
        QCOMPARE(payment.appliedCents(), amount - unapplied);
        QCOMPARE(payment.reference, u"CHK-100"_s);
        QCOMPARE(payment.state, AccountPaymentState::posted);
        QCOMPARE(payment.payerKey, u"customer:c-ada"_s);
        QCOMPARE(payment.createdByUserId, u"user-ada"_s);
        QCOMPARE(payment.createdAt, fixture.clock.now());
        QCOMPARE(applications(payment), applied);
        QCOMPARE(openInvoices(fixture), stillOpen);

        QStringList expectedEntries;
        for (const PaymentAllocation& allocation : payment.allocations) {
            QCOMPARE(allocation.generatedEntryId,
                     u"payment-allocation:"_s + allocation.allocationId);
            QCOMPARE(allocation.jobId, adaJob);
            expectedEntries << u"Customer Payment -%1 Payment applied to invoice %2. CHK-100"_s
                                   .arg(allocation.amountCents)
                                   .arg(allocation.invoiceNumber);
        }
        QCOMPARE(paymentEntries(fixture, adaJob), expectedEntries);
        // The stored allocations are what the payment reports.
        QCOMPARE(fixture.rows("SELECT amount_cents FROM payment_allocation ORDER BY allocation_id;")
                     .size(),
                 applied.size());
        QCOMPARE(fixture.repository.listPaymentsForJob(adaJob),
                 std::vector<AccountPayment>{payment});

        const auto audits = fixture.audits();
        QCOMPARE(audits.back().action, u"posted"_s);
        QCOMPARE(audits.back().recordType, u"payment"_s);
        QCOMPARE(audits.back().jobId, std::nullopt);
        QCOMPARE(audits.back().payerKey, u"customer:c-ada"_s);
        QCOMPARE(audits.back().beforeJson, QString());
        QCOMPARE(audits.back().afterJson, fixture.rows("SELECT * FROM account_payment;").value(0));
    }

    // On a shared server another desk may post a payment while the list is
    // read: the list is the payments as they stood when it began, each with
    // all of its allocations.
    void listingMeetsAPaymentPostedMeanwhile() {
        TwoOpenInvoices fixture;
        const AccountPayment first =
            fixture.repository.postPayment(BillingAccount::customer, 1000, adaJob, u"CHK-1"_s);
        AnotherDeskFirst desk(engineSource(fixture.database, fixture.office));
        SqlCipherCustomerJobRepository thisDesk(desk, fixture.clock);
        desk.beforeStatement(payment_sql::listPayerAllocations, [&] {
            fixture.clock.advance(minutes(1));
            fixture.repository.postPayment(BillingAccount::customer, 12000, adaJob, u"CHK-2"_s);
        });
        QCOMPARE(thisDesk.listPaymentsForJob(adaJob), std::vector<AccountPayment>{first});
        QVERIFY(desk.changed());
        QCOMPARE(fixture.repository.listPaymentsForJob(adaJob).size(), 2U);
    }

    void sameDayInvoicesArePaidInNumberOrder() {
        BillingFixture fixture;
        fixture.invoiceOn(QDate(2025, 3, 1), adaJob, 3000);
        fixture.invoiceOn(QDate(2025, 3, 1), adaJob, 3000);
        const AccountPayment payment =
            fixture.repository.postPayment(BillingAccount::customer, 4000, adaJob, QString());
        QCOMPARE(applications(payment), (QStringList{u"1000017:3000"_s, u"1000025:1000"_s}));
    }

    void aPaymentPaysTheSamePayersOtherJobs() {
        BillingFixture fixture;
        fixture.invoiceOn(QDate(2025, 3, 1), adaSecondJob, 3000);
        fixture.invoiceOn(QDate(2025, 3, 2), adaJob, 2000, BillingAccount::agency);
        fixture.invoiceOn(QDate(2025, 3, 3), graceJob, 1500, BillingAccount::agency);
        fixture.invoiceOn(QDate(2025, 3, 3), graceJob, 900);

        // Ada's customer payment, posted from her first job, pays her second.
        const AccountPayment customer =
            fixture.repository.postPayment(BillingAccount::customer, 3000, adaJob, QString());
        QCOMPARE(applications(customer), QStringList{u"1000017:3000"_s});
        QCOMPARE(customer.allocations.at(0).jobId, adaSecondJob);
        QCOMPARE(paymentEntries(fixture, adaSecondJob).size(), 1);
        QVERIFY(paymentEntries(fixture, adaJob).isEmpty());

        // The agency pays across customers; Grace's own invoice stays open.
        const AccountPayment agency =
            fixture.repository.postPayment(BillingAccount::agency, 5000, graceJob, u"EFT"_s);
        QCOMPARE(agency.payerKey, u"agency:acme warranty"_s);
        QCOMPARE(applications(agency), (QStringList{u"1000025:2000"_s, u"1000033:1500"_s}));
        QCOMPARE(agency.unappliedCents, 1500);
        QCOMPARE(paymentEntries(fixture, adaJob),
                 QStringList{u"Agency Payment -2000 Payment applied to invoice 1000025. EFT"_s});
        QCOMPARE(openInvoices(fixture), QStringList{u"1000041:900"_s});
    }

    void unappliedCreditIsNeverAppliedLater() {
        BillingFixture fixture;
        const AccountPayment payment =
            fixture.repository.postPayment(BillingAccount::customer, 2500, adaJob, QString());
        QVERIFY(payment.allocations.empty());
        QCOMPARE(payment.unappliedCents, 2500);
        QCOMPARE(fixture.count("SELECT COUNT(*) AS value FROM billing_entry;"), 0);

        fixture.invoiceOn(QDate(2025, 3, 6), adaJob, 1000);
        QCOMPARE(openInvoices(fixture), QStringList{u"1000017:1000"_s});
        QCOMPARE(fixture.repository.listPaymentsForJob(adaJob).at(0).unappliedCents, 2500);
        const AccountingReportSnapshot report =
            fixture.repository.loadAccountingReport(fixture.clock.now());
        QCOMPARE(report.unappliedCents, 2500);
        QCOMPARE(report.postedCents, 2500);
    }

    void voidingReversesEveryApplication() {
        TwoOpenInvoices fixture;
        const AccountPayment payment =
            fixture.repository.postPayment(BillingAccount::customer, 12000, adaJob, u"CHK-100"_s);
        const QString posted = fixture.rows("SELECT * FROM account_payment;").value(0);
        fixture.clock.advance(hours(2));
        fixture.repository.setActingUser(u"user-grace"_s);
        fixture.repository.voidPayment(payment.paymentId);

        QCOMPARE(
            paymentEntries(fixture, adaJob),
            (QStringList{u"Customer Payment -10000 Payment applied to invoice 1000017. CHK-100"_s,
                         u"Customer Payment -2000 Payment applied to invoice 1000025. CHK-100"_s,
                         u"Customer Refund 10000 Voided payment for invoice 1000017. CHK-100"_s,
                         u"Customer Refund 2000 Voided payment for invoice 1000025. CHK-100"_s}));
        for (const PaymentAllocation& allocation : payment.allocations)
            QCOMPARE(
                fixture.count("SELECT COUNT(*) AS value FROM billing_entry WHERE entry_id = ?;",
                              {u"payment-void:"_s + allocation.allocationId}),
                1);
        QCOMPARE(openInvoices(fixture), (QStringList{u"1000017:10000"_s, u"1000025:5000"_s}));

        const AccountPayment voided = fixture.repository.listPaymentsForJob(adaJob).at(0);
        QCOMPARE(voided.state, AccountPaymentState::voided);
        QCOMPARE(voided.voidedByUserId, std::optional(u"user-grace"_s));
        QCOMPARE(voided.voidedAt, std::optional(fixture.clock.now()));
        QCOMPARE(voided.allocations, payment.allocations);
        const AuditRow audit = fixture.audits().back();
        QCOMPARE(audit.action, u"voided"_s);
        QCOMPARE(audit.actor, u"user-grace"_s);
        QCOMPARE(audit.beforeJson, posted);
        QCOMPARE(audit.afterJson, fixture.rows("SELECT * FROM account_payment;").value(0));
        QCOMPARE(fixture.repository.loadAccountingReport(fixture.clock.now()).postedCents, 0);

        // The reopened invoices take the next payment.
        const AccountPayment next =
            fixture.repository.postPayment(BillingAccount::customer, 15000, adaJob, QString());
        QCOMPARE(applications(next), (QStringList{u"1000017:10000"_s, u"1000025:5000"_s}));
    }

    void voidingAnUnappliedPaymentOnlyChangesItsState() {
        BillingFixture fixture;
        const AccountPayment payment =
            fixture.repository.postPayment(BillingAccount::customer, 2500, adaJob, QString());
        fixture.repository.voidPayment(payment.paymentId);
        QCOMPARE(fixture.count("SELECT COUNT(*) AS value FROM billing_entry;"), 0);
        QCOMPARE(fixture.rows("SELECT state, unapplied_cents FROM account_payment;"),
                 QStringList{uR"({"state":"voided","unapplied_cents":2500})"_s});
        QCOMPARE(fixture.auditActions(), (QStringList{u"payment posted"_s, u"payment voided"_s}));
    }

    void listsThePaymentsOfTheJobsPayers() {
        BillingFixture fixture;
        fixture.invoiceOn(QDate(2025, 3, 1), graceJob, 1500, BillingAccount::agency);
        const AccountPayment first =
            fixture.repository.postPayment(BillingAccount::customer, 100, adaSecondJob, QString());
        fixture.clock.advance(minutes(1));
        const AccountPayment agency =
            fixture.repository.postPayment(BillingAccount::agency, 900, graceJob, QString());
        fixture.clock.advance(minutes(1));
        const AccountPayment latest =
            fixture.repository.postPayment(BillingAccount::customer, 300, adaJob, QString());
        fixture.repository.postPayment(BillingAccount::customer, 700, graceJob, QString());

        const auto ids = [&](const QString& jobId) {
            QStringList listed;
            for (const AccountPayment& payment : fixture.repository.listPaymentsForJob(jobId))
                listed << payment.paymentId;
            return listed;
        };
        // Ada's first job names the agency; her second names none.
        QCOMPARE(ids(adaJob), (QStringList{latest.paymentId, agency.paymentId, first.paymentId}));
        QCOMPARE(ids(adaSecondJob), (QStringList{latest.paymentId, first.paymentId}));
        QCOMPARE(fixture.repository.listPaymentsForJob(adaJob).at(1).allocations,
                 agency.allocations);
        QVERIFY(fixture.repository.listPaymentsForJob(u"no-such-job"_s).empty());
    }
};

TOLVANE_TEST_CLASS(PaymentTest)
#include "payment_test.moc"
