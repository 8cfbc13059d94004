/*
 * Holds the SQL text that reads and writes customers, addresses, the links between the two, and
 * jobs. Parameters are positional, so a caller's value list must follow the order of the question
 * marks; the row-value functions in job_record_rows.cpp give that order for the four upserts. An
 * upsert inserts a row or, when its key is already stored, overwrites the remaining columns except
 * created_at. Where the engines differ in case folding or pattern matching, a statement has a
 * second spelling whose name ends in OnServer, and the two must change together.
 */
#pragma once

#include <string_view>

// The fixed statements of the customer, address and job stores. They live
// here so that the benchmarks replay exactly what the stores run. Every value
// is a "?" parameter.
namespace tolvane::customer_job_sql {

// The inner join gives no row when the customer is unknown, when its billing_address_id is null,
// or when no address has that id, so an empty result does not tell these cases apart.
inline constexpr std::string_view findBillingAddress =
    "SELECT a.* FROM customer c JOIN address a ON a.address_id = c.billing_address_id WHERE"
    " c.customer_id = ? LIMIT 1;";

// is_default holds 1 or 0, so descending order puts the default on top. NOCASE folds ASCII letters
// only: "home" and "Home" tie, and the first address line then decides between them.
inline constexpr std::string_view listActiveServiceAddresses =
    "SELECT a.*, csa.label, csa.is_default, csa.active FROM customer_service_address csa"
    " JOIN address a ON a.address_id = csa.address_id WHERE csa.customer_id = ? AND"
    " csa.active = 1 ORDER BY csa.is_default DESC, csa.label COLLATE NOCASE,"
    " a.address_line_1 COLLATE NOCASE;";

// Inactive links are mixed in with the active ones here, and an inactive default still sorts
// first; the csa.active column is what lets a reader tell them apart.
inline constexpr std::string_view listAllServiceAddresses =
    "SELECT a.*, csa.label, csa.is_default, csa.active FROM customer_service_address csa"
    " JOIN address a ON a.address_id = csa.address_id WHERE csa.customer_id = ? ORDER BY"
    " csa.is_default DESC, csa.label COLLATE NOCASE, a.address_line_1 COLLATE NOCASE;";

// The server folds case with lower(), as its indexes do.
inline constexpr std::string_view listActiveServiceAddressesOnServer =
    "SELECT a.*, csa.label, csa.is_default, csa.active FROM customer_service_address csa"
    " JOIN address a ON a.address_id = csa.address_id WHERE csa.customer_id = ? AND"
    " csa.active = 1 ORDER BY csa.is_default DESC, lower(csa.label),"
    " lower(a.address_line_1);";
// Returns the same columns as listAllServiceAddresses, so rows from either can be read the same
// way; only the ordering expressions differ.
inline constexpr std::string_view listAllServiceAddressesOnServer =
    "SELECT a.*, csa.label, csa.is_default, csa.active FROM customer_service_address csa"
    " JOIN address a ON a.address_id = csa.address_id WHERE csa.customer_id = ? ORDER BY"
    " csa.is_default DESC, lower(csa.label), lower(a.address_line_1);";

// created_at is bound on each save but takes effect only on insert: a customer first saved at
// 09:00 and again at 10:00 keeps 09:00 there and gets 10:00 in updated_at. billing_address_id is
// overwritten like the names, so a record that holds none replaces a stored choice with null.
inline constexpr std::string_view saveCustomer =
    "INSERT INTO customer (customer_id, first_name, last_name, primary_phone,"
    " secondary_phone, email, created_at, updated_at, billing_address_id) VALUES (?, ?, ?,"
    " ?, ?, ?, ?, ?, ?) ON CONFLICT(customer_id) DO UPDATE SET first_name ="
    " excluded.first_name, last_name = excluded.last_name, primary_phone ="
    " excluded.primary_phone, secondary_phone = excluded.secondary_phone, email ="
    " excluded.email, billing_address_id = excluded.billing_address_id, updated_at ="
    " excluded.updated_at;";

// Only the billing choice and the save instant: the rest of the row stays as stored.
inline constexpr std::string_view setCustomerBillingAddress =
    "UPDATE customer SET billing_address_id = ?, updated_at = ? WHERE customer_id = ?;";

// Customers and links refer to an address by id, so an update here shows up wherever the row is
// joined. The address text copied into job rows stays as it was.
inline constexpr std::string_view saveAddress =
    "INSERT INTO address (address_id, address_line_1, address_line_2, address_line_3, city,"
    " state, postal_code, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON"
    " CONFLICT(address_id) DO UPDATE SET address_line_1 = excluded.address_line_1,"
    " address_line_2 = excluded.address_line_2, address_line_3 = excluded.address_line_3,"
    " city = excluded.city, state = excluded.state, postal_code = excluded.postal_code,"
    " updated_at = excluded.updated_at;";

// The key is the pair of customer and address: saving the same pair twice updates one row, while
// another customer can link the same address under its own label. The conflict clause names only
// that pair, so a clash on a different unique index still fails the statement.
inline constexpr std::string_view saveServiceAddressLink =
    "INSERT INTO customer_service_address (customer_id, address_id, label, is_default,"
    " active) VALUES (?, ?, ?, ?, ?) ON CONFLICT(customer_id, address_id) DO UPDATE SET"
    " label = excluded.label, is_default = excluded.is_default, active = excluded.active;";

// Resets each link of the customer, inactive ones included, and leaves label and active alone. It
// has to run before the new default is written; run afterwards, it would clear that one too.
inline constexpr std::string_view clearDefaultServiceAddress =
    "UPDATE customer_service_address SET is_default = 0 WHERE customer_id = ?;";

// What a save of an opened address compares with the updated_at it read.
inline constexpr std::string_view addressUpdatedAt =
    "SELECT updated_at FROM address WHERE address_id = ?;";

// The star works because jobFromRow looks columns up by name, so added columns do no harm but a
// renamed one must be renamed there as well.
inline constexpr std::string_view findJob = "SELECT * FROM job WHERE job_id = ? LIMIT 1;";

// Only numbers made of digits count for numbering.
inline constexpr std::string_view countJobs = "SELECT COUNT(*) AS job_count FROM job;";
// An aggregate without grouping returns one row even when nothing matches, so a status with no
// jobs reads as 0 rather than as an empty result.
inline constexpr std::string_view countJobsOfStatus =
    "SELECT COUNT(*) AS job_count FROM job WHERE current_status = ?;";

// The pattern matches text holding a non-digit anywhere, so NOT keeps "1000017" and drops
// "A1000017". Empty text passes as well, having no such character; jobNumberSequence then gives no
// value for it.
inline constexpr std::string_view numericJobNumbers =
    "SELECT job_number FROM job WHERE job_number NOT GLOB '*[^0-9]*';";
inline constexpr std::string_view numericJobNumbersOnServer =
    "SELECT job_number FROM job WHERE job_number !~ '[^0-9]';";

// Thirty-six columns, bound in the order of jobRowValues. The update list repeats them all but
// job_id and created_at. A new column needs a place in the column list, a placeholder, the update
// list and jobRowValues; left out of the update list, it would be stored for new jobs but never
// change on a later save.
inline constexpr std::string_view saveJob =
    "INSERT INTO job (job_id, customer_id, job_number, original_job_number, entry_source,"
    " current_status, service_address_1, service_address_2, service_address_3,"
    " service_city, service_state, service_postal_code, billing_address_id,"
    " billing_address_1, billing_address_2, billing_address_3, billing_city, billing_state,"
    " billing_postal_code, contract_source, contract_id, contract_authorization,"
    " contract_limit_cents, contract_deductible_cents, contract_deductible_type,"
    " contract_charge_type, contract_notes, appliance_type, appliance_brand,"
    " appliance_model, appliance_serial_number, reported_problem, notes, created_at,"
    " updated_at, service_address_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?,"
    " ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(job_id) DO"
    " UPDATE SET customer_id = excluded.customer_id, job_number = excluded.job_number,"
    " original_job_number = excluded.original_job_number, entry_source ="
    " excluded.entry_source, current_status = excluded.current_status, service_address_1 ="
    " excluded.service_address_1, service_address_2 = excluded.service_address_2,"
    " service_address_3 = excluded.service_address_3, service_city = excluded.service_city,"
    " service_state = excluded.service_state, service_postal_code ="
    " excluded.service_postal_code, billing_address_id = excluded.billing_address_id,"
    " billing_address_1 = excluded.billing_address_1, billing_address_2 ="
    " excluded.billing_address_2, billing_address_3 = excluded.billing_address_3,"
    " billing_city = excluded.billing_city, billing_state = excluded.billing_state,"
    " billing_postal_code = excluded.billing_postal_code, contract_source ="
    " excluded.contract_source, contract_id = excluded.contract_id, contract_authorization"
    " = excluded.contract_authorization, contract_limit_cents ="
    " excluded.contract_limit_cents, contract_deductible_cents ="
    " excluded.contract_deductible_cents, contract_deductible_type ="
    " excluded.contract_deductible_type, contract_charge_type ="
    " excluded.contract_charge_type, contract_notes = excluded.contract_notes,"
    " appliance_type = excluded.appliance_type, appliance_brand = excluded.appliance_brand,"
    " appliance_model = excluded.appliance_model, appliance_serial_number ="
    " excluded.appliance_serial_number, reported_problem = excluded.reported_problem, notes"
    " = excluded.notes, updated_at = excluded.updated_at, service_address_id ="
    " excluded.service_address_id;";

} // namespace tolvane::customer_job_sql
