#include "gui/reports/report_csv.h"

#include "documents/document_texts.h"
#include "money/money.h"
#include "platform/text_constant.h"

#include <vector>

using namespace Qt::StringLiterals;

namespace tolvane {

namespace {

// A run of records within the file.
struct RecordBlock {
    std::size_t count;
    CsvRecordAt recordAt;
};

RecordBlock single(QStringList record) {
    return {1, [record = std::move(record)](std::size_t) { return record; }};
}

template <typename Row, typename MakeRecord>
RecordBlock rows(std::shared_ptr<const AccountingReportSnapshot> report,
                 const std::vector<Row> AccountingReportSnapshot::*list, MakeRecord makeRecord) {
    const std::size_t count = ((*report).*list).size();
    return {count, [report = std::move(report), list, makeRecord](std::size_t index) {
                return makeRecord(((*report).*list)[index]);
            }};
}

QStringList receivableRecord(const ReceivableReportRow& row) {
    return {row.invoiceNumber,
            row.recipientName,
            row.jobNumber,
            row.account,
            csvDate(row.issueDate),
            QString::number(row.ageDays),
            agingBucketLabel(row.ageDays) + text(reportAgeSuffix),
            csvAmount(row.totalCents),
            csvAmount(row.paidCents),
            csvAmount(row.outstandingCents)};
}

QStringList jobBalanceRecord(const JobAccountingReportRow& row) {
    return {row.jobNumber,
            row.customerName,
            csvAmount(row.revenueCents),
            csvAmount(row.costCents),
            csvAmount(subtractCents(row.revenueCents, row.costCents)),
            csvAmount(row.balanceCents)};
}

} // namespace

CsvExport accountingReportCsvExport(std::shared_ptr<const AccountingReportSnapshot> report) {
    const AccountingReportSnapshot& shown = *report;
    std::vector<RecordBlock> blocks{
        single({text(reportCsvAsOfLabel), csvDate(shown.asOf)}),
        single({}),
        single({text(reportReceivablesBox), text(reportPostedBox), text(reportUnappliedBox),
                text(reportRevenueBox), text(reportCostBox), text(reportMarginBox)}),
        // Summed when written, on the worker: a sum is checked and may throw.
        {1,
         [report](std::size_t) {
             return QStringList{
                 csvAmount(report->receivableCents()), csvAmount(report->postedCents),
                 csvAmount(report->unappliedCents),    csvAmount(report->revenueCents()),
                 csvAmount(report->costCents()),       csvAmount(report->marginCents())};
         }},
        single({}),
        single({text(reportReceivablesTitle)}),
        single({text(reportCsvInvoiceHeading), text(reportCsvRecipientHeading),
                text(reportCsvJobHeading), text(reportCsvAccountHeading),
                text(reportCsvIssueDateHeading), text(reportCsvAgeHeading),
                text(reportCsvAgingHeading), text(reportCsvTotalHeading),
                text(reportCsvPaidHeading), text(reportCsvOutstandingHeading)}),
        rows(report, &AccountingReportSnapshot::receivables, receivableRecord),
        single({}),
        single({text(reportJobsTitle)}),
        single({text(reportCsvJobHeading), text(reportCsvCustomerHeading), text(reportRevenueBox),
                text(reportCostBox), text(reportMarginBox), text(reportCsvBalanceHeading)}),
        rows(report, &AccountingReportSnapshot::jobs, jobBalanceRecord),
    };
    std::size_t count = 0;
    for (const RecordBlock& block : blocks)
        count += block.count;
    return {text(reportFileNamePrefix) + csvDate(shown.asOf) + text(reportCsvFileNameSuffix), count,
            [blocks = std::move(blocks)](std::size_t index) {
                for (const RecordBlock& block : blocks) {
                    if (index < block.count)
                        return block.recordAt(index);
                    index -= block.count;
                }
                return QStringList();
            }};
}

} // namespace tolvane
