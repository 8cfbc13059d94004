#pragma once

#include "billing/accounting_audit.h"
#include "billing/billing_entry.h"
#include "billing/billing_rows.h"
#include "storage/repository_context.h"

#include <optional>
#include <vector>

namespace tolvane {

// Each job's ledger. Edits of an entry flow into the draft invoices that bill
// it; every change is audited in the same transaction.
class BillingLedgerStore {
public:
    BillingLedgerStore(RepositoryContext& context, AccountingAudit& audit)
        : m_context(context)
        , m_audit(audit) {}

    std::vector<BillingEntry> listBillingEntries(const QString& jobId);
    // Given the entry's updated_at as read, both refuse with the
    // changed-elsewhere sentence when the stored entry differs or is gone.
    void saveBillingEntry(const BillingEntry& entry,
                          std::optional<Instant> updatedAtAsRead = std::nullopt);
    void deleteBillingEntry(const QString& entryId,
                            std::optional<Instant> updatedAtAsRead = std::nullopt);

private:
    struct LineSums {
        std::int64_t lineCount = 0;
        std::int64_t amountCents = 0;
        std::int64_t taxCents = 0;
    };

    // Generated entries (payment reversals, and any entry an allocation or an
    // invoice's tax names) are never rewritten or deleted.
    bool billingEntryLocked(const QString& entryId);
    std::vector<StoredInvoice> invoicesBilling(const QString& entryId);
    LineSums lineSums(const QString& invoiceId);
    // Sets a draft's totals from its lines and audits the change under action.
    void updateDraftTotals(const StoredInvoice& draft, const LineSums& sums, const QString& action);
    void recalculateDraftInvoice(const StoredInvoice& draft);

    RepositoryContext& m_context;
    AccountingAudit& m_audit;
};

} // namespace tolvane
