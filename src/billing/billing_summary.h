#pragma once

#include "billing/billing_entry.h"

#include <cstdint>
#include <vector>

namespace tolvane {

// The figures of one job's ledger as the billing screen shows them. Sums are
// checked: an overflow throws the money module's StateError.
struct BillingSummary {
    std::int64_t customerCents = 0; // customer entries
    std::int64_t agencyCents = 0;   // agency entries
    std::int64_t creditCents = 0;   // what the negative entries take off, as a positive sum
    std::int64_t costCents = 0;     // internal cost of every entry
    std::int64_t revenueCents = 0;  // entries that are neither payments nor refunds

    static BillingSummary fromEntries(const std::vector<BillingEntry>& entries);

    std::int64_t marginCents() const;
    // What both accounts still owe.
    std::int64_t outstandingCents() const;

    bool operator==(const BillingSummary&) const = default;
};

} // namespace tolvane
