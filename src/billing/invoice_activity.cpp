/*
 * Builds the activity rows of an invoice from its charges, tax and payments, the payments as
 * negative amounts, then sorts them by date and gives each a running balance. Lines carry only a
 * day, so local midnight stands in for their instant.
 */
#include "billing/invoice_activity.h"
#include "money/money.h"
#include "storage/calendar_date.h"

#include <algorithm>

namespace tolvane {

std::vector<InvoiceActivityRow> invoiceActivity(const JobInvoice& invoice) {
    std::vector<InvoiceActivityRow> rows;
    for (const InvoiceLine& line : invoice.lines) {
        QString label = line.category;
        if (!line.description.isEmpty())
            label += QStringLiteral(" - ") + line.description;
        rows.push_back(
            {line.amountCents, localMidnightInstant(line.entryDate), label, line.position});
    }
    if (invoice.taxCents != 0) {
        // Takes the issue instant, else midnight of the issue date, else the creation instant.
        const Instant taxDate = invoice.issuedAt    ? *invoice.issuedAt
                                : invoice.issueDate ? localMidnightInstant(*invoice.issueDate)
                                                    : invoice.createdAt;
        rows.push_back({invoice.taxCents, taxDate, QString::fromUtf16(invoiceActivitySalesTaxLabel),
                        invoiceActivityTaxOrder});
    }
    for (const InvoicePaymentHistory& payment : invoice.payments) {
        const QString label =
            payment.reference.isEmpty()
                ? QString::fromUtf16(invoiceActivityPaymentReceivedLabel)
                : QString::fromUtf16(invoiceActivityPaymentLabel) + payment.reference;
        rows.push_back({subtractCents(0, payment.amountCents), payment.createdAt, label,
                        invoiceActivityPaymentOrder});
    }
    // Must precede the balance, which adds up in row order. Rows equal in date and order keep the
    // sequence they were added in.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& left, const auto& right) {
        return left.date != right.date ? left.date < right.date : left.order < right.order;
    });
    // Rows of 10000, 800 and -5000 cents give balances of 10000, 10800 and 5800.
    std::int64_t balance = 0;
    for (InvoiceActivityRow& row : rows)
        row.runningBalanceCents = balance = addCents(balance, row.amountCents);
    return rows;
}

} // namespace tolvane
