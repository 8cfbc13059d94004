#include "storage/migration_steps.h"

#include <string>

// The job search's full-text index: per job, the text of the columns the
// search compares, cut into trigrams. It only narrows the jobs a search
// looks at; the search's own comparisons still decide every match.
namespace tolvane::migration {
namespace {

// The index's row of a job is keyed by a number of its own. The job's rowid
// would not do: copying the file into a backup renumbers the rowids of a
// table without an integer key, and this table's key is kept.
constexpr std::string_view createJobSearchKeyTable = R"sql(
CREATE TABLE job_search_key (
    search_key INTEGER PRIMARY KEY,
    job_id TEXT NOT NULL UNIQUE
);)sql";

// Three texts, so that a search can leave out the address copy outside its
// scope. Within a text the columns are joined by a line break: a search word
// never holds white space, so it never matches across two columns. The
// status code and the full name are left out: a word of three or more
// characters never matches a one-digit code, and one without a blank
// matches the full name only where it matches the first or the last name.
constexpr std::string_view createJobSearchTextTable =
    "CREATE VIRTUAL TABLE job_search_text USING fts5(job_id UNINDEXED, job_text, service_text, "
    "billing_text, tokenize = 'trigram case_sensitive 0');";

constexpr std::string_view jobSearchTextColumns =
    "job_search_text (rowid, job_id, job_text, service_text, billing_text)";

// The index rows of the jobs selected by the given condition on j (a job) and
// c (its customer), from the stored rows. A job without its customer has none,
// as the search joins the two.
std::string jobSearchRows(std::string_view condition) {
    return "SELECT k.search_key, j.job_id, "
           "j.contract_source || char(10) || j.contract_id || char(10) || "
           "j.contract_authorization || char(10) || j.appliance_type || char(10) || "
           "j.appliance_brand || char(10) || j.appliance_model || char(10) || "
           "j.appliance_serial_number || char(10) || j.reported_problem || char(10) || "
           "c.first_name || char(10) || c.last_name || char(10) || c.primary_phone || char(10) || "
           "c.secondary_phone || char(10) || c.email, "
           "j.service_address_1 || char(10) || j.service_address_2 || char(10) || "
           "j.service_address_3 || char(10) || j.service_city || char(10) || j.service_state || "
           "char(10) || j.service_postal_code, "
           "j.billing_address_1 || char(10) || j.billing_address_2 || char(10) || "
           "j.billing_address_3 || char(10) || j.billing_city || char(10) || j.billing_state || "
           "char(10) || j.billing_postal_code "
           "FROM job j JOIN customer c ON c.customer_id = j.customer_id "
           "JOIN job_search_key k ON k.job_id = j.job_id WHERE " +
           std::string(condition);
}

// Replaces the index rows of the jobs selected by the condition.
std::string refreshJobSearchText(std::string_view condition) {
    return "DELETE FROM job_search_text WHERE rowid IN (SELECT k.search_key FROM job j "
           "JOIN job_search_key k ON k.job_id = j.job_id WHERE " +
           std::string(condition) + "); INSERT INTO " + std::string(jobSearchTextColumns) + " " +
           jobSearchRows(condition) + ";";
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
std::string anyChanged(std::string_view columns) {
    std::string condition;
    std::size_t start = 0;
    while (start < columns.size()) {
        std::size_t end = columns.find(',', start);
        if (end == std::string_view::npos)
            end = columns.size();
        const std::string column(columns.substr(start, end - start));
        if (!condition.empty())
            condition += " OR ";
        condition += "OLD." + column + " IS NOT NEW." + column;
        start = columns.find_first_not_of(' ', end + 1);
    }
    return condition;
}

// Gives the job a new key and its index row. Whatever the listed jobs had
// goes first: a job replaced whole (INSERT OR REPLACE) keeps its old key
// row, as replacing deletes without the delete trigger, and the statement's
// OR REPLACE would turn the key's insert into a replacement too.
std::string reindexJob(std::string_view jobIds) {
    return "DELETE FROM job_search_text WHERE rowid IN (SELECT search_key FROM job_search_key "
           "WHERE job_id IN " +
           std::string(jobIds) + "); DELETE FROM job_search_key WHERE job_id IN " +
           std::string(jobIds) +
           "; INSERT INTO job_search_key (job_id) VALUES (NEW.job_id); INSERT INTO " +
           std::string(jobSearchTextColumns) + " " + jobSearchRows("j.job_id = NEW.job_id") + ";";
}

std::string jobInsertTrigger() {
    return "CREATE TRIGGER job_search_after_job_insert AFTER INSERT ON job BEGIN " +
           reindexJob("(NEW.job_id)") + " END;";
}

// Saving a job writes every column; only a change of a searched one, or of
// the job's customer, touches the index.
std::string jobUpdateTrigger() {
    return "CREATE TRIGGER job_search_after_job_update AFTER UPDATE OF " +
           std::string(searchedJobColumns) + " ON job WHEN " + anyChanged(searchedJobColumns) +
           " BEGIN " + reindexJob("(OLD.job_id, NEW.job_id)") + " END;";
}

std::string jobDeleteTrigger() {
    return "CREATE TRIGGER job_search_after_job_delete AFTER DELETE ON job BEGIN "
           "DELETE FROM job_search_text WHERE rowid IN (SELECT search_key FROM job_search_key "
           "WHERE job_id = OLD.job_id); DELETE FROM job_search_key WHERE job_id = OLD.job_id; "
           "END;";
}

// A customer's name, phones and e-mail are in the index rows of all of their
// jobs.
std::string customerInsertTrigger() {
    return "CREATE TRIGGER job_search_after_customer_insert AFTER INSERT ON customer BEGIN " +
           refreshJobSearchText("j.customer_id = NEW.customer_id") + " END;";
}

std::string customerUpdateTrigger() {
    return "CREATE TRIGGER job_search_after_customer_update AFTER UPDATE OF " +
           std::string(searchedCustomerColumns) + " ON customer WHEN " +
           anyChanged(searchedCustomerColumns) + " BEGIN " +
           refreshJobSearchText("j.customer_id IN (OLD.customer_id, NEW.customer_id)") + " END;";
}

std::string customerDeleteTrigger() {
    return "CREATE TRIGGER job_search_after_customer_delete AFTER DELETE ON customer BEGIN " +
           refreshJobSearchText("j.customer_id = OLD.customer_id") + " END;";
}

} // namespace

void addJobSearchIndex(SqliteConnection& connection) {
    // A whole job number typed as a word is looked up by either number.
    connection.execute("CREATE INDEX job_original_job_number ON job (original_job_number "
                       "COLLATE NOCASE);");
    connection.execute(createJobSearchKeyTable);
    connection.execute(createJobSearchTextTable);
    connection.execute(
        "INSERT INTO job_search_key (job_id) SELECT job_id FROM job ORDER BY rowid;");
    connection.execute("INSERT INTO " + std::string(jobSearchTextColumns) + " " +
                       jobSearchRows("1") + ";");
    // One segment instead of the many a bulk fill leaves: fewer to read per search.
    connection.execute("INSERT INTO job_search_text (job_search_text) VALUES ('optimize');");
    for (const std::string& trigger :
         {jobInsertTrigger(), jobUpdateTrigger(), jobDeleteTrigger(), customerInsertTrigger(),
          customerUpdateTrigger(), customerDeleteTrigger()})
        connection.execute(trigger);
}

} // namespace tolvane::migration
