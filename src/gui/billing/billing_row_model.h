#pragma once

#include "billing/account_payment.h"
#include "billing/billing_entry.h"
#include "billing/job_invoice.h"
#include "gui/widgets/list_row_delegate.h"

#include <QAbstractListModel>
#include <QStringList>

#include <vector>

namespace tolvane {

// One painted row of the billing screen's lists.
struct BillingRow {
    QString title{};
    QStringList lines{};
    // Right-aligned money: the amount, or the amount and a running balance.
    QStringList figures{};
    list_row::TrailingMark mark = list_row::TrailingMark::none;
    // What the mark does, for its tooltip.
    QString markAction{};
    bool strong = false;
    bool dimmed = false;
};

// Rows for a ListRowDelegate, replaced as a whole after every load.
class BillingRowModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit BillingRowModel(QObject* parent = nullptr);

    void setRows(std::vector<BillingRow> rows);
    const BillingRow& row(int index) const { return m_rows.at(index); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<BillingRow> m_rows;
};

// A ledger entry: the category and amount, the account and date, then the
// lock sentence, description, reference and cost when present. A locked entry
// carries the lock mark, any other the delete mark.
BillingRow entryRow(const BillingEntry& entry, bool locked, bool onIssuedInvoice);
// A payment with its state, reference and how much of it was applied. Its
// void mark is a button the screen sets on the row.
BillingRow paymentRow(const AccountPayment& payment);
// A draft's lines and tax, or an issued invoice's activity from a starting
// balance of 0 to the balance due.
std::vector<BillingRow> invoiceRows(const JobInvoice& invoice);

} // namespace tolvane
