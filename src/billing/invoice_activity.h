#pragma once

#include "billing/job_invoice.h"
#include "storage/instant.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace tolvane {

inline constexpr auto invoiceActivitySalesTaxLabel = u"Sales tax";
inline constexpr auto invoiceActivityPaymentLabel = u"Payment ";
inline constexpr auto invoiceActivityPaymentReceivedLabel = u"Payment received";

// Sort keys that put the tax after the lines and the payments after the tax
// when they fall on the same instant.
inline constexpr std::int64_t invoiceActivityTaxOrder = 1'000'000;
inline constexpr std::int64_t invoiceActivityPaymentOrder = 2'000'000;

// One row of an issued invoice's activity, as the billing screen and the
// invoice document show it after a starting balance of 0.
struct InvoiceActivityRow {
    std::int64_t amountCents = 0;
    // A line's date is the local midnight of its entry's day.
    Instant date;
    QString label;
    std::int64_t order = 0;
    // The sum of the amounts up to and including this row.
    std::int64_t runningBalanceCents = 0;

    bool operator==(const InvoiceActivityRow&) const = default;
};

// The lines, the tax (when not 0) and the payments of the invoice, by date
// and then order. The last running balance is the balance due when the lines
// add up to the stored totals. Sums are checked.
std::vector<InvoiceActivityRow> invoiceActivity(const JobInvoice& invoice);

} // namespace tolvane
