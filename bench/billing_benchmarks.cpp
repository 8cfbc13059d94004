// Billing operations beside the same SQL run directly through SQLite; the
// writes are timed alone.
#include "billing/accounting_report_reference_sql.h"
#include "billing/accounting_report_sql.h"
#include "billing/accounting_report_store.h"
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

// Compared by entry_id with the default ordering, so the repository must return the entries in the
// statement's own order, not merely the same ones.
void listBillingEntries(benchmark::State& state, BenchmarkSession& session) {
    const QString jobId = invoicedJobId(session);
    compareWithRawSql(
        state, session,
        {{billing_ledger_sql::listBillingEntries, rawParams({jobId}), {"entry_id"}}},
        [&] { return session.repository->listBillingEntries(jobId); },
        [](const std::vector<BillingEntry>& entries) {
            return std::vector<RowKeys>{
                keysOf(entries, [](const BillingEntry& entry) { return rowKey({entry.entryId}); })};
        });
}

// The lines and payments of a job's invoices come in one statement each and
// are handed out per invoice, so they are compared as sets.
void listInvoices(benchmark::State& state, BenchmarkSession& session) {
    const QString jobId = invoicedJobId(session);
    // One parameter list serves all three statements, since each of them binds the job id and
    // nothing else.
    const RawParams params = rawParams({jobId});
    compareWithRawSql(
        state, session,
        {{invoice_sql::listInvoices, params, {"invoice_id"}},
         {invoice_sql::listJobInvoiceLines, params, {"line_id"}, false},
         {invoice_sql::listJobInvoicePayments, params, {"invoice_id", "payment_id"}, false}},
        [&] { return session.repository->listInvoices(jobId); },
        [](const std::vector<JobInvoice>& invoices) {
            // One slot per statement, in the order of the list above. sameRows compares slot by
            // slot, so a new statement needs its slot at the same position here.
            std::vector<RowKeys> keys(3);
            for (const JobInvoice& invoice : invoices) {
                keys[0].push_back(rowKey({invoice.invoiceId}));
                for (const InvoiceLine& line : invoice.lines)
                    keys[1].push_back(rowKey({line.lineId}));
                for (const InvoicePaymentHistory& payment : invoice.payments)
                    keys[2].push_back(rowKey({invoice.invoiceId, payment.paymentId}));
            }
            return keys;
        });
}

// The last two statements select by payer, not by job. The payer keys are therefore worked out
// from the job's row first, outside the timed part, and bound to both.
void listPaymentsForJob(benchmark::State& state, BenchmarkSession& session, const QString& jobId) {
    SqlParams payers;
    session.opened->database.connection().forEachRow(
        payment_sql::findPaymentJob, {jobId}, [&](const SqlRow& row) {
            payers = {payerKey(BillingAccount::customer, row.text("customer_id"), QString()),
                      optionalText(agencyPayerKey(row.text("contract_source")))};
        });
    const RawParams keys = rawParams(payers);
    // findPaymentJob names no key columns, so its rows are not compared, but runRaw still executes
    // it and its time counts in the baseline.
    compareWithRawSql(
        state, session,
        {{payment_sql::findPaymentJob, rawParams({jobId}), {}},
         {payment_sql::listPayments, keys, {"payment_id"}},
         {payment_sql::listPayerAllocations, keys, {"payment_id", "allocation_id"}, false}},
        [&] { return session.repository->listPaymentsForJob(jobId); },
        [](const std::vector<AccountPayment>& payments) {
            // keys[0] stays empty on purpose: it pairs with the empty slot rawKeys adds for
            // findPaymentJob. Without it sameRows would reject the result for having two slots
            // against three statements.
            std::vector<RowKeys> keys(3);
            for (const AccountPayment& payment : payments) {
                // A payment P1 with allocations A1 and A2 adds "P1" to keys[1], and "P1|A1" and
                // "P1|A2" to keys[2]. A payment without allocations adds nothing to keys[2].
                keys[1].push_back(rowKey({payment.paymentId}));
                for (const PaymentAllocation& allocation : payment.allocations)
                    keys[2].push_back(rowKey({payment.paymentId, allocation.allocationId}));
            }
            return keys;
        });
}

// The receivables, jobs and payments rows of a snapshot, keyed like its SQL.
std::vector<RowKeys> reportKeys(const AccountingReportSnapshot& report) {
    // Both report benchmarks share this function, so their statement lists must keep the order
    // receivables, jobs, payments.
    std::vector<RowKeys> keys(3);
    // The amount is part of the key, so a wrong sum fails the comparison even when the right
    // invoices are listed: invoice 1001 with 2500 cents paid becomes "1001|2500".
    keys[0] = keysOf(report.receivables, [](const ReceivableReportRow& row) {
        return rowKey({row.invoiceNumber, QString::number(row.paidCents)});
    });
    keys[1] = keysOf(report.jobs, [](const JobAccountingReportRow& row) {
        return rowKey({row.jobNumber, QString::number(row.balanceCents)});
    });
    // The payment totals are two fields of the snapshot rather than a list, so this slot holds one
    // key and the payments statement has to return exactly one row.
    keys[2] = {
        rowKey({QString::number(report.postedCents), QString::number(report.unappliedCents)})};
    return keys;
}

// receivables and jobs: the snapshot's own statements, or the ones that sum
// every row, which the stored sums replace; both must give the same rows.
void loadAccountingReport(benchmark::State& state, BenchmarkSession& session,
                          std::string_view receivables, std::string_view jobs) {
    // Read once, so the check and every timed iteration load the report for the same instant. The
    // statements themselves bind no parameters.
    const Instant at = session.clock.now();
    compareWithRawSql(
        state, session,
        {{receivables, {}, {"invoice_number", "paid_cents"}},
         {jobs, {}, {"job_number", "balance_cents"}},
         {accounting_report_sql::payments, {}, {"posted_cents", "unapplied_cents"}}},
        [&] { return session.repository->loadAccountingReport(at); }, reportKeys);
}

// As of the day the middle job was created: half the history lies after it.
void loadAccountingReportAsOf(benchmark::State& state, BenchmarkSession& session) {
    // The result is dereferenced directly, so the dataset must hold at least one job. The stored
    // instant is turned into a local calendar day, the unit loadAccountingReportAsOf takes.
    const QDate day = *session.opened->database.connection().queryOne(
        "SELECT created_at FROM job WHERE job_id = ?;", {middleJobId(session)},
        [](const SqlRow& row) { return localCalendarDate(parseInstant(row.text("created_at"))); });
    // The statements take a moment where the repository takes a day. Using the day's last
    // millisecond keeps everything that happened on that day inside the report.
    const Instant last = lastMillisecondOfDay(day);
    const QString bound = instantText(last);
    // Parameters are bound by position, and their number differs per statement: three, three and
    // two. The first one of jobsAsOf is the same moment in the form millisecondTime gives, not the
    // text used elsewhere.
    compareWithRawSql(
        state, session,
        {{accounting_report_sql::receivablesAsOf,
          rawParams({bound, bound, bound}),
          {"invoice_number", "paid_cents"}},
         {accounting_report_sql::jobsAsOf,
          rawParams({millisecondTime(last), bound, bound}),
          {"job_number", "balance_cents"}},
         {accounting_report_sql::paymentsAsOf,
          rawParams({bound, bound}),
          {"posted_cents", "unapplied_cents"}}},
        [&] { return session.repository->loadAccountingReportAsOf(day); }, reportKeys);
}

// Times one write transaction per iteration; prepare runs outside the timing.
void timeWrites(benchmark::State& state, const std::function<void()>& prepare,
                const std::function<void()>& write) {
    // The loop itself covers prepare as well, so the time is measured by hand around write and
    // passed to SetIterationTime. This only counts because registerWrite asks for manual time.
    for (auto _ : state) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        write();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

// Needs no preparation, hence the empty function. Each iteration posts another 2500 cents for the
// same job, so the payer's history grows while the benchmark runs.
void postPayment(benchmark::State& state, BenchmarkSession& session, const QString& jobId,
                 BillingAccount account) {
    timeWrites(
        state, [] {}, [&] { session.repository->postPayment(account, 2500, jobId, u"BENCH"_s); });
}

// Each iteration first saves a billing entry with a new identifier, so that there is a fresh
// customer charge to invoice. Saving it is left out of the measured time.
void createInvoice(benchmark::State& state, BenchmarkSession& session) {
    const QString jobId = invoicedJobId(session);
    timeWrites(
        state,
        [&] {
            const Instant now = session.clock.now();
            session.repository->saveBillingEntry(BillingEntry{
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
        [&] { session.repository->createInvoice(BillingAccount::customer, jobId, 725); });
}

// Used instead of registerComparison for bodies that have no raw SQL side; they report no rows,
// raw_ms or ratio counters. The session is captured by reference and must outlive the run, while
// body is copied into the registered function.
void registerWrite(const std::string& name, BenchmarkSession& session,
                   std::function<void(benchmark::State&, BenchmarkSession&)> body) {
    benchmark::RegisterBenchmark(
        (name + "/jobs:" + std::to_string(session.jobCount)).c_str(),
        [&session, body](benchmark::State& state) { body(state, session); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

} // namespace

// The function given to runComparisons is called once per dataset, before any benchmark runs. The
// job ids are looked up at that point and captured by value, because these locals are gone by the
// time the benchmarks execute.
int main(int argc, char** argv) {
    return runComparisons(argc, argv, [](BenchmarkSession& session) {
        session.repository->setActingUser(u"benchmark"_s);
        const QString customerJob = invoicedJobId(session);
        const QString agencyJob = busyAgencyJobId(session);
        registerComparison("listBillingEntries", session, listBillingEntries);
        registerComparison("listInvoices", session, listInvoices);
        registerComparison(
            "listPaymentsForJob/customer", session,
            [customerJob](auto& state, auto& s) { listPaymentsForJob(state, s, customerJob); });
        // Same body as the customer case, but with a job whose agency has the most payments, so
        // the payer's lists are the longest of any agency by payment count.
        registerComparison(
            "listPaymentsForJob/busy_agency", session,
            [agencyJob](auto& state, auto& s) { listPaymentsForJob(state, s, agencyJob); });
        registerComparison("loadAccountingReport", session, [](auto& state, auto& s) {
            loadAccountingReport(state, s, accounting_report_sql::receivables,
                                 accounting_report_sql::jobs);
        });
        // The repository call is the same as in the benchmark before; only the SQL beside it
        // changes. The ratio then sets the stored sums against summing every row.
        registerComparison(
            "loadAccountingReport/beside_row_sums", session, [](auto& state, auto& s) {
                loadAccountingReport(state, s, accounting_report_reference_sql::receivables,
                                     accounting_report_reference_sql::jobs);
            });
        registerComparison("loadAccountingReportAsOf", session, loadAccountingReportAsOf);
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
