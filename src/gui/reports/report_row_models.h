#pragma once

#include "billing/accounting_report.h"

#include <QAbstractListModel>

#include <memory>

namespace tolvane {

// The open receivables as amount rows: "Invoice 1000017 · Ada Lovelace",
// "Job 10007 · customer · 31-60 days", the outstanding amount.
class ReceivableRowModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void setReport(std::shared_ptr<const AccountingReportSnapshot> report);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    // Shared with the screen, not copied: a report can hold many rows.
    std::shared_ptr<const AccountingReportSnapshot> m_report;
};

// Every job as an amount row: "Job 10007 · Ada Lovelace", its revenue, cost
// and margin, the balance. Texts are made only for the rows painted.
class JobBalanceRowModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void setReport(std::shared_ptr<const AccountingReportSnapshot> report);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::shared_ptr<const AccountingReportSnapshot> m_report;
};

} // namespace tolvane
