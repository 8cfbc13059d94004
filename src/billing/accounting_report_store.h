#pragma once

#include "billing/accounting_report.h"
#include "storage/repository_context.h"

namespace tolvane {

// Reads the accounting snapshot; writes nothing.
class AccountingReportStore {
public:
    explicit AccountingReportStore(RepositoryContext& context)
        : m_context(context) {}

    // Everything stored, dated the local calendar day of the instant. Any
    // failure fails the whole snapshot.
    AccountingReportSnapshot loadAccountingReport(Instant at);
    // The books as they stood at the end of the local day: invoices issued,
    // payments posted and not yet voided, jobs and entries recorded by then,
    // entries changed or deleted later with their values of that time.
    AccountingReportSnapshot loadAccountingReportAsOf(QDate day);

private:
    RepositoryContext& m_context;
};

// The last millisecond of the local day: the bound of the past-day reads.
Instant lastMillisecondOfDay(QDate day);

} // namespace tolvane
