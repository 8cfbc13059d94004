#include "storage/derived_schema.h"

namespace tolvane::schema {
namespace {

// The search text rows of the jobs selected by the given condition on j (a
// job) and c (its customer), from the stored rows. A job without its customer
// has none, as the search joins the two. Within a text the columns are joined
// by a line break: a search word never holds white space, so it never matches
// across two columns.
std::string jobSearchRows(const SqlDialect& dialect, std::string_view condition) {
    const std::string br = " || " + std::string(dialect.lineBreak) + " || ";
    return "SELECT k.search_key, j.job_id, "
           "j.contract_source" +
           br + "j.contract_id" + br + "j.contract_authorization" + br + "j.appliance_type" + br +
           "j.appliance_brand" + br + "j.appliance_model" + br + "j.appliance_serial_number" + br +
           "j.reported_problem" + br + "c.first_name" + br + "c.last_name" + br +
           "c.primary_phone" + br + "c.secondary_phone" + br + "c.email, " + "j.service_address_1" +
           br + "j.service_address_2" + br + "j.service_address_3" + br + "j.service_city" + br +
           "j.service_state" + br + "j.service_postal_code, " + "j.billing_address_1" + br +
           "j.billing_address_2" + br + "j.billing_address_3" + br + "j.billing_city" + br +
           "j.billing_state" + br + "j.billing_postal_code " +
           "FROM job j JOIN customer c ON c.customer_id = j.customer_id "
           "JOIN job_search_key k ON k.job_id = j.job_id WHERE " +
           std::string(condition);
}

// Replaces the search text rows of the jobs selected by the condition.
std::string refreshJobSearchText(const SqlDialect& dialect, std::string_view condition) {
    return "DELETE FROM job_search_text WHERE " + std::string(dialect.searchKey) +
           " IN (SELECT k.search_key FROM job j JOIN job_search_key k ON k.job_id = j.job_id "
           "WHERE " +
           std::string(condition) + "); " + insertJobSearchText(dialect, condition);
}

constexpr std::string_view searchedJobColumns =
    "job_id, customer_id, contract_source, contract_id, contract_authorization, appliance_type, "
    "appliance_brand, appliance_model, appliance_serial_number, reported_problem, "
    "service_address_1, service_address_2, service_address_3, service_city, service_state, "
    "service_postal_code, billing_address_1, billing_address_2, billing_address_3, billing_city, "
    "billing_state, billing_postal_code";

constexpr std::string_view searchedCustomerColumns =
    "customer_id, first_name, last_name, primary_phone, secondary_phone, email";

// "OLD.a IS NOT NEW.a OR ..." for a comma-separated column list.
std::string anyChanged(const SqlDialect& dialect, std::string_view columns) {
    std::string condition;
    std::size_t start = 0;
    while (start < columns.size()) {
        std::size_t end = columns.find(',', start);
        if (end == std::string_view::npos)
            end = columns.size();
        const std::string column(columns.substr(start, end - start));
        if (!condition.empty())
            condition += " OR ";
        condition += "OLD." + column + " " + std::string(dialect.isDistinctFrom) + " NEW." + column;
        start = columns.find_first_not_of(' ', end + 1);
    }
    return condition;
}

// Gives the job a new key and its search text. Whatever the listed jobs had
// goes first: on the file a job replaced whole (INSERT OR REPLACE) keeps its
// old key row, as replacing deletes without the delete trigger, and the
// statement's OR REPLACE would turn the key's insert into a replacement too.
std::string reindexJob(const SqlDialect& dialect, std::string_view jobIds) {
    const std::string ids(jobIds);
    return "DELETE FROM job_search_text WHERE " + std::string(dialect.searchKey) +
           " IN (SELECT search_key FROM job_search_key WHERE job_id IN " + ids +
           "); DELETE FROM job_search_key WHERE job_id IN " + ids +
           "; INSERT INTO job_search_key (job_id) VALUES (NEW.job_id); " +
           insertJobSearchText(dialect, "j.job_id = NEW.job_id");
}

// The invoice's total less what posted payments have paid on it; `invoice`
// names the invoice's row in the statement around it.
std::string openCents(std::string_view invoice) {
    const std::string i(invoice);
    return i +
           ".total_cents - COALESCE((SELECT SUM(pa.amount_cents) FROM payment_allocation pa "
           "JOIN account_payment p ON p.payment_id = pa.payment_id WHERE pa.invoice_id = " +
           i + ".invoice_id AND p.state = 'posted'), 0)";
}

// Recomputes the rows of the invoices the condition on invoice_id selects.
std::string refreshOpenBalances(std::string_view condition) {
    return "UPDATE invoice_open_balance SET open_cents = (SELECT " + openCents("i") +
           " FROM invoice i WHERE i.invoice_id = invoice_open_balance.invoice_id) WHERE " +
           std::string(condition) + ";";
}

// Replaces the totals of the jobs listed; a job with no entry left has none.
std::string refreshLedgerTotals(const SqlDialect& dialect, std::string_view jobIds) {
    const std::string ids(jobIds);
    return "DELETE FROM job_ledger_total WHERE job_id IN " + ids + "; " +
           insertLedgerTotals(dialect, "b.job_id IN " + ids);
}

} // namespace

std::string insertJobSearchText(const SqlDialect& dialect, std::string_view condition) {
    return "INSERT INTO job_search_text (" + std::string(dialect.searchKey) +
           ", job_id, job_text, service_text, billing_text) " + jobSearchRows(dialect, condition) +
           ";";
}

std::string insertOpenBalances(std::string_view condition) {
    return "INSERT INTO invoice_open_balance (invoice_id, payer_key, account, issue_date, "
           "invoice_number, open_cents) SELECT i.invoice_id, i.payer_key, i.account, "
           "i.issue_date, i.invoice_number, " +
           openCents("i") + " FROM invoice i WHERE i.state = 'issued' AND " +
           std::string(condition) + ";";
}

// Revenue leaves out payments and refunds; the balance counts everything.
std::string insertLedgerTotals(const SqlDialect& dialect, std::string_view condition) {
    const std::string like(dialect.likeIgnoringCase);
    return "INSERT INTO job_ledger_total (job_id, revenue_cents, cost_cents, balance_cents) "
           "SELECT b.job_id, COALESCE(SUM(CASE WHEN b.category NOT " +
           like + " '%Payment' AND b.category NOT " + like +
           " '%Refund' THEN b.amount_cents ELSE 0 END), 0), "
           "COALESCE(SUM(b.cost_cents), 0), COALESCE(SUM(b.amount_cents), 0) "
           "FROM billing_entry b WHERE " +
           std::string(condition) + " GROUP BY b.job_id;";
}

// Saving a job writes every column; only a change of a searched one, or of
// the job's customer, touches the search text. A customer's name, phones and
// e-mail are in the search text of all of their jobs.
std::vector<DerivedTrigger> jobSearchTriggers(const SqlDialect& dialect) {
    return {
        {"job_search_after_job_insert", "AFTER INSERT ON job", "",
         reindexJob(dialect, "(NEW.job_id)")},
        {"job_search_after_job_update",
         "AFTER UPDATE OF " + std::string(searchedJobColumns) + " ON job",
         anyChanged(dialect, searchedJobColumns), reindexJob(dialect, "(OLD.job_id, NEW.job_id)")},
        {"job_search_after_job_delete", "AFTER DELETE ON job", "",
         "DELETE FROM job_search_text WHERE " + std::string(dialect.searchKey) +
             " IN (SELECT search_key FROM job_search_key WHERE job_id = OLD.job_id); DELETE FROM "
             "job_search_key WHERE job_id = OLD.job_id;"},
        {"job_search_after_customer_insert", "AFTER INSERT ON customer", "",
         refreshJobSearchText(dialect, "j.customer_id = NEW.customer_id")},
        {"job_search_after_customer_update",
         "AFTER UPDATE OF " + std::string(searchedCustomerColumns) + " ON customer",
         anyChanged(dialect, searchedCustomerColumns),
         refreshJobSearchText(dialect, "j.customer_id IN (OLD.customer_id, NEW.customer_id)")},
        {"job_search_after_customer_delete", "AFTER DELETE ON customer", "",
         refreshJobSearchText(dialect, "j.customer_id = OLD.customer_id")},
    };
}

// An issued invoice never changes or goes (the schema refuses it), so its open
// balance row is made once, when it is issued or stored issued; payments and
// allocations recompute it. Any change of a ledger entry recomputes its job's
// totals.
std::vector<DerivedTrigger> storedBalanceTriggers(const SqlDialect& dialect) {
    const std::string distinct(dialect.isDistinctFrom);
    return {
        {"invoice_open_balance_after_insert", "AFTER INSERT ON invoice", "NEW.state = 'issued'",
         insertOpenBalances("i.invoice_id = NEW.invoice_id")},
        {"invoice_open_balance_after_issue", "AFTER UPDATE OF state ON invoice",
         "OLD.state " + distinct + " 'issued' AND NEW.state = 'issued'",
         insertOpenBalances("i.invoice_id = NEW.invoice_id")},
        {"invoice_open_balance_after_allocation_insert", "AFTER INSERT ON payment_allocation", "",
         refreshOpenBalances("invoice_id = NEW.invoice_id")},
        {"invoice_open_balance_after_allocation_update",
         "AFTER UPDATE OF payment_id, invoice_id, amount_cents ON payment_allocation", "",
         refreshOpenBalances("invoice_id IN (OLD.invoice_id, NEW.invoice_id)")},
        {"invoice_open_balance_after_allocation_delete", "AFTER DELETE ON payment_allocation", "",
         refreshOpenBalances("invoice_id = OLD.invoice_id")},
        {"invoice_open_balance_after_payment_state", "AFTER UPDATE OF state ON account_payment",
         "OLD.state " + distinct + " NEW.state",
         refreshOpenBalances("invoice_id IN (SELECT invoice_id FROM payment_allocation "
                             "WHERE payment_id = NEW.payment_id)")},
        {"job_ledger_total_after_entry_insert", "AFTER INSERT ON billing_entry", "",
         refreshLedgerTotals(dialect, "(NEW.job_id)")},
        {"job_ledger_total_after_entry_update",
         "AFTER UPDATE OF job_id, category, amount_cents, cost_cents ON billing_entry", "",
         refreshLedgerTotals(dialect, "(OLD.job_id, NEW.job_id)")},
        {"job_ledger_total_after_entry_delete", "AFTER DELETE ON billing_entry", "",
         refreshLedgerTotals(dialect, "(OLD.job_id)")},
    };
}

std::string sqliteTriggerStatement(const DerivedTrigger& trigger) {
    std::string statement = "CREATE TRIGGER " + trigger.name + " " + trigger.event;
    if (!trigger.condition.empty())
        statement += " WHEN " + trigger.condition;
    return statement + " BEGIN " + trigger.body + " END;";
}

} // namespace tolvane::schema
