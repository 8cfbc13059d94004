#pragma once

#include "billing/billing_account.h"
#include "storage/instant.h"

#include <QDate>
#include <QString>
#include <QStringView>

#include <cstdint>

namespace tolvane {

// One dated line of a job's ledger (a billing_entry row). The amount is
// signed: positive raises what the account owes, negative lowers it.
struct BillingEntry {
    QString entryId;                                   // entry_id
    QString jobId;                                     // job_id
    QDate entryDate;                                   // entry_date
    BillingAccount account = BillingAccount::customer; // account
    QString category;                                  // category
    QString description;                               // description
    std::int64_t amountCents = 0;                      // amount_cents
    std::int64_t costCents = 0;                        // cost_cents, never negative
    QString reference;                                 // reference
    bool taxable = false;                              // taxable
    Instant createdAt;                                 // created_at
    Instant updatedAt;                                 // updated_at

    bool operator==(const BillingEntry&) const = default;
};

// Identifiers of the entries the system writes itself, never staff: the tax
// of an issued invoice (followed by the invoice id), a payment applied to an
// invoice and its reversal (each followed by the allocation id).
inline constexpr auto invoiceTaxEntryPrefix = u"invoice-tax:";
inline constexpr auto paymentAllocationEntryPrefix = u"payment-allocation:";
inline constexpr auto paymentVoidEntryPrefix = u"payment-void:";

// Whether the identifier has the form of a generated entry.
bool isGeneratedEntryId(QStringView entryId);

} // namespace tolvane
