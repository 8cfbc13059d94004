#pragma once

#include <array>
#include <string_view>

namespace tolvane::schema {

// The job list in its order, newest first: its first page is the last few
// hundred entries of this index, however many jobs the file holds.
inline constexpr std::string_view createJobCreatedIndex =
    "CREATE INDEX job_created ON job (created_at, job_id);";

// Indexes that hold every column the accounting snapshot reads of a row, in
// the order it reads them. Ten years of jobs spread their rows through the
// whole file; the snapshot then reads these few compact indexes instead of
// visiting each job, customer and invoice row where it lies. The snapshot's
// statements name them, so a missing one fails loudly instead of reading
// slowly.
inline constexpr std::array<std::string_view, 5> reportIndexes = {
    // The jobs in number order, with their customers.
    "CREATE INDEX job_report_order ON job (job_number, customer_id, job_id);",
    // A job's number by its id, for the receivables.
    "CREATE INDEX job_number_by_id ON job (job_id, job_number);",
    "CREATE INDEX customer_name_by_id ON customer (customer_id, first_name, last_name);",
    "CREATE INDEX job_ledger_total_figures ON job_ledger_total (job_id, revenue_cents, "
    "cost_cents, balance_cents);",
    "CREATE INDEX invoice_receivable_columns ON invoice (invoice_id, job_id, invoice_number, "
    "recipient_name, account, issue_date, total_cents);",
};

// The invoices still owing in the order the receivables list them, with
// what they owe.
inline constexpr std::string_view createOpenBalanceReceivableIndex =
    "CREATE INDEX invoice_open_balance_receivable ON invoice_open_balance (issue_date, "
    "invoice_number, invoice_id, open_cents) WHERE open_cents > 0;";

} // namespace tolvane::schema
