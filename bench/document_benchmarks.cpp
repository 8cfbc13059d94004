// How fast the printed documents are built: pages per second for an invoice
// and for the accounting report, and the report's whole build time at 10,000
// jobs. The snapshots are made in memory, so nothing here reads a database.
#include "documents/accounting_report_document.h"
#include "documents/flow_layout.h"
#include "documents/invoice_document.h"
#include "storage/calendar_date.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using namespace tolvane;

namespace {

const QDate asOf(2026, 12, 15);

// A business of the given size: one job row each, and an open receivable for
// every fifth job, of every age.
AccountingReportSnapshot syntheticReport(int jobs) {
    AccountingReportSnapshot report;
    report.asOf = asOf;
    for (int job = 0; job < jobs; ++job) {
        const QString number = u"26%1"_s.arg(job, 6, 10, QChar(u'0'));
        report.jobs.push_back({number, u"Customer %1 of the synthetic business"_s.arg(job),
                               15000 + job % 900, 4000 + job % 300, job % 7 == 0 ? -2500 : 7300});
        if (job % 5 == 0)
            report.receivables.push_back(
                {u"1%1"_s.arg(job, 6, 10, QChar(u'0')), number, u"Customer %1"_s.arg(job),
                 job % 3 == 0 ? u"agency"_s : u"customer"_s, asOf.addDays(-(job % 120)), 20000,
                 5000, 15000, job % 120});
    }
    report.postedCents = 123456789;
    report.unappliedCents = 4321;
    return report;
}

// An issued invoice with the given number of lines and a payment for every
// tenth.
JobInvoice syntheticInvoice(int lines) {
    JobInvoice invoice;
    invoice.state = InvoiceState::issued;
    invoice.invoiceNumber = u"1000017"_s;
    invoice.issueDate = asOf;
    invoice.issuedAt = localMidnightInstant(asOf);
    invoice.recipientName = u"Ada Lovelace"_s;
    invoice.recipientAddress1 = u"12 Analytical Way"_s;
    invoice.recipientCity = u"Springfield"_s;
    invoice.recipientState = u"IL"_s;
    invoice.recipientPostalCode = u"62701"_s;
    for (int line = 0; line < lines; ++line) {
        InvoiceLine invoiceLine;
        invoiceLine.position = line;
        invoiceLine.entryDate = asOf.addDays(-lines + line);
        invoiceLine.category = u"Labor Charge"_s;
        invoiceLine.description =
            u"Visit %1: replaced the drain pump and tested a full cycle"_s.arg(line);
        invoiceLine.amountCents = 8900;
        invoice.lines.push_back(invoiceLine);
        invoice.totalCents += 8900;
        if (line % 10 == 9)
            invoice.payments.push_back({QString(), localMidnightInstant(invoiceLine.entryDate),
                                        u"R%1"_s.arg(line), 20000});
    }
    return invoice;
}

std::size_t pageCount(const FlowDocument& document) {
    return layOutDocument(document)->pages.size();
}

void invoicePdf(benchmark::State& state) {
    const JobInvoice invoice = syntheticInvoice(int(state.range(0)));
    const std::size_t pages = pageCount(invoiceDocument(invoice, u"2612-0042"_s));
    for (auto _ : state)
        benchmark::DoNotOptimize(buildInvoicePdf(invoice, u"2612-0042"_s));
    state.counters["pages"] = double(pages);
    state.counters["pages_per_s"] =
        benchmark::Counter(double(pages * state.iterations()), benchmark::Counter::kIsRate);
}

void accountingReportPdf(benchmark::State& state) {
    const AccountingReportSnapshot report = syntheticReport(int(state.range(0)));
    const std::size_t pages = pageCount(accountingReportDocument(report, report.asOf));
    for (auto _ : state)
        benchmark::DoNotOptimize(buildAccountingReportPdf(report, report.asOf));
    state.counters["pages"] = double(pages);
    state.counters["pages_per_s"] =
        benchmark::Counter(double(pages * state.iterations()), benchmark::Counter::kIsRate);
}

// The layout alone, without writing the PDF.
void accountingReportLayout(benchmark::State& state) {
    const AccountingReportSnapshot report = syntheticReport(int(state.range(0)));
    const FlowDocument document = accountingReportDocument(report, report.asOf);
    for (auto _ : state)
        benchmark::DoNotOptimize(layOutDocument(document));
}

} // namespace

BENCHMARK(invoicePdf)->Arg(10)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(accountingReportPdf)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(accountingReportLayout)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Fonts need a GUI application; no window is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
