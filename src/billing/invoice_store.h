#pragma once

#include "billing/accounting_audit.h"
#include "billing/billing_account.h"
#include "billing/invoice_number.h"
#include "billing/job_invoice.h"
#include "storage/repository_context.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tolvane {

// Invoices: generated from a job's uninvoiced ledger entries, numbered and
// issued in one transaction with their tax entry and audit rows.
class InvoiceStore {
public:
    InvoiceStore(RepositoryContext& context, AccountingAudit& audit)
        : m_context(context)
        , m_audit(audit) {}

    // Three queries for the whole job: invoices, lines, payments.
    std::vector<JobInvoice> listInvoices(const QString& jobId);
    std::optional<std::int64_t> defaultSalesTaxRateBasisPoints();
    JobInvoice createInvoice(BillingAccount account, const QString& jobId,
                             std::int64_t taxRateBasisPoints);
    JobInvoice issueInvoice(const QString& invoiceId);
    void deleteInvoiceDraft(const QString& invoiceId);

private:
    // Numbers a draft, books its tax and audits it; an invoice already issued
    // is left as it is. Runs inside the caller's transaction. Gives the
    // invoice's job.
    QString issueInvoiceInTransaction(const QString& invoiceId, const QString& actor);
    JobInvoice listedInvoice(const QString& jobId, const QString& invoiceId);

    RepositoryContext& m_context;
    AccountingAudit& m_audit;
    InvoiceNumberSequence m_numbers;
};

} // namespace tolvane
