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

// Only the invoices still owing, in the order payments pay them, with what
// they owe: a payment reads how much is owed before each invoice from the
// index alone, and then only the invoices it pays.
constexpr std::string_view createOpenBalancePayerIndex =
    "CREATE INDEX invoice_open_balance_payer ON invoice_open_balance (payer_key, account, "
    "issue_date, invoice_number, open_cents, invoice_id) WHERE open_cents > 0;";
// In the order the receivables list them.
constexpr std::string_view createOpenBalanceDateIndex =
    "CREATE INDEX invoice_open_balance_date ON invoice_open_balance (issue_date, invoice_number) "
    "WHERE open_cents > 0;";

// Voiding a payment finds the invoices it paid.
constexpr std::string_view createAllocationPaymentIndex =
    "CREATE INDEX payment_allocation_payment ON payment_allocation (payment_id);";

// The invoice's total less what posted payments have paid on it; `invoice`
// names the invoice's row in the statement around it.
std::string openCents(std::string_view invoice) {
    const std::string i(invoice);
    return i +
           ".total_cents - COALESCE((SELECT SUM(pa.amount_cents) FROM payment_allocation pa "
           "JOIN account_payment p ON p.payment_id = pa.payment_id WHERE pa.invoice_id = " +
           i + ".invoice_id AND p.state = 'posted'), 0)";
}

// The rows of the issued invoices the condition on i (an invoice) selects.
std::string insertOpenBalances(std::string_view condition) {
    return "INSERT INTO invoice_open_balance (invoice_id, payer_key, account, issue_date, "
           "invoice_number, open_cents) SELECT i.invoice_id, i.payer_key, i.account, "
           "i.issue_date, i.invoice_number, " +
           openCents("i") + " FROM invoice i WHERE i.state = 'issued' AND " +
           std::string(condition) + ";";
}

// Recomputes the rows of the invoices the condition on invoice_id selects.
std::string refreshOpenBalances(std::string_view condition) {
    return "UPDATE invoice_open_balance SET open_cents = (SELECT " + openCents("i") +
           " FROM invoice i WHERE i.invoice_id = invoice_open_balance.invoice_id) WHERE " +
           std::string(condition) + ";";
}

constexpr std::string_view createLedgerTotalTable = R"sql(
CREATE TABLE job_ledger_total (
    job_id TEXT PRIMARY KEY NOT NULL REFERENCES job (job_id),
    revenue_cents INTEGER NOT NULL,
    cost_cents INTEGER NOT NULL,
    balance_cents INTEGER NOT NULL
);)sql";

// The totals of the jobs the condition on b (a ledger entry) selects.
// Revenue leaves out payments and refunds; the balance counts everything.
std::string insertLedgerTotals(std::string_view condition) {
    return "INSERT INTO job_ledger_total (job_id, revenue_cents, cost_cents, balance_cents) "
           "SELECT b.job_id, COALESCE(SUM(CASE WHEN b.category NOT LIKE '%Payment' AND "
           "b.category NOT LIKE '%Refund' THEN b.amount_cents ELSE 0 END), 0), "
           "COALESCE(SUM(b.cost_cents), 0), COALESCE(SUM(b.amount_cents), 0) "
           "FROM billing_entry b WHERE " +
           std::string(condition) + " GROUP BY b.job_id;";
}

// Replaces the totals of the jobs listed; a job with no entry left has none.
std::string refreshLedgerTotals(std::string_view jobIds) {
    const std::string ids(jobIds);
    return "DELETE FROM job_ledger_total WHERE job_id IN " + ids + "; " +
           insertLedgerTotals("b.job_id IN " + ids);
}

std::string trigger(std::string_view head, const std::string& body) {
    return "CREATE TRIGGER " + std::string(head) + " BEGIN " + body + " END;";
}

// An issued invoice never changes or goes (the schema refuses it), so its open
// balance row is made once, when it is issued or stored issued; payments and
// allocations recompute it. Any change of a ledger entry recomputes its job's
// totals.
std::vector<std::string> balanceTriggers() {
    return {
        trigger("invoice_open_balance_after_insert AFTER INSERT ON invoice "
                "WHEN NEW.state = 'issued'",
                insertOpenBalances("i.invoice_id = NEW.invoice_id")),
        trigger("invoice_open_balance_after_issue AFTER UPDATE OF state ON invoice "
                "WHEN OLD.state IS NOT 'issued' AND NEW.state = 'issued'",
                insertOpenBalances("i.invoice_id = NEW.invoice_id")),
        trigger("invoice_open_balance_after_allocation_insert AFTER INSERT ON payment_allocation",
                refreshOpenBalances("invoice_id = NEW.invoice_id")),
        trigger("invoice_open_balance_after_allocation_update AFTER UPDATE OF payment_id, "
                "invoice_id, amount_cents ON payment_allocation",
                refreshOpenBalances("invoice_id IN (OLD.invoice_id, NEW.invoice_id)")),
        trigger("invoice_open_balance_after_allocation_delete AFTER DELETE ON payment_allocation",
                refreshOpenBalances("invoice_id = OLD.invoice_id")),
        trigger("invoice_open_balance_after_payment_state AFTER UPDATE OF state ON "
                "account_payment WHEN OLD.state IS NOT NEW.state",
                refreshOpenBalances("invoice_id IN (SELECT invoice_id FROM payment_allocation "
                                    "WHERE payment_id = NEW.payment_id)")),
        trigger("job_ledger_total_after_entry_insert AFTER INSERT ON billing_entry",
                refreshLedgerTotals("(NEW.job_id)")),
        trigger("job_ledger_total_after_entry_update AFTER UPDATE OF job_id, category, "
                "amount_cents, cost_cents ON billing_entry",
                refreshLedgerTotals("(OLD.job_id, NEW.job_id)")),
        trigger("job_ledger_total_after_entry_delete AFTER DELETE ON billing_entry",
                refreshLedgerTotals("(OLD.job_id)")),
    };
}

} // namespace

void addStoredBalances(SqliteConnection& connection) {
    connection.execute(createOpenBalanceTable);
    connection.execute(createOpenBalancePayerIndex);
    connection.execute(createOpenBalanceDateIndex);
    connection.execute(createAllocationPaymentIndex);
    connection.execute(insertOpenBalances("1"));
    connection.execute(createLedgerTotalTable);
    connection.execute(insertLedgerTotals("1"));
    for (const std::string& statement : balanceTriggers())
        connection.execute(statement);
}

} // namespace tolvane::migration
