#include "document_support.h"
#include "documents/accounting_report_document.h"
#include "documents/flow_layout.h"
#include "support/test_registry.h"

#include <QTest>

#include <limits>
#include <thread>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

namespace {

const QDate may3(2024, 5, 3);

ReceivableReportRow receivable(int index, std::int64_t ageDays = 12) {
    return {u"%1"_s.arg(1000017 + index * 8),
            u"2404-%1"_s.arg(index, 4, 10, QChar(u'0')),
            u"Customer %1"_s.arg(index),
            u"customer"_s,
            may3.addDays(-ageDays),
            10000,
            2500,
            7500,
            ageDays};
}

JobAccountingReportRow jobRow(int index) {
    return {u"2404-%1"_s.arg(index, 4, 10, QChar(u'0')), u"Customer %1"_s.arg(index), 12000, 4000,
            500};
}

AccountingReportSnapshot report(int receivables, int jobs) {
    AccountingReportSnapshot snapshot;
    snapshot.asOf = may3;
    for (int index = 0; index < receivables; ++index)
        snapshot.receivables.push_back(receivable(index));
    for (int index = 0; index < jobs; ++index)
        snapshot.jobs.push_back(jobRow(index));
    snapshot.postedCents = 150000;
    snapshot.unappliedCents = 2500;
    return snapshot;
}

// Printed on the report's own day unless told otherwise.
PdfContents reportPdf(const AccountingReportSnapshot& snapshot, QDate printedOn = may3) {
    const std::optional<QByteArray> bytes = buildAccountingReportPdf(snapshot, printedOn);
    if (!bytes)
        qFatal("the report was canceled");
    return readPdf(*bytes);
}

PageModel reportModel(const AccountingReportSnapshot& snapshot) {
    return *layOutDocument(accountingReportDocument(snapshot, may3));
}

// The smallest box or cell painted on the page around the point.
std::optional<QRectF> boxAround(const LaidOutPage& page, QPointF point) {
    std::optional<QRectF> found;
    for (const PlacedItem& item : page.items)
        if (const auto* box = std::get_if<PlacedBox>(&item); box && box->rect.contains(point))
            if (!found || box->rect.width() * box->rect.height() < found->width() * found->height())
                found = box->rect;
    return found;
}

} // namespace

class AccountingReportDocumentTest : public QObject {
    Q_OBJECT

private slots:
    void reportIsNamedAndDatedOnLandscapePages() {
        const PdfContents pdf = reportPdf(report(1, 2));

        QCOMPARE(pdf.title, u"Accounting report as of 05/03/2024"_s);
        QCOMPARE(pdf.pageSizes, (std::vector<QSizeF>{QSizeF(792, 612)}));
        QCOMPARE(accountingReportFileName(may3), u"Accounting-report-2024-05-03.pdf"_s);
        const QString& page = pdf.pageTexts[0];
        for (const QString& expected : {u"TOLVANE SERVICES"_s,
                                        u"Accounting report - as of 05/03/2024"_s,
                                        u"Receivables"_s,
                                        u"Posted payments"_s,
                                        u"$1500.00"_s,
                                        u"Unapplied credit"_s,
                                        u"$25.00"_s,
                                        u"Revenue"_s,
                                        u"$240.00"_s,
                                        u"Cost"_s,
                                        u"$80.00"_s,
                                        u"Margin"_s,
                                        u"$160.00"_s,
                                        u"Open receivables and aging"_s,
                                        u"Invoice"_s,
                                        u"Payer"_s,
                                        u"Account"_s,
                                        u"Issued"_s,
                                        u"Age"_s,
                                        u"Total"_s,
                                        u"Paid"_s,
                                        u"Outstanding"_s,
                                        u"1000017"_s,
                                        u"Customer 0"_s,
                                        u"customer"_s,
                                        u"04/21/2024"_s,
                                        u"0-30 days"_s,
                                        u"$100.00"_s,
                                        u"$75.00"_s,
                                        u"Job profitability and balances"_s,
                                        u"Customer"_s,
                                        u"Balance"_s,
                                        u"$120.00"_s,
                                        u"$5.00"_s,
                                        u"Page 1 of 1"_s})
            QVERIFY2(page.contains(expected), qPrintable(expected));
    }

    // A report of a past day says so on every page; today's does not.
    void aPastDaySaysSoUnderEveryHeader_data() {
        QTest::addColumn<QDate>("printedOn");
        QTest::addColumn<QString>("note");
        QTest::newRow("printed the same day") << may3 << QString();
        QTest::newRow("printed weeks later")
            << QDate(2024, 6, 12)
            << u"Books as they stood at the end of 05/03/2024, printed on 06/12/2024."_s;
    }
    void aPastDaySaysSoUnderEveryHeader() {
        QFETCH(QDate, printedOn);
        QFETCH(QString, note);
        const PdfContents pdf = reportPdf(report(60, 40), printedOn);
        QVERIFY(pdf.pageTexts.size() > 1);
        QCOMPARE(pdf.title, u"Accounting report as of 05/03/2024"_s);
        for (const QString& page : pdf.pageTexts) {
            QVERIFY(page.contains(u"Accounting report - as of 05/03/2024"_s));
            QCOMPARE(page.contains(u"Books as they stood"_s), !note.isEmpty());
            if (!note.isEmpty())
                QVERIFY2(page.contains(note), qPrintable(page));
        }
    }

    void sectionsCountTheirRowsOrSayTheyAreEmpty_data() {
        QTest::addColumn<int>("receivables");
        QTest::addColumn<int>("jobs");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("nothing") << 0 << 0
                                 << QStringList{u"0 entries"_s, u"No open issued invoices."_s,
                                                u"No job accounting activity."_s}
                                 << QStringList{u"Outstanding"_s, u"Customer"_s};
        QTest::newRow("one each") << 1 << 1 << QStringList{u"1 entry"_s, u"Outstanding"_s}
                                  << QStringList{u"No open issued invoices."_s, u"entries"_s};
        QTest::newRow("two receivables, no job")
            << 2 << 0
            << QStringList{u"2 entries"_s, u"0 entries"_s, u"No job accounting activity."_s}
            << QStringList{u"No open issued invoices."_s};
    }
    void sectionsCountTheirRowsOrSayTheyAreEmpty() {
        QFETCH(int, receivables);
        QFETCH(int, jobs);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, absent);
        const QStringList texts = pageTexts(reportModel(report(receivables, jobs)).pages[0]);
        for (const QString& text : expected)
            QVERIFY2(texts.contains(text), qPrintable(text));
        for (const QString& text : absent)
            QVERIFY2(!texts.contains(text), qPrintable(text));
    }

    void negativeAmountsReadWithTheirSign() {
        AccountingReportSnapshot snapshot = report(0, 1);
        snapshot.jobs[0] = {u"2404-0001"_s, u"Loss Leader"_s, 1000, 1500, -500};
        const QString page = reportPdf(snapshot).pageTexts[0];
        QCOMPARE(page.count(u"-$5.00"_s), 3); // the margin box, the job's margin and balance
    }

    // A payer name wider than its column stays on one line, cut at the cell.
    void longNamesAreCutAtTheCellEdge() {
        AccountingReportSnapshot snapshot = report(1, 0);
        const QString longName =
            u"Consolidated Appliance Warranty Administrators of the Greater Midwest Region"_s;
        snapshot.receivables[0].recipientName = longName;
        const PageModel model = reportModel(snapshot);
        const PlacedText* name = findText(model.pages[0], longName);
        QVERIFY(name && name->clip);
        QVERIFY(name->rect.width() > name->clip->width());
        // Payer shares by weight 1.8 : 1.1 of 728 - 446 points, less 5 a side.
        QVERIFY(qAbs(name->clip->width() - (282 * 1.8 / 2.9 - 10)) < 0.001);
    }

    // An amount wider than its cell or box is set smaller or broken over lines
    // inside it, never cut; the boxes keep 10 points a side, the cells 5.
    void wideAmountsStayWholeInsideTheirCells_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<qreal>("padding");
        QTest::newRow("ten million in a 66-point column") << u"$10000000.00"_s << 5.0;
        QTest::newRow("the largest amount in a cell and a box")
            << u"$92233720368547758.07"_s << 5.0;
        QTest::newRow("trillions in a box") << u"-$9999999999999.99"_s << 10.0;
        QTest::newRow("a billion in a box") << u"$1234567890.12"_s << 10.0;
    }
    void wideAmountsStayWholeInsideTheirCells() {
        QFETCH(QString, amount);
        QFETCH(qreal, padding);
        AccountingReportSnapshot snapshot = report(1, 0);
        snapshot.receivables[0].totalCents = 1000000000;
        snapshot.receivables[0].paidCents = 0;
        snapshot.receivables[0].outstandingCents = std::numeric_limits<std::int64_t>::max();
        snapshot.postedCents = -999999999999999;
        snapshot.unappliedCents = 123456789012;
        const LaidOutPage page = reportModel(snapshot).pages[0];
        const std::optional<QByteArray> pdf = buildAccountingReportPdf(snapshot, may3);
        QVERIFY(pdf);

        const std::vector<std::vector<QRectF>> runs = characterBounds(*pdf, 0, amount);
        QVERIFY2(!runs.empty(), qPrintable(readPdf(*pdf).pageTexts[0]));
        constexpr qreal tolerance = 0.25;
        for (const std::vector<QRectF>& characters : runs) {
            const std::optional<QRectF> box = boxAround(page, characters.front().center());
            QVERIFY(box);
            const QRectF inner =
                box->adjusted(padding - tolerance, -tolerance, tolerance - padding, tolerance);
            for (const QRectF& character : characters)
                QVERIFY2(inner.contains(character),
                         qPrintable(u"%1,%2 %3x%4 outside %5,%6 %7x%8"_s.arg(character.x())
                                        .arg(character.y())
                                        .arg(character.width())
                                        .arg(character.height())
                                        .arg(inner.x())
                                        .arg(inner.y())
                                        .arg(inner.width())
                                        .arg(inner.height())));
        }
    }

    // Receivables continue under the same header; the heading row is not
    // repeated and the footer counts every page.
    void longReportsContinueOnFurtherPages() {
        const AccountingReportSnapshot snapshot = report(60, 40);
        const PageModel model = reportModel(snapshot);
        const PdfContents pdf = reportPdf(snapshot);
        const int pageCount = int(pdf.pageTexts.size());
        QVERIFY(pageCount >= 3);
        QCOMPARE(int(model.pages.size()), pageCount);
        for (int page = 0; page < pageCount; ++page) {
            QVERIFY(pdf.pageTexts[page].contains(u"Accounting report - as of 05/03/2024"_s));
            QVERIFY(pdf.pageTexts[page].contains(pageFooterText(page + 1, pageCount)));
            QCOMPARE(pdf.pageSizes[std::size_t(page)], QSizeF(792, 612));
        }
        QVERIFY(pdf.pageTexts[1].contains(u"Page 2 of "_s));
        QVERIFY(!pageTexts(model.pages[1]).contains(u"Outstanding"_s));
        int receivablesSeen = 0;
        for (const LaidOutPage& page : model.pages)
            for (int row : rowsOnPage(page, 4))
                QCOMPARE(row, receivablesSeen++);
        QCOMPARE(receivablesSeen, 60);
    }

    // Built on a worker, reporting progress, and canceled from there.
    void buildsOnAWorkerWithProgressAndCancel() {
        const AccountingReportSnapshot snapshot = report(500, 3000);
        std::optional<QByteArray> built;
        std::vector<double> seen;
        std::optional<QByteArray> canceled = QByteArray("not run");
        std::thread worker([&] {
            built = buildAccountingReportPdf(snapshot, may3, [&](double done) {
                seen.push_back(done);
                return true;
            });
            canceled =
                buildAccountingReportPdf(snapshot, may3, [](double done) { return done < 0.25; });
        });
        worker.join();
        QVERIFY(built);
        QVERIFY(!canceled);
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
        QCOMPARE(seen.back(), 1.0);
        const PdfContents pdf = readPdf(*built);
        QCOMPARE(pdf.title, u"Accounting report as of 05/03/2024"_s);
        QVERIFY(pdf.pageTexts.back().contains(u"Customer 2999"_s));
    }
};

TOLVANE_TEST_CLASS(AccountingReportDocumentTest)
#include "accounting_report_document_test.moc"
