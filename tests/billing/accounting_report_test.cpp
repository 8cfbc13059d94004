#include "billing_fixture.h"
#include "platform/errors.h"
#include "support/test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;
using namespace std::chrono;

class AccountingReportTest : public QObject {
    Q_OBJECT

private slots:
    // Ages count calendar days in the local zone, whatever the clock does in
    // between (the tests run west and east of UTC; Chicago moves its clocks
    // on 9 March 2025, Tokyo never).
    void receivablesAgeByCalendarDays_data() {
        QTest::addColumn<QDate>("issued");
        QTest::addColumn<QDate>("asOf");
        QTest::addColumn<qint64>("ageDays");
        QTest::addColumn<QString>("bucket");
        const QDate june30(2025, 6, 30);
        QTest::newRow("issued today") << june30 << june30 << qint64(0) << u"0-30"_s;
        QTest::newRow("30 days") << june30.addDays(-30) << june30 << qint64(30) << u"0-30"_s;
        QTest::newRow("31 days") << june30.addDays(-31) << june30 << qint64(31) << u"31-60"_s;
        QTest::newRow("60 days") << june30.addDays(-60) << june30 << qint64(60) << u"31-60"_s;
        QTest::newRow("61 days") << june30.addDays(-61) << june30 << qint64(61) << u"61-90"_s;
        QTest::newRow("90 days") << june30.addDays(-90) << june30 << qint64(90) << u"61-90"_s;
        QTest::newRow("91 days") << june30.addDays(-91) << june30 << qint64(91) << u"91+"_s;
        QTest::newRow("dated after the report")
            << june30.addDays(2) << june30 << qint64(0) << u"0-30"_s;
        QTest::newRow("31 days over the spring change")
            << QDate(2025, 2, 20) << QDate(2025, 3, 23) << qint64(31) << u"31-60"_s;
        QTest::newRow("30 days over the autumn change")
            << QDate(2025, 10, 20) << QDate(2025, 11, 19) << qint64(30) << u"0-30"_s;
        QTest::newRow("91 days over the spring change")
            << QDate(2025, 1, 1) << QDate(2025, 4, 2) << qint64(91) << u"91+"_s;
    }
    void receivablesAgeByCalendarDays() {
        QFETCH(QDate, issued);
        QFETCH(QDate, asOf);
        QFETCH(qint64, ageDays);
        QFETCH(QString, bucket);
        BillingFixture fixture;
        fixture.invoiceOn(issued, adaJob, 10000);

        // Late in the evening of the report day: still that day locally.
        const Instant at = localNoon(asOf) + hours(11) + minutes(30);
        const AccountingReportSnapshot report = fixture.repository.loadAccountingReport(at);
        QCOMPARE(report.asOf, asOf);
        QCOMPARE(report.receivables.size(), std::size_t(1));
        const ReceivableReportRow& row = report.receivables[0];
        QCOMPARE(row.issueDate, issued);
        QCOMPARE(row.ageDays, ageDays);
        QCOMPARE(agingBucketLabel(row.ageDays), bucket);
    }

    void receivablesCountOnlyPostedPayments() {
        BillingFixture fixture;
        fixture.invoiceOn(QDate(2025, 3, 2), adaJob, 10000);
        fixture.invoiceOn(QDate(2025, 3, 1), graceJob, 2500, BillingAccount::agency);
        fixture.invoiceOn(QDate(2025, 3, 3), graceJob, 700);
        fixture.repository.postPayment(BillingAccount::customer, 700, graceJob, QString());
        const AccountPayment voided =
            fixture.repository.postPayment(BillingAccount::customer, 6000, adaJob, QString());
        fixture.repository.voidPayment(voided.paymentId);
        fixture.repository.postPayment(BillingAccount::customer, 4000, adaJob, QString());
        fixture.book(u"e-draft"_s, adaJob, 999);
        fixture.insertDraft(u"d1"_s, adaJob, BillingAccount::customer, 0, {u"e-draft"_s});

        const AccountingReportSnapshot report =
            fixture.repository.loadAccountingReport(localNoon(QDate(2025, 3, 10)));
        // The paid invoice and the draft are not receivable.
        QCOMPARE(report.receivables, (std::vector<ReceivableReportRow>{
                                         {u"1000025"_s, u"1000033"_s, u"ACME WARRANTY"_s,
                                          u"agency"_s, QDate(2025, 3, 1), 2500, 0, 2500, 9},
                                         {u"1000017"_s, u"1000017"_s, u"Ada Lovelace"_s,
                                          u"customer"_s, QDate(2025, 3, 2), 10000, 4000, 6000, 8},
                                     }));
        QCOMPARE(report.receivableCents(), 8500);
        QCOMPARE(report.postedCents, 4700);
        QCOMPARE(report.unappliedCents, 0);
    }

    void jobsShowRevenueCostAndBalance() {
        BillingFixture fixture;
        fixture.connection().execute(
            "UPDATE customer SET first_name = '' WHERE customer_id = 'c-grace';");
        BillingEntry labor =
            fixture.book(u"e1"_s, adaJob, 20000, BillingAccount::customer, true, u"Labor Charge"_s);
        labor.costCents = 26000;
        fixture.repository.saveBillingEntry(labor);
        fixture.book(u"e2"_s, adaJob, -1500, BillingAccount::customer, false, u"Customer Credit"_s);
        fixture.repository.createInvoice(BillingAccount::customer, adaJob, 1000);
        const AccountPayment payment =
            fixture.repository.postPayment(BillingAccount::customer, 5000, adaJob, QString());
        fixture.repository.voidPayment(payment.paymentId);
        fixture.repository.postPayment(BillingAccount::customer, 3000, adaJob, QString());
        fixture.book(u"e3"_s, graceJob, -4200, BillingAccount::agency, false, u"Agency Payment"_s);

        const AccountingReportSnapshot report =
            fixture.repository.loadAccountingReport(fixture.clock.now());
        // Revenue: 20000 - 1500 + 2000 tax; payments and refunds only move the
        // balance: 20500 - 5000 + 5000 - 3000.
        QCOMPARE(report.jobs, (std::vector<JobAccountingReportRow>{
                                  {u"1000017"_s, u"Ada Lovelace"_s, 20500, 26000, 17500},
                                  {u"1000025"_s, u"Ada Lovelace"_s, 0, 0, 0},
                                  {u"1000033"_s, u"Hopper"_s, 0, 0, -4200},
                              }));
        QCOMPARE(report.revenueCents(), 20500);
        QCOMPARE(report.costCents(), 26000);
        QCOMPARE(report.marginCents(), -5500);
    }

    void aValueOfAnotherTypeFailsTheWholeReport() {
        BillingFixture fixture;
        if (fixture.office)
            QSKIP("The server's typed columns hold no value of another type.");
        fixture.book(u"e1"_s, adaJob, 1000);
        fixture.database.connection().execute(
            "UPDATE billing_entry SET amount_cents = 10.5 WHERE entry_id = 'e1';");
        QVERIFY_THROWS_EXCEPTION(FormatError,
                                 fixture.repository.loadAccountingReport(fixture.clock.now()));
    }
};

TOLVANE_TEST_CLASS(AccountingReportTest)
#include "accounting_report_test.moc"
