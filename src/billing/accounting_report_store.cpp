#include "billing/accounting_report_store.h"
#include "billing/accounting_report_sql.h"
#include "money/money.h"
#include "storage/calendar_date.h"

namespace tolvane {

AccountingReportSnapshot AccountingReportStore::loadAccountingReport(Instant at) {
    AccountingReportSnapshot snapshot;
    snapshot.asOf = localCalendarDate(at);

    snapshot.receivables = m_context.connection().queryAll(
        accounting_report_sql::receivables, {}, [&](const SqlRow& row) {
            ReceivableReportRow receivable;
            receivable.invoiceNumber = row.text("invoice_number");
            receivable.recipientName = row.text("recipient_name");
            receivable.account = row.text("account");
            receivable.issueDate = parseDateText(row.text("issue_date"));
            receivable.totalCents = row.integer("total_cents");
            receivable.jobNumber = row.text("job_number");
            receivable.paidCents = row.integer("paid_cents");
            receivable.outstandingCents =
                subtractCents(receivable.totalCents, receivable.paidCents);
            receivable.ageDays = receivableAgeDays(receivable.issueDate, snapshot.asOf);
            return receivable;
        });

    snapshot.jobs =
        m_context.connection().queryAll(accounting_report_sql::jobs, {}, [](const SqlRow& row) {
            JobAccountingReportRow job;
            job.jobNumber = row.text("job_number");
            const QString firstName = row.text("first_name");
            job.customerName = (firstName + u' ' + row.text("last_name")).trimmed();
            job.revenueCents = row.integer("revenue_cents");
            job.costCents = row.integer("cost_cents");
            job.balanceCents = row.integer("balance_cents");
            return job;
        });

    m_context.connection().forEachRow(accounting_report_sql::payments, {}, [&](const SqlRow& row) {
        snapshot.postedCents = row.integer("posted_cents");
        snapshot.unappliedCents = row.integer("unapplied_cents");
    });
    return snapshot;
}

} // namespace tolvane
