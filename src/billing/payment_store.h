#pragma once

#include "billing/account_payment.h"
#include "billing/accounting_audit.h"
#include "billing/billing_account.h"
#include "storage/repository_context.h"

#include <cstdint>
#include <vector>

namespace tolvane {

// Payments: posted against a payer and applied at once to the payer's open
// invoices, oldest first; voided with reversing entries, never deleted.
class PaymentStore {
public:
    PaymentStore(RepositoryContext& context, AccountingAudit& audit)
        : m_context(context)
        , m_audit(audit) {}

    // Two queries: the payments, then all their allocations.
    std::vector<AccountPayment> listPaymentsForJob(const QString& jobId);
    AccountPayment postPayment(BillingAccount account, std::int64_t amountCents,
                               const QString& jobId, const QString& reference);
    void voidPayment(const QString& paymentId);

private:
    RepositoryContext& m_context;
    AccountingAudit& m_audit;
};

} // namespace tolvane
