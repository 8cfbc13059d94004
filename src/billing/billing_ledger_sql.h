#pragma once

#include <string_view>

// The fixed statements of the billing ledger store, shared with the benchmarks
// that replay them. Every value is a "?" parameter.
namespace tolvane::billing_ledger_sql {

inline constexpr std::string_view listBillingEntries =
    "SELECT * FROM billing_entry WHERE job_id = ? ORDER BY entry_date DESC, created_at DESC,"
    " entry_id DESC;";

inline constexpr std::string_view findBillingEntry =
    "SELECT * FROM billing_entry WHERE entry_id = ?;";

// An entry is generated when an allocation or an invoice's tax names it.
inline constexpr std::string_view generatedEntryReference =
    "SELECT 1 AS value FROM payment_allocation WHERE generated_entry_id = ? UNION ALL SELECT 1"
    " FROM invoice WHERE invoice_tax_entry_id = ? LIMIT 1;";

inline constexpr std::string_view invoicesBillingEntry =
    "SELECT i.* FROM invoice i JOIN invoice_line l ON l.invoice_id = i.invoice_id WHERE"
    " l.source_entry_id = ? ORDER BY i.created_at, i.invoice_id;";

// The job and the creation instant of a stored entry never change.
inline constexpr std::string_view saveBillingEntry =
    "INSERT INTO billing_entry (entry_id, job_id, entry_date, account, category, description,"
    " amount_cents, cost_cents, reference, created_at, updated_at, taxable) VALUES (?, ?, ?, ?,"
    " ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(entry_id) DO UPDATE SET entry_date ="
    " excluded.entry_date, account = excluded.account, category = excluded.category,"
    " description = excluded.description, amount_cents = excluded.amount_cents, cost_cents ="
    " excluded.cost_cents, reference = excluded.reference, taxable = excluded.taxable,"
    " updated_at = excluded.updated_at;";

// Entries the system writes itself (tax, applied and reversed payments) are
// inserted once and never replaced.
inline constexpr std::string_view insertGeneratedEntry =
    "INSERT INTO billing_entry (entry_id, job_id, entry_date, account, category, description,"
    " amount_cents, cost_cents, reference, created_at, updated_at, taxable) VALUES (?, ?, ?, ?,"
    " ?, ?, ?, ?, ?, ?, ?, ?);";

inline constexpr std::string_view updateDraftLine =
    "UPDATE invoice_line SET category = ?, description = ?, amount_cents = ?, taxable = ?,"
    " tax_cents = ? WHERE invoice_id = ? AND source_entry_id = ?;";

inline constexpr std::string_view deleteDraftLine =
    "DELETE FROM invoice_line WHERE invoice_id = ? AND source_entry_id = ?;";

inline constexpr std::string_view draftLineSums =
    "SELECT COUNT(*) AS line_count, COALESCE(SUM(amount_cents), 0) AS amount_cents,"
    " COALESCE(SUM(tax_cents), 0) AS tax_cents FROM invoice_line WHERE invoice_id = ?;";

inline constexpr std::string_view updateDraftTotals =
    "UPDATE invoice SET subtotal_cents = ?, tax_cents = ?, total_cents = ?, updated_at = ? WHERE"
    " invoice_id = ? AND state = 'draft';";

inline constexpr std::string_view deleteDraftInvoice =
    "DELETE FROM invoice WHERE invoice_id = ? AND state = 'draft';";

inline constexpr std::string_view deleteBillingEntry =
    "DELETE FROM billing_entry WHERE entry_id = ?;";

} // namespace tolvane::billing_ledger_sql
