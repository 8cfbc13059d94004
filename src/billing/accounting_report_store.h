#pragma once

#include "billing/accounting_report.h"
#include "storage/repository_context.h"

namespace tolvane {

// Reads the accounting snapshot; writes nothing.
class AccountingReportStore {
public:
    explicit AccountingReportStore(RepositoryContext& context)
        : m_context(context) {}

    // As of the local calendar day of the instant. Any failure fails the
    // whole snapshot.
    AccountingReportSnapshot loadAccountingReport(Instant at);

private:
    RepositoryContext& m_context;
};

} // namespace tolvane
