#pragma once

#include <string_view>

// The fixed statements of the appointment store, shared with the benchmarks
// that replay them. Every value is a "?" parameter.
namespace tolvane::appointment_sql {

inline constexpr std::string_view dayAvailability =
    "SELECT period, COUNT(*) AS used FROM appointment WHERE scheduled_date = ? AND active = 1"
    " GROUP BY period;";

// From the first of a month up to, not including, the first of the next.
inline constexpr std::string_view monthAvailability =
    "SELECT scheduled_date, period, COUNT(*) AS used FROM appointment WHERE scheduled_date >= ?"
    " AND scheduled_date < ? AND active = 1 GROUP BY scheduled_date, period ORDER BY"
    " scheduled_date, period;";

// The job and the customer share column names; the customer's columns come
// under the "c_" prefix so the job keeps its own values. Columns are in the
// order the row readers take them.
inline constexpr std::string_view scheduledJobs =
    "SELECT ap.appointment_id AS ap_id, ap.job_id AS ap_job_id, ap.scheduled_date AS ap_date,"
    " ap.period AS ap_period, ap.capacity_override AS ap_override, ap.active AS ap_active,"
    " ap.created_at AS ap_created_at, ap.updated_at AS ap_updated_at, j.*,"
    " c.customer_id AS c_customer_id, c.first_name AS c_first_name,"
    " c.last_name AS c_last_name, c.primary_phone AS c_primary_phone,"
    " c.secondary_phone AS c_secondary_phone, c.email AS c_email,"
    " c.created_at AS c_created_at, c.updated_at AS c_updated_at,"
    " c.billing_address_id AS c_billing_address_id FROM appointment ap JOIN job j ON"
    " j.job_id = ap.job_id"
    " JOIN customer c ON c.customer_id = j.customer_id WHERE ap.scheduled_date = ? AND"
    " ap.active = 1 ORDER BY ap.period, j.job_number;";

inline constexpr std::string_view activeAppointment =
    "SELECT * FROM appointment WHERE job_id = ? AND active = 1 ORDER BY created_at DESC LIMIT 1;";

inline constexpr std::string_view insertAppointment =
    "INSERT INTO appointment ( appointment_id, job_id, scheduled_date, period,"
    " capacity_override, active, disposition, created_at, updated_at ) VALUES (?, ?, ?, ?, ?,"
    " ?, ?, ?, ?);";

// Only an active appointment leaves the calendar: a stale caller must not turn
// a closed visit into a canceled one.
inline constexpr std::string_view deactivateAppointment =
    "UPDATE appointment SET active = 0, disposition = ?, updated_at = ? WHERE appointment_id ="
    " ? AND active = 1;";

inline constexpr std::string_view setJobStatus =
    "UPDATE job SET current_status = ?, updated_at = ? WHERE job_id = ?;";

} // namespace tolvane::appointment_sql
