#include "document_support.h"
#include "documents/flow_layout.h"
#include "documents/invoice_document.h"
#include "platform/errors.h"
#include "support/test_registry.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

namespace {

const QString jobNumber = u"2503-0042"_s;

PdfContents invoicePdf(const JobInvoice& invoice) {
    const std::optional<QByteArray> bytes = buildInvoicePdf(invoice, jobNumber);
    if (!bytes)
        qFatal("the invoice was canceled");
    return readPdf(*bytes);
}

int activityTableIndex(const FlowDocument& document) {
    for (std::size_t index = 0; index < document.blocks.size(); ++index)
        if (std::holds_alternative<TableBlock>(document.blocks[index]))
            return int(index);
    return -1;
}

// The activity rows as the document lists them, after the starting balance.
std::vector<QStringList> activityRows(const JobInvoice& invoice) {
    const FlowDocument document = invoiceDocument(invoice, jobNumber);
    return std::get<TableBlock>(document.blocks[std::size_t(activityTableIndex(document))]).rows;
}

// The lines between "Bill to" and "Invoice activity".
QStringList billToLines(const JobInvoice& invoice) {
    const std::optional<PageModel> model = layOutDocument(invoiceDocument(invoice, jobNumber));
    const QStringList texts = pageTexts(model->pages[0]);
    const qsizetype from = texts.indexOf(u"Bill to"_s);
    const qsizetype to = texts.indexOf(u"Invoice activity"_s);
    return texts.mid(from + 1, to - from - 1);
}

} // namespace

class InvoiceDocumentTest : public QObject {
    Q_OBJECT

private slots:
    void issuedInvoiceReadsAsAStatement() {
        const PdfContents pdf = invoicePdf(issuedInvoice());

        QCOMPARE(pdf.title, u"Invoice 1000017"_s);
        QCOMPARE(pdf.pageSizes, (std::vector<QSizeF>{QSizeF(612, 792)}));
        const QString& page = pdf.pageTexts[0];
        for (const QString& expected : {u"Tolvane Services"_s,
                                        u"INVOICE"_s,
                                        u"Invoice 1000017"_s,
                                        u"Job 2503-0042"_s,
                                        u"03/07/2025"_s,
                                        u"Bill to"_s,
                                        u"Ada Lovelace"_s,
                                        u"12 Analytical Way"_s,
                                        u"Suite 3"_s,
                                        u"Springfield, IL 62701"_s,
                                        u"Invoice activity"_s,
                                        u"Date"_s,
                                        u"Activity"_s,
                                        u"Amount"_s,
                                        u"Running balance"_s,
                                        u"Starting balance"_s,
                                        u"03/03/2025"_s,
                                        u"Service Charge"_s,
                                        u"$89.00"_s,
                                        u"Parts - Door gasket"_s,
                                        u"$131.50"_s,
                                        u"Sales tax"_s,
                                        u"$6.45"_s,
                                        u"Invoice total"_s,
                                        u"$137.95"_s,
                                        u"Balance due"_s,
                                        u"Page 1 of 1"_s})
            QVERIFY2(page.contains(expected), qPrintable(expected));
        QCOMPARE(invoiceDocumentName(u"1000017"_s), u"Invoice-1000017"_s);
    }

    void billToShowsOnlyTheFilledAddressParts_data() {
        QTest::addColumn<QStringList>("address");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("agency") << QStringList{QString(), QString(), QString(), QString(),
                                               QString()}
                                << QStringList{u"Ada Lovelace"_s};
        QTest::newRow("city without state or postal code")
            << QStringList{u"12 Analytical Way"_s, QString(), u"Springfield"_s, QString(),
                           QString()}
            << QStringList{u"Ada Lovelace"_s, u"12 Analytical Way"_s, u"Springfield,  "_s};
        QTest::newRow("second line without a city")
            << QStringList{QString(), u"Suite 3"_s, QString(), u"IL"_s, u"62701"_s}
            << QStringList{u"Ada Lovelace"_s, u"Suite 3"_s};
    }
    void billToShowsOnlyTheFilledAddressParts() {
        QFETCH(QStringList, address);
        QFETCH(QStringList, expected);
        JobInvoice invoice = issuedInvoice();
        invoice.recipientAddress1 = address[0];
        invoice.recipientAddress2 = address[1];
        invoice.recipientCity = address[2];
        invoice.recipientState = address[3];
        invoice.recipientPostalCode = address[4];
        QCOMPARE(billToLines(invoice), expected);
    }

    // Without tax or payments the rows are the lines; the last running
    // balance is the total and the balance due.
    void runningBalanceEndsAtTheBalanceDue() {
        JobInvoice invoice = issuedInvoice();
        invoice.lines[0].taxCents = 0;
        invoice.taxCents = 0;
        invoice.totalCents = 13150;
        const std::vector<QStringList> rows = activityRows(invoice);
        QCOMPARE(rows,
                 (std::vector<QStringList>{
                     {QString(), u"Starting balance"_s, u"$0.00"_s, u"$0.00"_s},
                     {u"03/03/2025"_s, u"Service Charge"_s, u"$89.00"_s, u"$89.00"_s},
                     {u"03/04/2025"_s, u"Parts - Door gasket"_s, u"$42.50"_s, u"$131.50"_s}}));
        const std::optional<PageModel> model = layOutDocument(invoiceDocument(invoice, jobNumber));
        const QStringList texts = pageTexts(model->pages[0]);
        QCOMPARE(texts.mid(texts.indexOf(u"Invoice total"_s), 4),
                 (QStringList{u"Invoice total"_s, u"$131.50"_s, u"Balance due"_s, u"$131.50"_s}));
    }

    // Payments read by their reference; more paid than owed runs negative.
    void paymentsAndANegativeBalance() {
        JobInvoice invoice = issuedInvoice();
        invoice.payments = {invoicePayment(QDate(2025, 3, 10), 10000, QString()),
                            invoicePayment(QDate(2025, 3, 12), 5000, u"R100"_s)};
        const std::vector<QStringList> rows = activityRows(invoice);
        QCOMPARE(rows.size(), std::size_t(6));
        QCOMPARE(rows[3], (QStringList{u"03/07/2025"_s, u"Sales tax"_s, u"$6.45"_s, u"$137.95"_s}));
        QCOMPARE(rows[4],
                 (QStringList{u"03/10/2025"_s, u"Payment received"_s, u"-$100.00"_s, u"$37.95"_s}));
        QCOMPARE(rows[5],
                 (QStringList{u"03/12/2025"_s, u"Payment R100"_s, u"-$50.00"_s, u"-$12.05"_s}));
        const QString page = invoicePdf(invoice).pageTexts[0];
        QVERIFY(page.contains(u"Payment R100"_s));
        QVERIFY(page.contains(u"Balance due"_s));
        QCOMPARE(page.count(u"-$12.05"_s), 2);
    }

    // Amounts end at the right inner edge of their columns: 40 + 58 + 320 +
    // 72 - 3 and 572 - 3 points.
    void amountsAlignRightInTheirColumns() {
        JobInvoice invoice = issuedInvoice();
        invoice.payments = {invoicePayment(QDate(2025, 3, 12), 20000, u"R7"_s)};
        const FlowDocument document = invoiceDocument(invoice, jobNumber);
        const std::optional<PageModel> model = layOutDocument(document);
        const int table = activityTableIndex(document);
        QCOMPARE(model->columnWidths.at(table), (std::vector<qreal>{58, 320, 72, 82}));
        int amounts = 0;
        for (const PlacedPiece& piece : model->pages[0].pieces)
            if (piece.block == table && piece.row >= 0)
                for (const PlacedItem& item : model->pages[0].items)
                    if (const auto* text = std::get_if<PlacedText>(&item);
                        text && text->text.contains(u'$') &&
                        piece.rect.contains(text->rect.center())) {
                        const qreal right = text->rect.right();
                        QVERIFY2(qAbs(right - 487) < 0.001 || qAbs(right - 569) < 0.001,
                                 qPrintable(text->text));
                        ++amounts;
                    }
        QCOMPARE(amounts, 2 * 5);
    }

    void longActivityFlowsOntoAnotherPage() {
        JobInvoice invoice = issuedInvoice();
        invoice.lines.clear();
        for (int position = 0; position < 45; ++position)
            invoice.lines.push_back(invoiceLine(position, QDate(2025, 3, 1), u"Labor Charge"_s,
                                                1000, u"Visit %1"_s.arg(position)));
        invoice.taxCents = 0;
        invoice.totalCents = 45000;
        const PdfContents pdf = invoicePdf(invoice);
        QCOMPARE(pdf.pageTexts.size(), 2);
        for (const QString& page : pdf.pageTexts) {
            QVERIFY(page.contains(u"Tolvane Services"_s));
            QVERIFY(page.contains(u"Invoice 1000017"_s));
        }
        QVERIFY(pdf.pageTexts[0].contains(u"Page 1 of 2"_s));
        QVERIFY(pdf.pageTexts[1].contains(u"Page 2 of 2"_s));
        QVERIFY(pdf.pageTexts[1].contains(u"Visit 44"_s));
        QVERIFY(pdf.pageTexts[1].contains(u"$450.00"_s));
    }

    void onlyIssuedInvoicesArePrinted_data() {
        QTest::addColumn<bool>("issued");
        QTest::addColumn<QString>("number");
        QTest::newRow("draft with a number") << false << u"1000017"_s;
        QTest::newRow("issued without a number") << true << QString();
    }
    void onlyIssuedInvoicesArePrinted() {
        QFETCH(bool, issued);
        QFETCH(QString, number);
        JobInvoice invoice = issuedInvoice();
        invoice.state = issued ? InvoiceState::issued : InvoiceState::draft;
        invoice.invoiceNumber = number.isEmpty() ? std::nullopt : std::optional(number);
        try {
            buildInvoicePdf(invoice, jobNumber);
            QFAIL("a document was built");
        } catch (const StateError& error) {
            QCOMPARE(error.sentence(), u"Only issued invoices can be printed."_s);
        }
    }

    // A caller's paged device gets the same pages.
    void paintsOntoACallersDevice() {
        QByteArray bytes;
        {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QPdfWriter writer(&buffer);
            writer.setResolution(300);
            QVERIFY(paintInvoice(issuedInvoice(), jobNumber, writer));
        }
        const PdfContents pdf = readPdf(bytes);
        QCOMPARE(pdf.pageSizes, (std::vector<QSizeF>{QSizeF(612, 792)}));
        QCOMPARE(pdf.pageTexts, invoicePdf(issuedInvoice()).pageTexts);
    }
};

TOLVANE_TEST_CLASS(InvoiceDocumentTest)
#include "invoice_document_test.moc"
