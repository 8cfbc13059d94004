#include "gui/reports/report_row_models.h"

#include "documents/document_texts.h"
#include "gui/reports/amount_row.h"
#include "gui/reports/report_texts.h"
#include "gui/widgets/spoken_row_text.h"
#include "money/money.h"
#include "platform/text_constant.h"

namespace tolvane {

namespace {

template <typename Row> int listRowCount(const QModelIndex& parent, const std::vector<Row>* rows) {
    return parent.isValid() || !rows ? 0 : static_cast<int>(rows->size());
}

// The title, the line under it and the amount, as painted.
QString spokenAmountRow(const QModelIndex& index) {
    return spokenRowText({index.data(Qt::DisplayRole).toString(),
                          index.data(amount_row::subtitle).toString(),
                          moneyText(index.data(amount_row::amountCents).value<qint64>())});
}

} // namespace

void ReceivableRowModel::setReport(std::shared_ptr<const AccountingReportSnapshot> report) {
    beginResetModel();
    m_report = std::move(report);
    endResetModel();
}

int ReceivableRowModel::rowCount(const QModelIndex& parent) const {
    return listRowCount(parent, m_report ? &m_report->receivables : nullptr);
}

QVariant ReceivableRowModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ReceivableReportRow& row = m_report->receivables[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return text(receivableInvoicePrefix) + row.invoiceNumber + text(receivableTitleInfix) +
               row.recipientName;
    case Qt::AccessibleTextRole:
        return spokenAmountRow(index);
    case amount_row::subtitle:
        return text(reportJobPrefix) + row.jobNumber + text(receivableTitleInfix) + row.account +
               text(receivableTitleInfix) + agingBucketLabel(row.ageDays) + text(reportAgeSuffix);
    case amount_row::amountCents:
        return QVariant::fromValue<qint64>(row.outstandingCents);
    default:
        return {};
    }
}

void JobBalanceRowModel::setReport(std::shared_ptr<const AccountingReportSnapshot> report) {
    beginResetModel();
    m_report = std::move(report);
    endResetModel();
}

int JobBalanceRowModel::rowCount(const QModelIndex& parent) const {
    return listRowCount(parent, m_report ? &m_report->jobs : nullptr);
}

QVariant JobBalanceRowModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const JobAccountingReportRow& row = m_report->jobs[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return text(reportJobPrefix) + row.jobNumber + text(receivableTitleInfix) +
               row.customerName;
    case Qt::AccessibleTextRole:
        return spokenAmountRow(index);
    case amount_row::subtitle:
        return text(jobRevenuePrefix) + moneyText(row.revenueCents) + text(jobCostInfix) +
               moneyText(row.costCents) + text(jobMarginInfix) +
               moneyText(subtractCents(row.revenueCents, row.costCents));
    case amount_row::amountCents:
        return QVariant::fromValue<qint64>(row.balanceCents);
    default:
        return {};
    }
}

} // namespace tolvane
