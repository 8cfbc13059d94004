#pragma once

#include "billing/billing_account.h"
#include "storage/instant.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tolvane {

// A payment is posted once and may be voided once. Stored by name.
enum class AccountPaymentState { posted, voided };

QString accountPaymentStateName(AccountPaymentState state);
// Throws FormatError for any other text.
AccountPaymentState accountPaymentStateFromName(const QString& name);

// One application of a payment to an issued invoice (a payment_allocation
// row with its invoice's number and job).
struct PaymentAllocation {
    QString allocationId;         // allocation_id
    QString paymentId;            // payment_id
    QString invoiceId;            // invoice_id
    QString invoiceNumber;        // invoice.invoice_number
    QString jobId;                // invoice.job_id
    std::int64_t amountCents = 0; // amount_cents, above 0
    QString generatedEntryId;     // generated_entry_id: the ledger entry written for it

    bool operator==(const PaymentAllocation&) const = default;
};

// Money received from a payer (an account_payment row) with its applications.
struct AccountPayment {
    QString paymentId;                                       // payment_id
    QString payerKey;                                        // payer_key
    BillingAccount account = BillingAccount::customer;       // account
    std::int64_t amountCents = 0;                            // amount_cents, above 0
    std::int64_t unappliedCents = 0;                         // unapplied_cents
    QString reference;                                       // reference
    AccountPaymentState state = AccountPaymentState::posted; // state
    QString createdByUserId;                                 // created_by_user_id
    Instant createdAt;                                       // created_at
    std::optional<QString> voidedByUserId;                   // voided_by_user_id
    std::optional<Instant> voidedAt;                         // voided_at
    // By the invoices' issue dates, then their numbers.
    std::vector<PaymentAllocation> allocations;

    // The part applied to invoices.
    std::int64_t appliedCents() const { return amountCents - unappliedCents; }

    bool operator==(const AccountPayment&) const = default;
};

} // namespace tolvane
