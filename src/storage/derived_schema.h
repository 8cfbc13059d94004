#pragma once

#include "storage/sql_dialect.h"

#include <string>
#include <string_view>
#include <vector>

// The rows the schema derives from other rows (the job search text, the open
// balances of issued invoices, the jobs' ledger totals) and the triggers that
// keep them. Both engines run the same statements, spelled in their dialect.
namespace tolvane::schema {

// A row trigger that keeps derived rows: it fires on event ("AFTER INSERT ON
// job") when condition holds (always when empty) and runs body, statements
// each ending in ';' that read NEW and OLD.
struct DerivedTrigger {
    std::string name;
    std::string event;
    std::string condition;
    std::string body;
};

// Indexes of the derived rows, the same on both engines.
// Only the invoices still owing, in the order payments pay them, with what
// they owe: a payment reads how much is owed before each invoice from the
// index alone, and then only the invoices it pays.
inline constexpr std::string_view createOpenBalancePayerIndex =
    "CREATE INDEX invoice_open_balance_payer ON invoice_open_balance (payer_key, account, "
    "issue_date, invoice_number, open_cents, invoice_id) WHERE open_cents > 0;";
// In the order the receivables list them.
inline constexpr std::string_view createOpenBalanceDateIndex =
    "CREATE INDEX invoice_open_balance_date ON invoice_open_balance (issue_date, invoice_number) "
    "WHERE open_cents > 0;";
// Voiding a payment finds the invoices it paid.
inline constexpr std::string_view createAllocationPaymentIndex =
    "CREATE INDEX payment_allocation_payment ON payment_allocation (payment_id);";

std::vector<DerivedTrigger> jobSearchTriggers(const SqlDialect& dialect);
std::vector<DerivedTrigger> storedBalanceTriggers(const SqlDialect& dialect);

// The trigger as the file engine declares it.
std::string sqliteTriggerStatement(const DerivedTrigger& trigger);

// Inserts the search text of the jobs the condition on j (a job) and c (its
// customer) selects, each under its key in job_search_key.
std::string insertJobSearchText(const SqlDialect& dialect, std::string_view condition);
// Inserts the open balances of the issued invoices the condition on i (an
// invoice) selects.
std::string insertOpenBalances(std::string_view condition);
// Inserts the ledger totals of the jobs the condition on b (a ledger entry)
// selects.
std::string insertLedgerTotals(const SqlDialect& dialect, std::string_view condition);

} // namespace tolvane::schema
