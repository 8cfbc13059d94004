#include "billing/accounting_report_store.h"
#include "billing/accounting_report_sql.h"
#include "money/money.h"
#include "storage/calendar_date.h"
#include "storage/sql_dialect.h"

namespace tolvane {
namespace {

struct ReportQuery {
    std::string_view sql;
    SqlParams params;
};

// The receivables, jobs and payments queries of one snapshot.
struct ReportQueries {
    ReportQuery receivables;
    ReportQuery jobs;
    ReportQuery payments;
};

AccountingReportSnapshot readSnapshotRows(DatabaseConnection& connection, QDate asOf,
                                          const ReportQueries& queries) {
    AccountingReportSnapshot snapshot;
    snapshot.asOf = asOf;

    snapshot.receivables = connection.queryAll(
        queries.receivables.sql, queries.receivables.params, [&](const SqlRow& row) {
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
        connection.queryAll(queries.jobs.sql, queries.jobs.params, [](const SqlRow& row) {
            JobAccountingReportRow job;
            job.jobNumber = row.text("job_number");
            const QString firstName = row.text("first_name");
            job.customerName = (firstName + u' ' + row.text("last_name")).trimmed();
            job.revenueCents = row.integer("revenue_cents");
            job.costCents = row.integer("cost_cents");
            job.balanceCents = row.integer("balance_cents");
            return job;
        });

    connection.forEachRow(queries.payments.sql, queries.payments.params, [&](const SqlRow& row) {
        snapshot.postedCents = row.integer("posted_cents");
        snapshot.unappliedCents = row.integer("unapplied_cents");
    });
    return snapshot;
}

AccountingReportSnapshot readSnapshot(DatabaseConnection& connection, QDate asOf,
                                      const ReportQueries& queries) {
    // Receivables, job totals and payments of one moment, or they disagree
    // about a payment another desk posts while they are read.
    return readAtOneMoment(connection, [&](DatabaseConnection& reading) {
        return readSnapshotRows(reading, asOf, queries);
    });
}

} // namespace

AccountingReportSnapshot AccountingReportStore::loadAccountingReport(Instant at) {
    DatabaseConnection& connection = m_context.connection();
    const DatabaseEngine engine = connection.engine();
    return readSnapshot(
        connection, localCalendarDate(at),
        {{spelledFor(engine, accounting_report_sql::receivables,
                     accounting_report_sql::receivablesOnServer),
          {}},
         {spelledFor(engine, accounting_report_sql::jobs, accounting_report_sql::jobsOnServer), {}},
         {accounting_report_sql::payments, {}}});
}

AccountingReportSnapshot AccountingReportStore::loadAccountingReportAsOf(QDate day) {
    const Instant lastOfDay = lastMillisecondOfDay(day);
    const QString bound = instantText(lastOfDay);
    DatabaseConnection& connection = m_context.connection();
    const DatabaseEngine engine = connection.engine();
    return readSnapshot(connection, day,
                        {{spelledFor(engine, accounting_report_sql::receivablesAsOf,
                                     accounting_report_sql::receivablesAsOfOnServer),
                          {bound, bound, bound}},
                         {spelledFor(engine, accounting_report_sql::jobsAsOf,
                                     accounting_report_sql::jobsAsOfOnServer),
                          {millisecondTime(lastOfDay), bound, bound}},
                         {accounting_report_sql::paymentsAsOf, {bound, bound}}});
}

Instant lastMillisecondOfDay(QDate day) {
    return localMidnightInstant(day.addDays(1)) - std::chrono::milliseconds(1);
}

} // namespace tolvane
