#pragma once

#include <string_view>

// The fixed statements of the invoice store, shared with the benchmarks that
// replay them. Every value is a "?" parameter.
namespace tolvane::invoice_sql {

// Drafts first, then by the number's sequence (the number without its check
// digit), newest first.
inline constexpr std::string_view listInvoices =
    "SELECT * FROM invoice WHERE job_id = ? ORDER BY state = 'draft' DESC,"
    " CAST(substr(invoice_number, 1, length(invoice_number) - 1) AS INTEGER) DESC, created_at"
    " DESC, invoice_id DESC;";
// The server's cast refuses what is no number; the file's reads the leading
// digits, as this does.
inline constexpr std::string_view listInvoicesOnServer =
    "SELECT * FROM invoice WHERE job_id = ? ORDER BY state = 'draft' DESC,"
    " CAST(COALESCE(substring(substr(invoice_number, 1, length(invoice_number) - 1) FROM"
    " '^[0-9]+'), '0') AS NUMERIC) DESC, created_at DESC, invoice_id DESC;";

// The lines of all of a job's invoices at once, each with its entry's date.
inline constexpr std::string_view listJobInvoiceLines =
    "SELECT l.*, b.entry_date FROM invoice i JOIN invoice_line l ON l.invoice_id ="
    " i.invoice_id JOIN billing_entry b ON b.entry_id = l.source_entry_id WHERE i.job_id = ?"
    " ORDER BY b.entry_date, l.position, l.line_id;";

// The posted payments applied to a job's numbered invoices.
inline constexpr std::string_view listJobInvoicePayments =
    "SELECT pa.invoice_id, p.payment_id, p.created_at, p.reference, pa.amount_cents FROM"
    " invoice i JOIN payment_allocation pa ON pa.invoice_id = i.invoice_id JOIN"
    " account_payment p ON p.payment_id = pa.payment_id WHERE i.job_id = ? AND"
    " i.invoice_number IS NOT NULL AND p.state = 'posted' ORDER BY p.created_at, p.payment_id;";

inline constexpr std::string_view readDefaultTaxRate =
    "SELECT metadata_value FROM application_metadata WHERE metadata_key ="
    " 'accounting.default_sales_tax_rate_basis_points';";

// Written only when the rate differs: desks invoicing at the usual rate at
// the same time would otherwise all write the one row and undo each other's
// transactions.
inline constexpr std::string_view saveDefaultTaxRate =
    "INSERT INTO application_metadata (metadata_key, metadata_value) VALUES"
    " ('accounting.default_sales_tax_rate_basis_points', ?) ON CONFLICT(metadata_key) DO UPDATE"
    " SET metadata_value = excluded.metadata_value WHERE application_metadata.metadata_value <>"
    " excluded.metadata_value;";

inline constexpr std::string_view findInvoiceJob =
    "SELECT j.job_id, j.customer_id, j.contract_source, j.billing_address_1,"
    " j.billing_address_2, j.billing_city, j.billing_state, j.billing_postal_code, c.first_name,"
    " c.last_name FROM job j JOIN customer c ON c.customer_id = j.customer_id WHERE j.job_id ="
    " ?;";

// An entry is billed on one invoice at most, and the system's own entries
// (tax, applied and reversed payments) are never billed.
inline constexpr std::string_view uninvoicedEntries =
    "SELECT * FROM billing_entry b WHERE b.job_id = ? AND b.account = ? AND b.entry_id NOT GLOB"
    " 'invoice-tax:*' AND b.entry_id NOT GLOB 'payment-allocation:*' AND b.entry_id NOT GLOB"
    " 'payment-void:*' AND NOT EXISTS (SELECT 1 FROM invoice_line l WHERE l.source_entry_id ="
    " b.entry_id) AND NOT EXISTS (SELECT 1 FROM invoice t WHERE t.invoice_tax_entry_id ="
    " b.entry_id) AND NOT EXISTS (SELECT 1 FROM payment_allocation pa WHERE"
    " pa.generated_entry_id = b.entry_id) ORDER BY b.entry_date, b.created_at, b.entry_id;";
inline constexpr std::string_view uninvoicedEntriesOnServer =
    "SELECT * FROM billing_entry b WHERE b.job_id = ? AND b.account = ? AND b.entry_id NOT LIKE"
    " 'invoice-tax:%' AND b.entry_id NOT LIKE 'payment-allocation:%' AND b.entry_id NOT LIKE"
    " 'payment-void:%' AND NOT EXISTS (SELECT 1 FROM invoice_line l WHERE l.source_entry_id ="
    " b.entry_id) AND NOT EXISTS (SELECT 1 FROM invoice t WHERE t.invoice_tax_entry_id ="
    " b.entry_id) AND NOT EXISTS (SELECT 1 FROM payment_allocation pa WHERE"
    " pa.generated_entry_id = b.entry_id) ORDER BY b.entry_date, b.created_at, b.entry_id;";

inline constexpr std::string_view insertDraft =
    "INSERT INTO invoice (invoice_id, job_id, account, payer_key, state, tax_rate_basis_points,"
    " subtotal_cents, tax_cents, total_cents, recipient_name, recipient_address_1,"
    " recipient_address_2, recipient_city, recipient_state, recipient_postal_code,"
    " created_by_user_id, created_at, updated_at) VALUES (?, ?, ?, ?, 'draft', ?, ?, ?, ?, ?, ?,"
    " ?, ?, ?, ?, ?, ?, ?);";

inline constexpr std::string_view insertLine =
    "INSERT INTO invoice_line (line_id, invoice_id, source_entry_id, position, category,"
    " description, amount_cents, taxable, tax_cents) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?);";

inline constexpr std::string_view findDraft =
    "SELECT * FROM invoice WHERE invoice_id = ? AND state = 'draft';";

// Whether a draft bills an entry that another issued invoice bills, or one the
// system made (tax, applied and reversed payments): a draft stored by an
// earlier release may, and issuing it would bill that amount twice.
inline constexpr std::string_view draftBillsBilledEntry =
    "SELECT 1 AS value FROM invoice d JOIN invoice_line l ON l.invoice_id = d.invoice_id WHERE"
    " d.invoice_id = ? AND d.state = 'draft' AND (l.source_entry_id GLOB 'invoice-tax:*' OR"
    " l.source_entry_id GLOB 'payment-allocation:*' OR l.source_entry_id GLOB 'payment-void:*'"
    " OR EXISTS (SELECT 1 FROM invoice_line o JOIN invoice i ON i.invoice_id = o.invoice_id"
    " WHERE o.source_entry_id = l.source_entry_id AND i.invoice_id <> d.invoice_id AND i.state ="
    " 'issued') OR EXISTS (SELECT 1 FROM invoice t WHERE t.invoice_tax_entry_id ="
    " l.source_entry_id) OR EXISTS (SELECT 1 FROM payment_allocation pa WHERE"
    " pa.generated_entry_id = l.source_entry_id)) LIMIT 1;";
inline constexpr std::string_view draftBillsBilledEntryOnServer =
    "SELECT 1 AS value FROM invoice d JOIN invoice_line l ON l.invoice_id = d.invoice_id WHERE"
    " d.invoice_id = ? AND d.state = 'draft' AND (l.source_entry_id LIKE 'invoice-tax:%' OR"
    " l.source_entry_id LIKE 'payment-allocation:%' OR l.source_entry_id LIKE 'payment-void:%'"
    " OR EXISTS (SELECT 1 FROM invoice_line o JOIN invoice i ON i.invoice_id = o.invoice_id"
    " WHERE o.source_entry_id = l.source_entry_id AND i.invoice_id <> d.invoice_id AND i.state ="
    " 'issued') OR EXISTS (SELECT 1 FROM invoice t WHERE t.invoice_tax_entry_id ="
    " l.source_entry_id) OR EXISTS (SELECT 1 FROM payment_allocation pa WHERE"
    " pa.generated_entry_id = l.source_entry_id)) LIMIT 1;";

inline constexpr std::string_view findIssuedJob =
    "SELECT job_id FROM invoice WHERE invoice_id = ? AND state = 'issued';";

// Issued invoices are exactly those with a number, so the number's own index
// answers this.
inline constexpr std::string_view issuedNumericInvoiceNumbers =
    "SELECT invoice_number FROM invoice WHERE invoice_number IS NOT NULL AND invoice_number NOT"
    " GLOB '*[^0-9]*';";
inline constexpr std::string_view issuedNumericInvoiceNumbersOnServer =
    "SELECT invoice_number FROM invoice WHERE invoice_number IS NOT NULL AND invoice_number !~"
    " '[^0-9]';";

// Changes whenever another connection commits to the file.
inline constexpr std::string_view dataVersion = "PRAGMA data_version;";

inline constexpr std::string_view findInvoiceNumber =
    "SELECT 1 FROM invoice WHERE invoice_number = ?;";

inline constexpr std::string_view issueDraft =
    "UPDATE invoice SET state = 'issued', invoice_number = ?, invoice_tax_entry_id = ?,"
    " issue_date = ?, issued_by_user_id = ?, issued_at = ?, updated_at = ? WHERE invoice_id = ?"
    " AND state = 'draft';";

inline constexpr std::string_view deleteDraft =
    "DELETE FROM invoice WHERE invoice_id = ? AND state = 'draft';";

} // namespace tolvane::invoice_sql
