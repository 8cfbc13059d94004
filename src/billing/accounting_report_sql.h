#pragma once

#include <string_view>

// The three queries of the accounting snapshot, shared with the benchmarks
// that replay them, and their forms for the end of a past day. The sums are
// the engine's.
namespace tolvane::accounting_report_sql {

// Issued invoices that posted payments have not paid in full, read from the
// open balances the schema keeps. The engine would look each row up by its
// key; the named indexes carry every column read, so no row is visited.
inline constexpr std::string_view receivables =
    "SELECT i.invoice_number, i.recipient_name, i.account, i.issue_date, i.total_cents,"
    " j.job_number, i.total_cents - ob.open_cents AS paid_cents FROM invoice_open_balance ob"
    " INDEXED BY invoice_open_balance_receivable JOIN invoice i INDEXED BY"
    " invoice_receivable_columns ON i.invoice_id = ob.invoice_id JOIN job j INDEXED BY"
    " job_number_by_id ON j.job_id = i.job_id WHERE ob.open_cents > 0 ORDER BY ob.issue_date,"
    " ob.invoice_number;";
// The server has no index hints; its planner reads the same covering indexes.
inline constexpr std::string_view receivablesOnServer =
    "SELECT i.invoice_number, i.recipient_name, i.account, i.issue_date, i.total_cents,"
    " j.job_number, i.total_cents - ob.open_cents AS paid_cents FROM invoice_open_balance ob"
    " JOIN invoice i ON i.invoice_id = ob.invoice_id JOIN job j ON j.job_id = i.job_id WHERE"
    " ob.open_cents > 0 ORDER BY ob.issue_date, ob.invoice_number;";

// Each job's revenue, cost and balance from the ledger totals the schema
// keeps; a job without entries has none. Read from indexes, as above.
inline constexpr std::string_view jobs =
    "SELECT j.job_number, c.first_name, c.last_name, COALESCE(t.revenue_cents, 0) AS"
    " revenue_cents, COALESCE(t.cost_cents, 0) AS cost_cents, COALESCE(t.balance_cents, 0) AS"
    " balance_cents FROM job j INDEXED BY job_report_order JOIN customer c INDEXED BY"
    " customer_name_by_id ON c.customer_id = j.customer_id LEFT JOIN job_ledger_total t INDEXED"
    " BY job_ledger_total_figures ON t.job_id = j.job_id ORDER BY j.job_number;";
inline constexpr std::string_view jobsOnServer =
    "SELECT j.job_number, c.first_name, c.last_name, COALESCE(t.revenue_cents, 0) AS"
    " revenue_cents, COALESCE(t.cost_cents, 0) AS cost_cents, COALESCE(t.balance_cents, 0) AS"
    " balance_cents FROM job j JOIN customer c ON c.customer_id = j.customer_id LEFT JOIN"
    " job_ledger_total t ON t.job_id = j.job_id ORDER BY j.job_number;";

inline constexpr std::string_view payments =
    "SELECT COALESCE(SUM(amount_cents), 0) AS posted_cents, COALESCE(SUM(unapplied_cents), 0) AS"
    " unapplied_cents FROM account_payment WHERE state = 'posted';";

// The past-day forms take the last instant of that day as instant text; a
// record counts when its instant text is at most that. Stored fractions vary
// in length ("…09.120Z", "…09.120456Z"), so the bound ends in whole
// milliseconds and "Z": a longer fraction of the same millisecond sorts below
// it, the next millisecond above.

// Issued by then; paid by payments posted by then and not yet voided.
// Parameters: the bound three times.
inline constexpr std::string_view receivablesAsOf =
    "SELECT i.invoice_number, i.recipient_name, i.account, i.issue_date, i.total_cents,"
    " j.job_number, COALESCE(SUM( CASE WHEN p.created_at <= ? AND (p.state = 'posted' OR"
    " p.voided_at > ?) THEN pa.amount_cents ELSE 0 END ), 0) AS paid_cents FROM invoice i JOIN"
    " job j ON j.job_id = i.job_id LEFT JOIN payment_allocation pa ON pa.invoice_id ="
    " i.invoice_id LEFT JOIN account_payment p ON p.payment_id = pa.payment_id WHERE i.state ="
    " 'issued' AND i.issued_at <= ? GROUP BY i.invoice_id HAVING i.total_cents > paid_cents"
    " ORDER BY i.issue_date, i.invoice_number;";

// The same on the server, which groups only by the keys it is given and
// knows no output name in HAVING. Parameters as above.
inline constexpr std::string_view receivablesAsOfOnServer =
    "SELECT * FROM (SELECT i.invoice_number, i.recipient_name, i.account, i.issue_date,"
    " i.total_cents, j.job_number, COALESCE(SUM( CASE WHEN p.created_at <= ? AND (p.state ="
    " 'posted' OR p.voided_at > ?) THEN pa.amount_cents ELSE 0 END ), 0) AS paid_cents FROM"
    " invoice i JOIN job j ON j.job_id = i.job_id LEFT JOIN payment_allocation pa ON"
    " pa.invoice_id = i.invoice_id LEFT JOIN account_payment p ON p.payment_id = pa.payment_id"
    " WHERE i.state = 'issued' AND i.issued_at <= ? GROUP BY i.invoice_id, j.job_id) receivable"
    " WHERE total_cents > paid_cents ORDER BY issue_date, invoice_number;";

// The ledger as it stood: an entry changed or deleted later counts with the
// row image of its first later audit (none when that audit created it);
// untouched entries count when recorded by then. Jobs recorded by then.
// Parameters: the bound in milliseconds, the bound, the bound.
inline constexpr std::string_view jobsAsOf =
    "WITH later_change AS (SELECT record_id, before_json, ROW_NUMBER() OVER (PARTITION BY"
    " record_id ORDER BY action_time_ms, rowid) AS change_order FROM accounting_audit WHERE"
    " record_type = 'billing_entry' AND action_time_ms > ?), ledger AS (SELECT job_id, category,"
    " amount_cents, cost_cents FROM billing_entry WHERE created_at <= ? AND entry_id NOT IN"
    " (SELECT record_id FROM later_change) UNION ALL SELECT json_extract(before_json,"
    " '$.job_id'), json_extract(before_json, '$.category'), json_extract(before_json,"
    " '$.amount_cents'), json_extract(before_json, '$.cost_cents') FROM later_change WHERE"
    " change_order = 1 AND before_json <> '') SELECT j.job_number, c.first_name, c.last_name,"
    " COALESCE(SUM( CASE WHEN b.category NOT LIKE '%Payment' AND b.category NOT LIKE '%Refund'"
    " THEN b.amount_cents ELSE 0 END ), 0) AS revenue_cents, COALESCE(SUM(b.cost_cents), 0) AS"
    " cost_cents, COALESCE(SUM(b.amount_cents), 0) AS balance_cents FROM job j JOIN customer c"
    " ON c.customer_id = j.customer_id LEFT JOIN ledger b ON b.job_id = j.job_id WHERE"
    " j.created_at <= ? GROUP BY j.job_id ORDER BY j.job_number;";

// The same on the server: its audit rows keep their write order in
// write_order, the row images are read as JSON, and a category is matched
// as the file's LIKE matches it, ignoring the case of ASCII letters.
inline constexpr std::string_view jobsAsOfOnServer =
    "WITH later_change AS (SELECT record_id, before_json, ROW_NUMBER() OVER (PARTITION BY"
    " record_id ORDER BY action_time_ms, write_order) AS change_order FROM accounting_audit WHERE"
    " record_type = 'billing_entry' AND action_time_ms > ?), ledger AS (SELECT job_id, category,"
    " amount_cents, cost_cents FROM billing_entry WHERE created_at <= ? AND entry_id NOT IN"
    " (SELECT record_id FROM later_change) UNION ALL SELECT (before_json::json ->> 'job_id')"
    " COLLATE \"C\", (before_json::json ->> 'category') COLLATE \"C\", (before_json::json ->>"
    " 'amount_cents')::bigint, (before_json::json ->> 'cost_cents')::bigint FROM later_change"
    " WHERE change_order = 1 AND before_json <> '') SELECT j.job_number, c.first_name,"
    " c.last_name, COALESCE(SUM( CASE WHEN b.category NOT ILIKE '%Payment' AND b.category NOT"
    " ILIKE '%Refund' THEN b.amount_cents ELSE 0 END ), 0) AS revenue_cents,"
    " COALESCE(SUM(b.cost_cents), 0) AS cost_cents, COALESCE(SUM(b.amount_cents), 0) AS"
    " balance_cents FROM job j JOIN customer c ON c.customer_id = j.customer_id LEFT JOIN ledger"
    " b ON b.job_id = j.job_id WHERE j.created_at <= ? GROUP BY j.job_id, c.customer_id ORDER BY"
    " j.job_number;";

// Posted by then and not yet voided. Parameters: the bound twice.
inline constexpr std::string_view paymentsAsOf =
    "SELECT COALESCE(SUM(amount_cents), 0) AS posted_cents, COALESCE(SUM(unapplied_cents), 0) AS"
    " unapplied_cents FROM account_payment WHERE created_at <= ? AND (state = 'posted' OR"
    " voided_at > ?);";

} // namespace tolvane::accounting_report_sql
