#pragma once

#include "storage/database_connection.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace tolvane {

inline constexpr auto newerDatabaseSentence =
    u"The database comes from a newer version of Tolvane Services and cannot be opened here.";
inline constexpr auto foreignServerDatabaseSentence =
    u"The database on the server holds tables that are not those of Tolvane Services.";

// Brings an office's PostgreSQL database to the current schema: an empty
// database gets the whole schema, at the current version, in one
// transaction; a database at the current version is left as it is; a newer
// one is refused with newerDatabaseSentence and one holding other tables with
// foreignServerDatabaseSentence. Desks opening the same empty database at
// once create it once. Throws the engine's error when a statement fails, with
// nothing created. Runs its own transaction, so never inside a caller's.
void openPostgresSchema(DatabaseConnection& connection);

// True when the office database holds the current schema, false when it is
// empty; refuses a newer or a foreign one as openPostgresSchema does. Only reads.
bool postgresSchemaPresent(DatabaseConnection& connection);

// The advisory lock a desk holds while it checks and creates the schema.
inline constexpr std::int64_t schemaCreationLockKey = 7400250153;

// The tables that hold the business's own rows, each before the tables whose
// rows refer to it: a copy into an empty database inserts them in this order.
// The schema itself fills local_role.
inline constexpr std::array<std::string_view, 16> businessTables{"application_metadata",
                                                                 "local_role",
                                                                 "local_user",
                                                                 "address",
                                                                 "customer",
                                                                 "customer_service_address",
                                                                 "job",
                                                                 "appointment",
                                                                 "job_event",
                                                                 "job_event_audit",
                                                                 "billing_entry",
                                                                 "invoice",
                                                                 "invoice_line",
                                                                 "account_payment",
                                                                 "payment_allocation",
                                                                 "accounting_audit"};
inline constexpr std::string_view tableFilledBySchema = "local_role";

// The tables the triggers derive from the business's rows; never written
// directly.
inline constexpr std::array<std::string_view, 4> derivedTables{
    "job_search_key", "job_search_text", "invoice_open_balance", "job_ledger_total"};

} // namespace tolvane
