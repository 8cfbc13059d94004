#include "storage/derived_schema.h"
#include "storage/migration_steps.h"

#include <string>
#include <vector>

// Sums kept beside the rows they add up, so that a payment and the accounting
// snapshot need not add up ten years of rows each time: what is still owed on
// each issued invoice, and each job's ledger totals. Triggers recompute a
// row from the stored rows whenever something it depends on changes, so each
// figure is the very sum the rows give, after every write.
namespace tolvane::migration {
namespace {

constexpr std::string_view createOpenBalanceTable = R"sql(
CREATE TABLE invoice_open_balance (
    invoice_id TEXT PRIMARY KEY NOT NULL REFERENCES invoice (invoice_id),
    payer_key TEXT NOT NULL,
    account TEXT NOT NULL,
    issue_date TEXT NOT NULL,
    invoice_number TEXT NOT NULL,
    open_cents INTEGER NOT NULL
);)sql";

constexpr std::string_view createLedgerTotalTable = R"sql(
CREATE TABLE job_ledger_total (
    job_id TEXT PRIMARY KEY NOT NULL REFERENCES job (job_id),
    revenue_cents INTEGER NOT NULL,
    cost_cents INTEGER NOT NULL,
    balance_cents INTEGER NOT NULL
);)sql";

} // namespace

void addStoredBalances(SqliteConnection& connection) {
    connection.execute(createOpenBalanceTable);
    connection.execute(schema::createOpenBalancePayerIndex);
    connection.execute(schema::createOpenBalanceDateIndex);
    connection.execute(schema::createAllocationPaymentIndex);
    connection.execute(schema::insertOpenBalances("1"));
    connection.execute(createLedgerTotalTable);
    connection.execute(schema::insertLedgerTotals(sqliteDialect, "1"));
    for (const schema::DerivedTrigger& trigger : schema::storedBalanceTriggers(sqliteDialect))
        connection.execute(schema::sqliteTriggerStatement(trigger));
}

} // namespace tolvane::migration
