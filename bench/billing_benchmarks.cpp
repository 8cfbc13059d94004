// Billing operations beside the same SQL run directly through SQLite; the
// writes are timed alone.
#include "billing/accounting_report_sql.h"
#include "billing/billing_ledger_sql.h"
#include "billing/invoice_sql.h"
#include "billing/payer_key.h"
#include "billing/payment_sql.h"
#include "comparison.h"
#include "storage/calendar_date.h"
#include "storage/identifier.h"

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::bench;

namespace {

QString firstText(BenchmarkSession& session, std::string_view sql, const SqlParams& params = {}) {
    return *session.opened.database.connection().queryOne(
        sql, params, [](const SqlRow& row) { return row.text("value"); });
}

// A customer job from the middle of the business that has invoices.
QString invoicedJobId(BenchmarkSession& session) {
    return firstText(session,
                     "SELECT job_id AS value FROM invoice WHERE account = 'customer' ORDER BY"
                     " created_at LIMIT 1 OFFSET (SELECT COUNT(*) / 2 FROM invoice);");
}

// A job of the agency with the most payments.
QString busyAgencyJobId(BenchmarkSession& session) {
    const QString payer = firstText(
        session, "SELECT payer_key AS value FROM account_payment WHERE payer_key GLOB 'agency:*'"
                 " GROUP BY payer_key ORDER BY COUNT(*) DESC LIMIT 1;");
    return firstText(session,
                     "SELECT job_id AS value FROM job WHERE 'agency:' || lower(trim("
                     "contract_source)) = ? ORDER BY created_at LIMIT 1;",
                     {payer});
}

void listBillingEntries(benchmark::State& state, BenchmarkSession& session) {
    const QString jobId = invoicedJobId(session);
    const RawParams params = rawParams({jobId});
    compareWithRawSql(
        state, [&] { return session.repository.listBillingEntries(jobId).size(); },
        [&] { return session.raw.run(billing_ledger_sql::listBillingEntries, params); });
}

void listInvoices(benchmark::State& state, BenchmarkSession& session) {
    const QString jobId = invoicedJobId(session);
    const RawParams params = rawParams({jobId});
    compareWithRawSql(
        state,
        [&] {
            std::size_t rows = 0;
            for (const JobInvoice& invoice : session.repository.listInvoices(jobId))
                rows += 1 + invoice.lines.size() + invoice.payments.size();
            return rows;
        },
        [&] {
            return session.raw.run(invoice_sql::listInvoices, params) +
                   session.raw.run(invoice_sql::listJobInvoiceLines, params) +
                   session.raw.run(invoice_sql::listJobInvoicePayments, params);
        });
}

void listPaymentsForJob(benchmark::State& state, BenchmarkSession& session, const QString& jobId) {
    const RawParams job = rawParams({jobId});
    SqlParams payers;
    session.opened.database.connection().forEachRow(
        payment_sql::findPaymentJob, {jobId}, [&](const SqlRow& row) {
            payers = {payerKey(BillingAccount::customer, row.text("customer_id"), QString()),
                      optionalText(agencyPayerKey(row.text("contract_source")))};
        });
    const RawParams keys = rawParams(payers);
    compareWithRawSql(
        state,
        [&] {
            std::size_t rows = 0;
            for (const AccountPayment& payment : session.repository.listPaymentsForJob(jobId))
                rows += 1 + payment.allocations.size();
            return rows;
        },
        [&] {
            session.raw.run(payment_sql::findPaymentJob, job);
            return session.raw.run(payment_sql::listPayments, keys) +
                   session.raw.run(payment_sql::listPayerAllocations, keys);
        });
}

void loadAccountingReport(benchmark::State& state, BenchmarkSession& session) {
    const Instant at = session.clock.now();
    compareWithRawSql(
        state,
        [&] {
            const AccountingReportSnapshot report = session.repository.loadAccountingReport(at);
            return report.receivables.size() + report.jobs.size() + 1;
        },
        [&] {
            return session.raw.run(accounting_report_sql::receivables) +
                   session.raw.run(accounting_report_sql::jobs) +
                   session.raw.run(accounting_report_sql::payments);
        });
}

// Times one write transaction per iteration; prepare runs outside the timing.
void timeWrites(benchmark::State& state, const std::function<void()>& prepare,
                const std::function<void()>& write) {
    for (auto _ : state) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        write();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void postPayment(benchmark::State& state, BenchmarkSession& session, const QString& jobId,
                 BillingAccount account) {
    timeWrites(
        state, [] {}, [&] { session.repository.postPayment(account, 2500, jobId, u"BENCH"_s); });
}

void createInvoice(benchmark::State& state, BenchmarkSession& session) {
    const QString jobId = invoicedJobId(session);
    timeWrites(
        state,
        [&] {
            const Instant now = session.clock.now();
            session.repository.saveBillingEntry(BillingEntry{
                .entryId = newIdentifier(),
                .jobId = jobId,
                .entryDate = localCalendarDate(now),
                .account = BillingAccount::customer,
                .category = u"Parts"_s,
                .description = u"Benchmark"_s,
                .amountCents = 1234,
                .costCents = 0,
                .reference = QString(),
                .taxable = true,
                .createdAt = now,
                .updatedAt = now,
            });
        },
        [&] { session.repository.createInvoice(BillingAccount::customer, jobId, 725); });
}

void registerWrite(const std::string& name, BenchmarkSession& session,
                   std::function<void(benchmark::State&, BenchmarkSession&)> body) {
    benchmark::RegisterBenchmark(
        (name + "/jobs:" + std::to_string(session.jobCount)).c_str(),
        [&session, body](benchmark::State& state) { body(state, session); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv) {
    return runComparisons(argc, argv, [](BenchmarkSession& session) {
        session.repository.setActingUser(u"benchmark"_s);
        const QString customerJob = invoicedJobId(session);
        const QString agencyJob = busyAgencyJobId(session);
        registerComparison("listBillingEntries", session, listBillingEntries);
        registerComparison("listInvoices", session, listInvoices);
        registerComparison(
            "listPaymentsForJob/customer", session,
            [customerJob](auto& state, auto& s) { listPaymentsForJob(state, s, customerJob); });
        registerComparison(
            "listPaymentsForJob/busy_agency", session,
            [agencyJob](auto& state, auto& s) { listPaymentsForJob(state, s, agencyJob); });
        registerComparison("loadAccountingReport", session, loadAccountingReport);
        // Last: they add rows to the dataset.
        registerWrite("postPayment/customer", session, [customerJob](auto& state, auto& s) {
            postPayment(state, s, customerJob, BillingAccount::customer);
        });
        registerWrite("postPayment/busy_agency", session, [agencyJob](auto& state, auto& s) {
            postPayment(state, s, agencyJob, BillingAccount::agency);
        });
        registerWrite("createInvoice", session, createInvoice);
    });
}
