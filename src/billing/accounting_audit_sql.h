#pragma once

#include <string_view>

// The fixed statements of the accounting audit and the row images it keeps.
namespace tolvane::accounting_audit_sql {

inline constexpr std::string_view insertAudit =
    "INSERT INTO accounting_audit (audit_id, record_type, record_id, job_id, payer_key, action,"
    " actor_user_id, action_time_ms, before_json, after_json, origin_node_id) VALUES (?, ?, ?, ?,"
    " ?, ?, ?, ?, ?, ?, ?);";

inline constexpr std::string_view invoiceRow = "SELECT * FROM invoice WHERE invoice_id = ?;";
inline constexpr std::string_view paymentRow =
    "SELECT * FROM account_payment WHERE payment_id = ?;";

} // namespace tolvane::accounting_audit_sql
