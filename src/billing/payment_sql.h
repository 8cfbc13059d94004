#pragma once

#include <string_view>

// The fixed statements of the payment store, shared with the benchmarks that
// replay them. Every value is a "?" parameter.
//
// Allocations only ever go to invoices of their payment's own payer and
// account, so they are reached through those invoices: the schema indexes
// allocations by invoice, not by payment.
namespace tolvane::payment_sql {

inline constexpr std::string_view findPaymentJob =
    "SELECT customer_id, contract_source FROM job WHERE job_id = ?;";

// The second payer key may be null when the job names no agency.
inline constexpr std::string_view listPayments =
    "SELECT * FROM account_payment WHERE payer_key IN (?, ?) ORDER BY created_at DESC,"
    " payment_id DESC;";

inline constexpr std::string_view listPayerAllocations =
    "SELECT pa.*, i.invoice_number, i.job_id FROM invoice i JOIN payment_allocation pa ON"
    " pa.invoice_id = i.invoice_id JOIN account_payment p ON p.payment_id = pa.payment_id AND"
    " p.payer_key = i.payer_key AND p.account = i.account WHERE i.payer_key IN (?, ?) ORDER BY"
    " i.issue_date, i.invoice_number, pa.allocation_id;";

inline constexpr std::string_view findPayment =
    "SELECT * FROM account_payment WHERE payment_id = ?;";

inline constexpr std::string_view findPostedPayment =
    "SELECT * FROM account_payment WHERE payment_id = ? AND state = 'posted';";

inline constexpr std::string_view paymentAllocations =
    "SELECT pa.*, i.invoice_number, i.job_id FROM account_payment p JOIN invoice i ON"
    " i.payer_key = p.payer_key AND i.account = p.account AND i.state = 'issued' JOIN"
    " payment_allocation pa ON pa.invoice_id = i.invoice_id AND pa.payment_id = p.payment_id"
    " WHERE p.payment_id = ? ORDER BY i.issue_date, i.invoice_number, pa.allocation_id;";

inline constexpr std::string_view insertPayment =
    "INSERT INTO account_payment (payment_id, payer_key, account, amount_cents,"
    " unapplied_cents, reference, state, created_by_user_id, created_at) VALUES (?, ?, ?, ?, ?,"
    " ?, 'posted', ?, ?);";

// Issued invoices of the payer and account still owing, oldest first, with
// what posted payments have paid on them: those an amount reaches, the ones
// owing less before them than the amount (the third parameter). Only the open
// invoices are visited, through the stored open balances the schema's
// triggers keep.
inline constexpr std::string_view openInvoices =
    "SELECT i.invoice_id, i.job_id, i.invoice_number, i.total_cents, i.total_cents -"
    " o.open_cents AS paid_cents FROM (SELECT invoice_id, issue_date, invoice_number,"
    " open_cents, SUM(open_cents) OVER (ORDER BY issue_date, invoice_number ROWS UNBOUNDED"
    " PRECEDING) - open_cents AS owed_before FROM invoice_open_balance WHERE payer_key = ? AND"
    " account = ? AND open_cents > 0) o JOIN invoice i ON i.invoice_id = o.invoice_id WHERE"
    " o.owed_before < ? ORDER BY o.issue_date, o.invoice_number;";

inline constexpr std::string_view insertAllocation =
    "INSERT INTO payment_allocation (allocation_id, payment_id, invoice_id, amount_cents,"
    " generated_entry_id, created_at) VALUES (?, ?, ?, ?, ?, ?);";

inline constexpr std::string_view setUnapplied =
    "UPDATE account_payment SET unapplied_cents = ? WHERE payment_id = ?;";

inline constexpr std::string_view voidPayment =
    "UPDATE account_payment SET state = 'voided', voided_by_user_id = ?, voided_at = ? WHERE"
    " payment_id = ? AND state = 'posted';";

} // namespace tolvane::payment_sql
