#pragma once

#include "billing/account_payment.h"
#include "billing/accounting_report.h"
#include "billing/billing_account.h"
#include "billing/billing_entry.h"
#include "billing/job_invoice.h"
#include "storage/instant.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tolvane {

// The money side of the business as the screens reach it: each job's ledger,
// invoices, payments and the accounting snapshot. Every change commits as a
// whole with its audit rows, or not at all; changes need an acting user.
class BillingRepository {
public:
    virtual ~BillingRepository() = default;

    // Newest first: by entry date, then creation; generated entries included.
    virtual std::vector<BillingEntry> listBillingEntries(const QString& jobId) = 0;
    // Inserts or rewrites the entry as given and carries the change into the
    // draft invoices that bill it. Generated entries and entries of issued
    // invoices are refused. Given the entry's updated_at as read, an entry
    // written since (or gone) is refused with a StateError, nothing written.
    virtual void saveBillingEntry(const BillingEntry& entry,
                                  std::optional<Instant> updatedAtAsRead = std::nullopt) = 0;
    // Removes the entry and its lines from draft invoices (a draft left
    // without lines goes too); a missing entry is not an error unless its
    // updated_at as read is given, which refuses as saveBillingEntry does.
    virtual void deleteBillingEntry(const QString& entryId,
                                    std::optional<Instant> updatedAtAsRead = std::nullopt) = 0;

    // Drafts first, then the newest number first.
    virtual std::vector<JobInvoice> listInvoices(const QString& jobId) = 0;
    // The rate the last generated invoice used; none when nothing usable is
    // stored.
    virtual std::optional<std::int64_t> getDefaultSalesTaxRateBasisPoints() = 0;
    // Bills the account's entries that are on no invoice yet, taxes each
    // taxable line at the rate, issues the invoice under the next number and
    // keeps the rate as the default.
    virtual JobInvoice createInvoice(BillingAccount account, const QString& jobId,
                                     std::int64_t taxRateBasisPoints) = 0;
    // Issues a draft; an invoice already issued is returned unchanged.
    virtual JobInvoice issueInvoice(const QString& invoiceId) = 0;
    // Deletes a draft with its lines; anything else is left quietly.
    virtual void deleteInvoiceDraft(const QString& invoiceId) = 0;

    // Every payment of the job's payers (its customer and its agency), newest
    // first; empty for a job that does not exist.
    virtual std::vector<AccountPayment> listPaymentsForJob(const QString& jobId) = 0;
    // Applies the amount to the payer's open invoices of the account, oldest
    // first across all of the payer's jobs; the rest stays unapplied.
    virtual AccountPayment postPayment(BillingAccount account, std::int64_t amountCents,
                                       const QString& jobId, const QString& reference) = 0;
    // Reverses every application of a posted payment with refund entries.
    virtual void voidPayment(const QString& paymentId) = 0;

    // Today's snapshot: everything stored, dated the local calendar day of
    // the instant.
    virtual AccountingReportSnapshot loadAccountingReport(Instant at) = 0;
    // The snapshot as the books stood at the end of a past local day.
    virtual AccountingReportSnapshot loadAccountingReportAsOf(QDate day) = 0;
};

} // namespace tolvane
