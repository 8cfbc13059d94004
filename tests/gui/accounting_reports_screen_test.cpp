#include "gui/printing/accounting_report_preview_screen.h"
#include "gui/reports/accounting_reports_screen.h"
#include "gui/reports/amount_row.h"
#include "gui/widgets/outlined_date_edit.h"
#include "gui/widgets/summary_card.h"
#include "job_screens_support.h"
#include "small_business.h"
#include "support/test_registry.h"

#include <QDateEdit>
#include <QLabel>
#include <QListView>
#include <QPdfDocument>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

namespace {

struct ReportsHarness {
    explicit ReportsHarness(GuiFixture& fixture)
        : screen(new AccountingReportsScreen(fixture.services(), section.stack)) {
        section.place(screen);
        section.stack.show();
    }

    template <typename T> T* find(const QString& name) const {
        auto* found = screen->findChild<T*>(name);
        if (!found)
            qFatal("no %s", qPrintable(name));
        return found;
    }
    bool loading() const { return find<QProgressBar>(u"reportsProgress"_s)->isVisible(); }
    bool printEnabled() const { return find<QPushButton>(u"printReportButton"_s)->isEnabled(); }
    bool errorShown() const { return find<QWidget>(u"reportsErrorCard"_s)->isVisible(); }
    bool reportShown() const { return find<QWidget>(u"reportContent"_s)->isVisible(); }
    QString total(const QString& card) const {
        return find<SummaryCard>(card)->findChild<QLabel*>(u"mainLine"_s)->text();
    }
    // Each row as its title, subtitle and amount.
    QStringList rows(const QString& list) const {
        const QAbstractItemModel* model = find<QListView>(list)->model();
        QStringList texts;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            texts << index.data().toString() + u" | "_s +
                         index.data(amount_row::subtitle).toString() + u" | "_s +
                         QString::number(index.data(amount_row::amountCents).toLongLong());
        }
        return texts;
    }

    SectionWithPages section;
    AccountingReportsScreen* screen;
};

} // namespace

class AccountingReportsScreenTest : public QObject {
    Q_OBJECT

private slots:
    // A preview's renderer thread goes by deleteLater, which only an event
    // loop at the top level runs.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void beforeTheFirstLoadOnlyTheHeadingAndProgressShow() {
        GuiFixture fixture;
        ExecutorHold hold(fixture.executor);
        ReportsHarness harness(fixture);
        QVERIFY(harness.loading());
        QCOMPARE(harness.find<QProgressBar>(u"reportsProgress"_s)->accessibleName(),
                 u"Loading accounting reports"_s);
        QVERIFY(!harness.printEnabled());
        QVERIFY(!harness.find<QPushButton>(u"refreshButton"_s)->isEnabled());
        QVERIFY(!harness.errorShown());
        QVERIFY(!harness.reportShown());
        QVERIFY(shownTexts(harness.screen).contains(u"Accounting reports"_s));
        QVERIFY(
            shownTexts(harness.screen)
                .contains(u"Current receivables, payments, revenue, costs, and job balances."_s));
    }

    void closingWhileTheLoadIsHeldIsHarmless() {
        GuiFixture fixture;
        ExecutorHold hold(fixture.executor);
        auto harness = std::make_unique<ReportsHarness>(fixture);
        QVERIFY(harness->loading());
        harness.reset();
        hold.release();
        finishPendingWork(fixture.executor);
    }

    void showsTotalsReceivablesAndJobs() {
        GuiFixture fixture;
        const SmallBusiness business(fixture);
        ReportsHarness harness(fixture);
        QTRY_VERIFY(harness.reportShown());
        QVERIFY(!harness.loading());
        QVERIFY(harness.printEnabled());

        QCOMPARE(harness.total(u"receivablesTotalCard"_s), u"$100.00"_s);
        QCOMPARE(harness.total(u"postedPaymentsTotalCard"_s), u"$0.00"_s);
        QCOMPARE(harness.total(u"unappliedCreditTotalCard"_s), u"$0.00"_s);
        QCOMPARE(harness.total(u"revenueTotalCard"_s), u"$120.00"_s);
        QCOMPARE(harness.total(u"costTotalCard"_s), u"$50.00"_s);
        QCOMPARE(harness.total(u"marginTotalCard"_s), u"$70.00"_s);
        for (const SummaryCard* card : harness.screen->findChildren<SummaryCard*>())
            QVERIFY2(card->findChild<QLabel*>(u"mainLine"_s)->font().bold(),
                     qPrintable(card->objectName()));
        QCOMPARE(harness.rows(u"receivableList"_s),
                 QStringList{u"Invoice "_s + business.invoiceNumber +
                             u" · Ada Lovelace | Job 10001 · customer · 31-60 days | 10000"_s});
        QCOMPARE(
            harness.rows(u"jobBalanceList"_s),
            (QStringList{
                u"Job 10001 · Ada Lovelace | Revenue $100.00 · Cost $0.00 · Margin $100.00 | 10000"_s,
                u"Job 10002 · Grace Hopper | Revenue $20.00 · Cost $50.00 · Margin -$30.00 | 2000"_s}));
        QVERIFY(!harness.find<QLabel>(u"noReceivablesLabel"_s)->isVisible());
    }

    // However many invoices are open, the page's own scroll shows them: the
    // list is as tall as its rows and never scrolls inside the page.
    void everyReceivableShowsInThePagesOwnScroll() {
        GuiFixture fixture;
        const SmallBusiness business(fixture);
        for (int invoice = 0; invoice < 5; ++invoice) {
            const Instant now = fixture.clock.now();
            fixture.jobs.saveBillingEntry({u"extra-%1"_s.arg(invoice), business.adaJobId, reportDay,
                                           BillingAccount::customer, u"Parts"_s, QString(),
                                           1000 + invoice, 0, QString(), false, now, now});
            fixture.jobs.createInvoice(BillingAccount::customer, business.adaJobId, 0);
        }
        ReportsHarness harness(fixture);
        harness.section.stack.resize(1000, 500);
        QTRY_VERIFY(harness.reportShown());
        auto* list = harness.find<QListView>(u"receivableList"_s);
        QCOMPARE(list->model()->rowCount(), 6);
        QCoreApplication::processEvents();
        int rows = 0;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            rows += list->sizeHintForRow(row);
        QVERIFY(list->viewport()->height() >= rows);
        QCOMPARE(list->verticalScrollBar()->maximum(), 0);
        QVERIFY(harness.find<QScrollArea>(u"reportsScrollArea"_s)->verticalScrollBar()->maximum() >
                0);
    }

    void withoutOpenInvoicesTheReceivablesSaySo() {
        GuiFixture fixture;
        ReportsHarness harness(fixture);
        QTRY_VERIFY(harness.reportShown());
        auto* none = harness.find<QLabel>(u"noReceivablesLabel"_s);
        QVERIFY(none->isVisible());
        QCOMPARE(none->text(), u"No open issued invoices."_s);
        QCOMPARE(none->alignment(), Qt::AlignCenter);
        QCOMPARE(harness.total(u"receivablesTotalCard"_s), u"$0.00"_s);
        QVERIFY(!harness.find<QListView>(u"receivableList"_s)->isVisible());
    }

    void aFailedLoadShowsTheCardAndAFailedRefreshKeepsTheReport() {
        GuiFixture fixture;
        const SmallBusiness business(fixture);
        fixture.connection.setOpen(false);
        ReportsHarness harness(fixture);
        QTRY_VERIFY(harness.errorShown());
        QCOMPARE(harness.find<QLabel>(u"reportsErrorText"_s)->text(),
                 u"Accounting reports could not be loaded."_s);
        QVERIFY(!harness.reportShown());
        QVERIFY(!harness.printEnabled());

        fixture.connection.setOpen(true);
        click(harness.screen, u"retryButton"_s);
        QTRY_VERIFY(harness.reportShown());
        QVERIFY(!harness.errorShown());

        fixture.connection.setOpen(false);
        click(harness.screen, u"refreshButton"_s);
        QTRY_VERIFY(harness.errorShown());
        QVERIFY(!harness.loading());
        QVERIFY(harness.reportShown());
        QVERIFY(harness.printEnabled());
        QCOMPARE(harness.rows(u"jobBalanceList"_s).size(), 2);
        QCOMPARE(harness.total(u"receivablesTotalCard"_s), u"$100.00"_s);
    }

    // The day's figures: before a payment, before the invoice, then today
    // again. Later days are not offered.
    void choosingADayShowsThatDaysFigures_data() {
        QTest::addColumn<int>("daysBack");
        QTest::addColumn<QString>("receivables");
        QTest::addColumn<QString>("posted");
        QTest::addColumn<QString>("revenue");
        QTest::addColumn<QStringList>("receivableRows");
        const QString adaInvoice = u" · Ada Lovelace | Job 10001 · customer · "_s;
        QTest::newRow("today") << 0 << u"$60.00"_s << u"$40.00"_s << u"$120.00"_s
                               << QStringList{adaInvoice + u"31-60 days | 6000"_s};
        QTest::newRow("before the payment") << 20 << u"$100.00"_s << u"$0.00"_s << u"$120.00"_s
                                            << QStringList{adaInvoice + u"0-30 days | 10000"_s};
        QTest::newRow("before the invoice")
            << 46 << u"$0.00"_s << u"$0.00"_s << u"$0.00"_s << QStringList();
    }
    void choosingADayShowsThatDaysFigures() {
        QFETCH(int, daysBack);
        QFETCH(QString, receivables);
        QFETCH(QString, posted);
        QFETCH(QString, revenue);
        QFETCH(QStringList, receivableRows);
        GuiFixture fixture;
        const SmallBusiness business(fixture);
        business.payTenDaysBeforeTheReportDay(fixture);
        ReportsHarness harness(fixture);
        QTRY_VERIFY(harness.reportShown());
        auto* dateEdit = harness.find<QDateEdit>(u"dateEdit"_s);
        QCOMPARE(dateEdit->accessibleName(), u"Report date"_s);
        QCOMPARE(dateEdit->date(), reportDay);
        QCOMPARE(dateEdit->maximumDate(), reportDay);
        QVERIFY(dateEdit->calendarPopup());

        dateEdit->setDate(reportDay.addDays(-daysBack - 1));
        QTRY_VERIFY(!harness.loading());
        dateEdit->setDate(reportDay.addDays(-daysBack));
        QVERIFY(harness.loading());
        QTRY_VERIFY(!harness.loading());
        QCOMPARE(harness.total(u"receivablesTotalCard"_s), receivables);
        QCOMPARE(harness.total(u"postedPaymentsTotalCard"_s), posted);
        QCOMPARE(harness.total(u"revenueTotalCard"_s), revenue);
        QStringList expectedRows;
        for (const QString& row : receivableRows)
            expectedRows << u"Invoice "_s + business.invoiceNumber + row;
        QCOMPARE(harness.rows(u"receivableList"_s), expectedRows);
        QCOMPARE(harness.rows(u"jobBalanceList"_s).size(), 2);

        dateEdit->setDate(reportDay.addDays(1));
        QCOMPARE(dateEdit->date(), reportDay);
    }

    // The preview, and so the print, is the snapshot shown; a past day's
    // says so under its header.
    void printingShowsTheChosenDaysReport_data() {
        QTest::addColumn<int>("daysBack");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("today") << 0
                               << QStringList{u"Accounting report - as of 03/05/2025"_s,
                                              u"$60.00"_s}
                               << QStringList{u"Books as they stood"_s};
        QTest::newRow("a past day")
            << 20
            << QStringList{u"Accounting report - as of 02/13/2025"_s,
                           u"Books as they stood at the end of 02/13/2025, printed on 03/05/2025."_s,
                           u"$100.00"_s}
            << QStringList{u"$60.00"_s};
    }
    void printingShowsTheChosenDaysReport() {
        QFETCH(int, daysBack);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, absent);
        GuiFixture fixture;
        const SmallBusiness business(fixture);
        business.payTenDaysBeforeTheReportDay(fixture);
        ReportsHarness harness(fixture);
        QTRY_VERIFY(harness.reportShown());
        harness.find<QDateEdit>(u"dateEdit"_s)->setDate(reportDay.addDays(-daysBack));
        QTRY_VERIFY(harness.printEnabled());

        click(harness.screen, u"printReportButton"_s);
        QWidget* preview = harness.section.stack.topPage();
        QTRY_VERIFY(preview->findChild<QStackedWidget*>(u"previewBody"_s)->currentIndex() == 2);
        const QString page = preview->findChild<QPdfDocument*>(u"previewDocument"_s)
                                 ->getAllText(0)
                                 .text()
                                 .simplified();
        for (const QString& text : expected)
            QVERIFY2(page.contains(text), qPrintable(text));
        for (const QString& text : absent)
            QVERIFY2(!page.contains(text), qPrintable(text));
    }

    void printReportOpensThePreviewOnThePageStack() {
        GuiFixture fixture;
        ReportsHarness harness(fixture);
        QTRY_VERIFY(harness.printEnabled());
        click(harness.screen, u"printReportButton"_s);
        auto* preview =
            qobject_cast<AccountingReportPreviewScreen*>(harness.section.stack.topPage());
        QVERIFY(preview);
        QCOMPARE(preview->title(), u"Print accounting report"_s);
    }
};

TOLVANE_TEST_CLASS(AccountingReportsScreenTest)
#include "accounting_reports_screen_test.moc"
