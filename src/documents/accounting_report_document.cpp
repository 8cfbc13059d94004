#include "documents/accounting_report_document.h"
#include "documents/document_formats.h"
#include "documents/document_output.h"
#include "documents/document_texts.h"
#include "money/money.h"
#include "platform/text_constant.h"

using namespace Qt::StringLiterals;

namespace tolvane {

namespace {

const QColor darkBlueGrey(38, 50, 56);
const QColor headingFill(55, 71, 79);
const QColor slateGrey(84, 110, 122);
const QColor lightBlueGrey(176, 190, 197);
const QColor lightGrey(241, 243, 245);
const QColor reportFooterGrey(117, 117, 117);

constexpr qreal smallSize = 9.25;
constexpr qreal largeSize = 11.5;

TableStyle reportTableStyle() {
    TableStyle style;
    style.heading = {smallSize, true, Qt::white};
    style.headingFill = darkBlueGrey;
    style.body = {smallSize, false, Qt::black};
    style.bodyFill = Qt::white;
    style.alternateBodyFill = lightGrey;
    style.border = lightBlueGrey;
    style.borderWidth = 0.5;
    style.cellPadding = QMarginsF(5, 4, 5, 4);
    style.cellText = CellText::clipped;
    return style;
}

// An amount: right-aligned, and never cut.
TableColumn amountColumn(const QString& title, qreal width) {
    return {title, width, 0, Qt::AlignRight, true};
}

TableBlock receivablesTable(const AccountingReportSnapshot& report) {
    TableBlock table;
    table.columns = {{u"Invoice"_s, 58},
                     {u"Job"_s, 58},
                     {u"Payer"_s, 0, 1.8},
                     {u"Account"_s, 0, 1.1},
                     {u"Issued"_s, 62},
                     {u"Age"_s, 58},
                     amountColumn(u"Total"_s, 66),
                     amountColumn(u"Paid"_s, 66),
                     amountColumn(u"Outstanding"_s, 78)};
    table.style = reportTableStyle();
    table.rows.reserve(report.receivables.size());
    for (const ReceivableReportRow& row : report.receivables)
        table.rows.push_back(
            {row.invoiceNumber, row.jobNumber, row.recipientName, row.account,
             documentDateText(row.issueDate), agingBucketLabel(row.ageDays) + text(reportAgeSuffix),
             moneyText(row.totalCents), moneyText(row.paidCents), moneyText(row.outstandingCents)});
    return table;
}

TableBlock jobsTable(const AccountingReportSnapshot& report) {
    TableBlock table;
    table.columns = {{u"Job"_s, 70},
                     {u"Customer"_s, 0, 1},
                     amountColumn(u"Revenue"_s, 90),
                     amountColumn(u"Cost"_s, 90),
                     amountColumn(u"Margin"_s, 90),
                     amountColumn(u"Balance"_s, 90)};
    table.style = reportTableStyle();
    table.rows.reserve(report.jobs.size());
    for (const JobAccountingReportRow& row : report.jobs)
        table.rows.push_back({row.jobNumber, row.customerName, moneyText(row.revenueCents),
                              moneyText(row.costCents),
                              moneyText(subtractCents(row.revenueCents, row.costCents)),
                              moneyText(row.balanceCents)});
    return table;
}

SummaryBoxRowBlock summaryBoxes(const AccountingReportSnapshot& report) {
    SummaryBoxRowBlock row;
    row.boxes = {{text(reportReceivablesBox), moneyText(report.receivableCents())},
                 {text(reportPostedBox), moneyText(report.postedCents)},
                 {text(reportUnappliedBox), moneyText(report.unappliedCents)},
                 {text(reportRevenueBox), moneyText(report.revenueCents())},
                 {text(reportCostBox), moneyText(report.costCents())},
                 {text(reportMarginBox), moneyText(report.marginCents())}};
    row.gap = 7;
    row.style = {lightGrey,
                 lightBlueGrey,
                 1,
                 3,
                 QMarginsF(10, 9, 10, 9),
                 {smallSize, true, slateGrey},
                 3,
                 {largeSize, true, Qt::black}};
    return row;
}

// A section's title with its row count, then its table or, without rows, a
// sentence.
void addSection(std::vector<FlowBlock>& blocks, const char16_t* title, TableBlock table,
                const char16_t* whenEmpty) {
    const std::size_t count = table.rows.size();
    blocks.push_back(SpacerBlock{14});
    blocks.push_back(TextRowBlock{{text(title), {largeSize, true, Qt::black}},
                                  {reportEntryCount(count), {smallSize, false, slateGrey}},
                                  true});
    blocks.push_back(SpacerBlock{6});
    if (count == 0)
        blocks.push_back(TextBlock{{text(whenEmpty), {largeSize, false, Qt::black}}});
    else
        blocks.push_back(std::move(table));
}

} // namespace

FlowDocument accountingReportDocument(const AccountingReportSnapshot& report, QDate printedOn) {
    const QString date = documentDateText(report.asOf);
    FlowDocument document;
    document.title = text(reportTitlePrefix) + date;
    document.page = QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape,
                                QMarginsF(32, 28, 32, 28), QPageLayout::Point);
    document.header.left = {{text(reportBusinessHeading), {17, true, darkBlueGrey}},
                            {text(reportHeaderPrefix) + date, {largeSize, false, Qt::black}}};
    if (report.asOf != printedOn)
        document.header.left.push_back(
            {text(reportPastDayNote).arg(date, documentDateText(printedOn)),
             {smallSize, false, slateGrey}});
    document.header.gapBelow = 10;
    document.footer = {smallSize, false, reportFooterGrey};

    document.blocks.push_back(summaryBoxes(report));
    addSection(document.blocks, reportReceivablesTitle, receivablesTable(report),
               reportNoReceivables);
    addSection(document.blocks, reportJobsTitle, jobsTable(report), reportNoJobs);
    return document;
}

std::optional<QByteArray> buildAccountingReportPdf(const AccountingReportSnapshot& report,
                                                   QDate printedOn,
                                                   const DocumentProgress& progress) {
    return documentPdf(accountingReportDocument(report, printedOn), progress);
}

bool paintAccountingReport(const AccountingReportSnapshot& report, QDate printedOn,
                           QPagedPaintDevice& device, const DocumentProgress& progress) {
    return paintDocument(accountingReportDocument(report, printedOn), device, progress);
}

QString accountingReportFileName(QDate asOf) {
    return text(reportFileNamePrefix) + documentFileDateText(asOf) + text(reportFileNameSuffix);
}

QString reportEntryCount(std::size_t count) {
    return QString::number(count) + u' ' + text(count == 1 ? reportOneEntry : reportEntries);
}

} // namespace tolvane
