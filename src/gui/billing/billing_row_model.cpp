#include "gui/billing/billing_row_model.h"

#include "billing/invoice_activity.h"
#include "gui/billing/billing_texts.h"
#include "gui/scheduling/history_dates.h"
#include "gui/widgets/spoken_row_text.h"
#include "money/money.h"
#include "platform/text_constant.h"
#include "storage/calendar_date.h"

namespace tolvane {

using namespace Qt::StringLiterals;

namespace {

// Stored text on one painted line.
QString oneLine(const QString& stored) {
    return stored.simplified();
}

} // namespace

BillingRowModel::BillingRowModel(QObject* parent)
    : QAbstractListModel(parent) {}

void BillingRowModel::setRows(std::vector<BillingRow> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int BillingRowModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant BillingRowModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const BillingRow& row = m_rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return row.title;
    case Qt::AccessibleTextRole:
        return list_row::spokenText(index);
    case Qt::ToolTipRole:
        return row.markAction.isEmpty() ? QVariant() : QVariant(row.markAction);
    case list_row::subtitleLines:
        return row.lines;
    case list_row::subtitleLineCount:
        return static_cast<int>(row.lines.size());
    case list_row::figures:
        return row.figures;
    case list_row::strongTitle:
        return row.strong;
    case list_row::dimmed:
        return row.dimmed;
    case list_row::trailingMark:
        return QVariant::fromValue(row.mark);
    default:
        return {};
    }
}

BillingRow entryRow(const BillingEntry& entry, bool locked, bool onIssuedInvoice) {
    BillingRow row{
        .title = entry.category,
        .lines = {billingAccountName(entry.account) + u" · "_s + numericDateText(entry.entryDate)},
        .figures = {moneyText(entry.amountCents)},
        .mark = locked ? list_row::TrailingMark::lock : list_row::TrailingMark::remove,
        .markAction = locked ? QString() : text(deleteEntryText),
    };
    if (onIssuedInvoice)
        row.lines << text(lockedByInvoiceText);
    if (!entry.description.isEmpty())
        row.lines << oneLine(entry.description);
    if (!entry.reference.isEmpty())
        row.lines << text(referencePrefix) + oneLine(entry.reference);
    if (entry.costCents != 0)
        row.lines << text(costFigureLabel) + moneyText(entry.costCents);
    return row;
}

BillingRow paymentRow(const AccountPayment& payment) {
    QString state = accountPaymentStateName(payment.state);
    if (!payment.reference.isEmpty())
        state += u" · "_s + oneLine(payment.reference);
    return {
        .title = billingAccountName(payment.account) + text(paymentTitleSuffix),
        .lines = {state, text(appliedPrefix) + moneyText(payment.appliedCents()) +
                             text(unappliedPrefix) + moneyText(payment.unappliedCents)},
        .figures = {moneyText(payment.amountCents)},
        .dimmed = payment.state != AccountPaymentState::posted,
    };
}

std::vector<BillingRow> invoiceRows(const JobInvoice& invoice) {
    std::vector<BillingRow> rows;
    if (invoice.state == InvoiceState::draft) {
        for (const InvoiceLine& line : invoice.lines) {
            QString subtitle = numericDateText(line.entryDate);
            if (!line.description.isEmpty())
                subtitle += u" · "_s + oneLine(line.description);
            if (line.taxable)
                subtitle += text(taxableMark);
            rows.push_back({.title = line.category,
                            .lines = {subtitle},
                            .figures = {moneyText(line.amountCents)}});
        }
        rows.push_back({.title = text(taxRowTitle),
                        .lines = {rateText(invoice.taxRateBasisPoints) + u'%'},
                        .figures = {moneyText(invoice.taxCents)}});
        return rows;
    }
    rows.push_back({.title = text(invoiceActivityTitle), .strong = true});
    rows.push_back({.title = text(startingBalanceTitle), .figures = {moneyText(0)}});
    for (const InvoiceActivityRow& activity : invoiceActivity(invoice))
        rows.push_back({.title = activity.label,
                        .lines = {numericDateText(localCalendarDate(activity.date))},
                        .figures = {moneyText(activity.amountCents),
                                    moneyText(activity.runningBalanceCents)}});
    rows.push_back({.title = text(balanceDueTitle),
                    .figures = {moneyText(invoice.balanceDueCents())},
                    .strong = true});
    return rows;
}

} // namespace tolvane
