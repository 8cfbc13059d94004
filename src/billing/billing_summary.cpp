/*
 * Adds up a job's entries in one pass, then derives margin and outstanding from the stored sums.
 */
#include "billing/billing_summary.h"

#include "money/money.h"

namespace tolvane {

BillingSummary BillingSummary::fromEntries(const std::vector<BillingEntry>& entries) {
    BillingSummary summary;
    for (const BillingEntry& entry : entries) {
        std::int64_t& account =
            entry.account == BillingAccount::customer ? summary.customerCents : summary.agencyCents;
        account = addCents(account, entry.amountCents);
        // Subtracting the negative amount makes the sum positive: -4000 adds 4000.
        if (entry.amountCents < 0)
            summary.creditCents = subtractCents(summary.creditCents, entry.amountCents);
        summary.costCents = addCents(summary.costCents, entry.costCents);
        // Judged by the category's ending; other negative entries still count, so 10000 and -1500
        // give a revenue of 8500.
        if (!entry.category.endsWith(u"Payment") && !entry.category.endsWith(u"Refund"))
            summary.revenueCents = addCents(summary.revenueCents, entry.amountCents);
    }
    return summary;
}

std::int64_t BillingSummary::marginCents() const {
    return subtractCents(revenueCents, costCents);
}

std::int64_t BillingSummary::outstandingCents() const {
    return addCents(customerCents, agencyCents);
}

} // namespace tolvane
