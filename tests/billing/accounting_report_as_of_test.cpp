#include "billing_fixture.h"
#include "support/test_registry.h"

#include <QTest>

#include <map>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;
using namespace std::chrono;

namespace {

Instant localInstant(QDate day, QTime time) {
    return instantFromMilliseconds(QDateTime(day, time, Qt::LocalTime).toMSecsSinceEpoch());
}

// The first instant of the local day after.
Instant endOfDay(QDate day) {
    return localInstant(day.addDays(1), QTime(0, 0));
}

// Four months of a small business. Events fall early in the morning and late
// in the evening too, where the UTC date differs from the local one west or
// east of UTC. After each day's events the report of that day is taken, as
// the reports screen would have shown it then.
std::map<QDate, AccountingReportSnapshot> replayHistory(BillingFixture& fixture) {
    std::map<QDate, AccountingReportSnapshot> shownOnTheDay;
    BillingRepository& books = fixture.repository;
    const auto at = [&](QDate day, QTime time) { fixture.clock.set(localInstant(day, time)); };
    const auto closeDay = [&](QDate day) {
        at(day, QTime(23, 59, 59));
        shownOnTheDay[day] = books.loadAccountingReport(fixture.clock.now());
    };

    const QDate march5(2025, 3, 5);
    at(march5, QTime(7, 15));
    BillingEntry labor =
        fixture.book(u"labor"_s, adaJob, 20000, BillingAccount::customer, true, u"Labor Charge"_s);
    labor.costCents = 8000;
    books.saveBillingEntry(labor);
    // 22000 with tax, number 1000017.
    books.createInvoice(BillingAccount::customer, adaJob, 1000);
    at(march5, QTime(21, 30));
    fixture.book(u"warranty-visit"_s, graceJob, 5000, BillingAccount::agency);
    // 5000, number 1000025.
    books.createInvoice(BillingAccount::agency, graceJob, 0);
    closeDay(march5);

    closeDay(QDate(2025, 3, 20));

    const QDate april2(2025, 4, 2);
    at(april2, QTime(10, 0));
    const AccountPayment cheque =
        books.postPayment(BillingAccount::customer, 15000, adaJob, u"CHK 1"_s);
    BillingEntry parts =
        fixture.book(u"parts"_s, adaSecondJob, 3000, BillingAccount::customer, false, u"Parts"_s);
    parts.costCents = 1200;
    books.saveBillingEntry(parts);
    fixture.book(u"grace-visit"_s, graceJob, 1000);
    closeDay(april2);

    const QDate april15(2025, 4, 15);
    at(april15, QTime(7, 0));
    books.postPayment(BillingAccount::agency, 5000, graceJob, QString());
    closeDay(april15);

    closeDay(QDate(2025, 5, 1));

    const QDate may10(2025, 5, 10);
    at(may10, QTime(9, 0));
    books.voidPayment(cheque.paymentId);
    parts.amountCents = 3500;
    parts.costCents = 1500;
    parts.updatedAt = fixture.clock.now();
    books.saveBillingEntry(parts);
    books.deleteBillingEntry(u"grace-visit"_s);
    at(may10, QTime(22, 45));
    books.postPayment(BillingAccount::customer, 2000, graceJob, QString());
    closeDay(may10);

    closeDay(QDate(2025, 6, 30));
    return shownOnTheDay;
}

} // namespace

class AccountingReportAsOfTest : public QObject {
    Q_OBJECT

private slots:
    // Later payments, voids, edits and deletions leave a past day's report as
    // it was shown that day; the last day is today and reads as today's report.
    void aPastDayReadsAsItWasShownThatDay_data() {
        QTest::addColumn<QDate>("day");
        QTest::newRow("first invoices, one issued late in the evening") << QDate(2025, 3, 5);
        QTest::newRow("a quiet day, ages grown") << QDate(2025, 3, 20);
        QTest::newRow("a payment later voided") << QDate(2025, 4, 2);
        QTest::newRow("an early-morning payment") << QDate(2025, 4, 15);
        QTest::newRow("before the void, the edit and the deletion") << QDate(2025, 5, 1);
        QTest::newRow("after them") << QDate(2025, 5, 10);
        QTest::newRow("today") << QDate(2025, 6, 30);
    }
    void aPastDayReadsAsItWasShownThatDay() {
        QFETCH(QDate, day);
        BillingFixture fixture;
        const std::map<QDate, AccountingReportSnapshot> shown = replayHistory(fixture);
        QCOMPARE(fixture.repository.loadAccountingReportAsOf(day), shown.at(day));
    }

    // The figures of one past day, worked out by hand: the void, the edit and
    // the deletion that came later do not reach it.
    void aPastDayKeepsItsOwnFigures() {
        BillingFixture fixture;
        replayHistory(fixture);

        const AccountingReportSnapshot report =
            fixture.repository.loadAccountingReportAsOf(QDate(2025, 4, 15));
        QCOMPARE(report.asOf, QDate(2025, 4, 15));
        QCOMPARE(report.receivables.size(), std::size_t(1));
        const ReceivableReportRow& open = report.receivables[0];
        QCOMPARE(open.invoiceNumber, u"1000017"_s);
        QCOMPARE(open.issueDate, QDate(2025, 3, 5));
        QCOMPARE(open.paidCents, 15000);
        QCOMPARE(open.outstandingCents, 7000);
        QCOMPARE(open.ageDays, 41);
        QCOMPARE(report.jobs, (std::vector<JobAccountingReportRow>{
                                  {u"1000017"_s, u"Ada Lovelace"_s, 22000, 8000, 7000},
                                  {u"1000025"_s, u"Ada Lovelace"_s, 3000, 1200, 3000},
                                  {u"1000033"_s, u"Grace Hopper"_s, 6000, 0, 1000},
                              }));
        QCOMPARE(report.postedCents, 20000);
        QCOMPARE(report.unappliedCents, 0);

        // Today the cheque is voided, the parts cost more and Grace's visit is gone.
        const AccountingReportSnapshot today =
            fixture.repository.loadAccountingReport(fixture.clock.now());
        QCOMPARE(today.receivables.at(0).outstandingCents, 22000);
        QCOMPARE(today.jobs, (std::vector<JobAccountingReportRow>{
                                 {u"1000017"_s, u"Ada Lovelace"_s, 22000, 8000, 22000},
                                 {u"1000025"_s, u"Ada Lovelace"_s, 3500, 1500, 3500},
                                 {u"1000033"_s, u"Grace Hopper"_s, 5000, 0, 0},
                             }));
        QCOMPARE(today.postedCents, 7000);
        QCOMPARE(today.unappliedCents, 2000);
    }

    // Jobs recorded later are not listed on an earlier day.
    void aDayBeforeTheBusinessIsEmpty() {
        BillingFixture fixture;
        replayHistory(fixture);
        AccountingReportSnapshot empty;
        empty.asOf = QDate(2025, 1, 9);
        QCOMPARE(fixture.repository.loadAccountingReportAsOf(empty.asOf), empty);
    }

    // Instants are stored to the millisecond: a write in the day's last
    // microsecond still falls on that day, one at midnight on the next.
    void theDayEndsAtLocalMidnight_data() {
        QTest::addColumn<microseconds>("postedAfterMidnight");
        QTest::addColumn<std::optional<microseconds>>("voidedAfterMidnight");
        QTest::addColumn<qint64>("postedCents");
        const std::optional<microseconds> notVoided;
        QTest::newRow("posted in the last microsecond") << -1us << notVoided << qint64(2500);
        QTest::newRow("posted in the last millisecond")
            << -microseconds(milliseconds(1)) << notVoided << qint64(2500);
        QTest::newRow("posted at midnight") << 0us << notVoided << qint64(0);
        QTest::newRow("posted just after midnight") << 123us << notVoided << qint64(0);
        QTest::newRow("voided in the last microsecond")
            << -microseconds(hours(2)) << std::optional(-1us) << qint64(0);
        QTest::newRow("voided at midnight")
            << -microseconds(hours(2)) << std::optional(0us) << qint64(2500);
        QTest::newRow("voided just after midnight")
            << -microseconds(hours(2)) << std::optional(123us) << qint64(2500);
    }
    void theDayEndsAtLocalMidnight() {
        QFETCH(microseconds, postedAfterMidnight);
        QFETCH(std::optional<microseconds>, voidedAfterMidnight);
        QFETCH(qint64, postedCents);
        BillingFixture fixture;
        const QDate day(2025, 3, 9);
        fixture.clock.set(endOfDay(day) + postedAfterMidnight);
        const AccountPayment payment =
            fixture.repository.postPayment(BillingAccount::customer, 2500, adaJob, QString());
        if (voidedAfterMidnight) {
            fixture.clock.set(endOfDay(day) + *voidedAfterMidnight);
            fixture.repository.voidPayment(payment.paymentId);
        }
        QCOMPARE(fixture.repository.loadAccountingReportAsOf(day).postedCents, postedCents);
    }
};

TOLVANE_TEST_CLASS(AccountingReportAsOfTest)
#include "accounting_report_as_of_test.moc"
