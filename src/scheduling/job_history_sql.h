#pragma once

#include <string_view>

// The fixed statements of the job history store, shared with the benchmarks
// that replay them. Every value is a "?" parameter.
namespace tolvane::job_history_sql {

inline constexpr std::string_view listJobEvents =
    "SELECT * FROM job_event WHERE job_id = ? ORDER BY order_time_ms DESC, event_id DESC;";

inline constexpr std::string_view findJobEvent =
    "SELECT * FROM job_event WHERE event_id = ? LIMIT 1;";

inline constexpr std::string_view highestOrderKey =
    "SELECT MAX(order_time_ms) AS value FROM job_event WHERE job_id = ?;";

// On an update the job, the creation time, the order key and the creator keep
// their stored values.
inline constexpr std::string_view saveJobEvent =
    "INSERT INTO job_event ( event_id, job_id, status, comment, event_date, occurred_at,"
    " created_at, updated_at, order_time_ms, created_by_user_id, updated_by_user_id )"
    " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(event_id) DO UPDATE SET status ="
    " excluded.status, comment = excluded.comment, event_date = excluded.event_date,"
    " occurred_at = excluded.occurred_at, updated_at = excluded.updated_at,"
    " updated_by_user_id = excluded.updated_by_user_id;";

inline constexpr std::string_view readJobEvent = "SELECT * FROM job_event WHERE event_id = ?;";

inline constexpr std::string_view insertAudit =
    "INSERT INTO job_event_audit (audit_id, event_id, job_id, action, actor_user_id,"
    " action_time_ms, before_json, after_json, origin_node_id) VALUES (?, ?, ?, ?, ?, ?, ?,"
    " ?, ?);";

// Entries recording appointments are never deleted.
inline constexpr std::string_view findDeletableJobEvent =
    "SELECT * FROM job_event WHERE event_id = ? AND status NOT IN ('Scheduled',"
    " 'Rescheduled', 'Canceled');";

inline constexpr std::string_view insertDeletionAudit =
    "INSERT INTO job_event_audit (audit_id, event_id, job_id, action, actor_user_id,"
    " action_time_ms, before_json, origin_node_id) VALUES (?, ?, ?, 'deleted', ?, ?, ?, ?);";

inline constexpr std::string_view deleteJobEvent =
    "DELETE FROM job_event WHERE event_id = ? AND status NOT IN ('Scheduled',"
    " 'Rescheduled', 'Canceled');";

} // namespace tolvane::job_history_sql
