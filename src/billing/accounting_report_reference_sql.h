#pragma once

#include <string_view>

// The snapshot's receivables and jobs summed from the rows themselves, with no
// stored sum: what the stored open balances and ledger totals must always
// give. The tests and the benchmarks hold the snapshot's statements to them.
namespace tolvane::accounting_report_reference_sql {

inline constexpr std::string_view receivables =
    "SELECT i.invoice_number, i.recipient_name, i.account, i.issue_date, i.total_cents,"
    " j.job_number, COALESCE(SUM( CASE WHEN p.state = 'posted' THEN pa.amount_cents ELSE 0 END"
    " ), 0) AS paid_cents FROM invoice i JOIN job j ON j.job_id = i.job_id LEFT JOIN"
    " payment_allocation pa ON pa.invoice_id = i.invoice_id LEFT JOIN account_payment p ON"
    " p.payment_id = pa.payment_id WHERE i.state = 'issued' GROUP BY i.invoice_id HAVING"
    " i.total_cents > paid_cents ORDER BY i.issue_date, i.invoice_number;";

inline constexpr std::string_view jobs =
    "SELECT j.job_number, c.first_name, c.last_name, COALESCE(SUM( CASE WHEN b.category NOT LIKE"
    " '%Payment' AND b.category NOT LIKE '%Refund' THEN b.amount_cents ELSE 0 END ), 0) AS"
    " revenue_cents, COALESCE(SUM(b.cost_cents), 0) AS cost_cents, COALESCE(SUM(b.amount_cents),"
    " 0) AS balance_cents FROM job j JOIN customer c ON c.customer_id = j.customer_id LEFT JOIN"
    " billing_entry b ON b.job_id = j.job_id GROUP BY j.job_id ORDER BY j.job_number;";

} // namespace tolvane::accounting_report_reference_sql
