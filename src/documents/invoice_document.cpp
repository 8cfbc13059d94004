#include "documents/invoice_document.h"
#include "billing/invoice_activity.h"
#include "documents/document_formats.h"
#include "documents/document_output.h"
#include "documents/document_texts.h"
#include "money/money.h"
#include "platform/errors.h"
#include "platform/text_constant.h"
#include "storage/calendar_date.h"

namespace tolvane {

namespace {

const QColor slate(55, 71, 79);
const QColor invoiceFooterGrey(97, 97, 97);
const QColor ruleGrey(158, 158, 158);

constexpr qreal pageMargin = 40;
constexpr qreal bodyPointSize = 10;
constexpr qreal tablePointSize = 8;

StyledText plain(const QString& line) {
    return {line, {bodyPointSize, false, Qt::black}};
}
StyledText bold(const QString& line) {
    return {line, {bodyPointSize, true, Qt::black}};
}

TableBlock activityTable(const JobInvoice& invoice) {
    TableBlock table;
    table.columns = {{text(invoiceDateColumn), 58, 0, Qt::AlignLeft},
                     {text(invoiceActivityColumn), 0, 1, Qt::AlignLeft},
                     {text(invoiceAmountColumn), 72, 0, Qt::AlignRight},
                     {text(invoiceRunningBalanceColumn), 82, 0, Qt::AlignRight}};
    table.style.heading = {tablePointSize, true, Qt::white};
    table.style.headingFill = slate;
    table.style.body = {tablePointSize, false, Qt::black};
    table.style.border = Qt::black;
    table.style.borderWidth = 1;
    table.style.cellPadding = QMarginsF(3, 3, 3, 3);
    table.style.cellText = CellText::wrapped;
    table.rows.push_back(
        {QString(), text(invoiceStartingBalanceLabel), moneyText(0), moneyText(0)});
    for (const InvoiceActivityRow& row : invoiceActivity(invoice))
        table.rows.push_back({documentDateText(localCalendarDate(row.date)), row.label,
                              moneyText(row.amountCents), moneyText(row.runningBalanceCents)});
    return table;
}

void addBillTo(const JobInvoice& invoice, std::vector<FlowBlock>& blocks) {
    blocks.push_back(TextBlock{bold(text(invoiceBillToHeading)), Qt::AlignLeft, true});
    std::vector<QString> lines{invoice.recipientName};
    if (!invoice.recipientAddress1.isEmpty())
        lines.push_back(invoice.recipientAddress1);
    if (!invoice.recipientAddress2.isEmpty())
        lines.push_back(invoice.recipientAddress2);
    if (!invoice.recipientCity.isEmpty())
        lines.push_back(invoice.recipientCity + QStringLiteral(", ") + invoice.recipientState +
                        u' ' + invoice.recipientPostalCode);
    for (const QString& line : lines)
        blocks.push_back(TextBlock{plain(line)});
}

} // namespace

FlowDocument invoiceDocument(const JobInvoice& invoice, const QString& jobNumber) {
    if (invoice.state != InvoiceState::issued || !invoice.invoiceNumber ||
        invoice.invoiceNumber->isEmpty())
        throw StateError(text(invoiceNotIssuedSentence));
    const QString& number = *invoice.invoiceNumber;

    FlowDocument document;
    document.title = text(invoiceDocumentTitlePrefix) + number;
    document.page =
        QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                    QMarginsF(pageMargin, pageMargin, pageMargin, pageMargin), QPageLayout::Point);
    document.header.left = {{text(documentBusinessName), {20, true, Qt::black}}};
    document.header.right = {
        {text(invoiceDocumentHeading), {18, true, Qt::black}},
        plain(text(invoiceDocumentTitlePrefix) + number),
        plain(text(invoiceDocumentJobPrefix) + jobNumber),
        plain(invoice.issueDate ? documentDateText(*invoice.issueDate) : QString()),
    };
    document.footer = {8, false, invoiceFooterGrey};
    document.continuationGap = 18;

    std::vector<FlowBlock>& blocks = document.blocks;
    blocks.push_back(SpacerBlock{28});
    addBillTo(invoice, blocks);
    blocks.push_back(SpacerBlock{24});
    blocks.push_back(TextBlock{bold(text(invoiceActivityHeading)), Qt::AlignLeft, true});
    blocks.push_back(SpacerBlock{6});
    blocks.push_back(activityTable(invoice));
    blocks.push_back(SpacerBlock{18});
    blocks.push_back(AmountLinesBlock{
        240,
        {{text(invoiceTotalLabel), moneyText(invoice.totalCents)},
         {text(invoiceBalanceDueLabel), moneyText(invoice.balanceDueCents()), true, true}},
        {bodyPointSize, false, Qt::black},
        ruleGrey,
        4});
    return document;
}

std::optional<QByteArray> buildInvoicePdf(const JobInvoice& invoice, const QString& jobNumber,
                                          const DocumentProgress& progress) {
    return documentPdf(invoiceDocument(invoice, jobNumber), progress);
}

bool paintInvoice(const JobInvoice& invoice, const QString& jobNumber, QPagedPaintDevice& device,
                  const DocumentProgress& progress) {
    return paintDocument(invoiceDocument(invoice, jobNumber), device, progress);
}

QString invoiceDocumentName(const QString& invoiceNumber) {
    return text(invoiceDocumentNamePrefix) + invoiceNumber;
}

} // namespace tolvane
