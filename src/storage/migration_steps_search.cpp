#include "storage/derived_schema.h"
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

} // namespace

void addJobSearchIndex(SqliteConnection& connection) {
    // A whole job number typed as a word is looked up by either number.
    connection.execute("CREATE INDEX job_original_job_number ON job (original_job_number "
                       "COLLATE NOCASE);");
    connection.execute(createJobSearchKeyTable);
    connection.execute(createJobSearchTextTable);
    connection.execute(
        "INSERT INTO job_search_key (job_id) SELECT job_id FROM job ORDER BY rowid;");
    connection.execute(schema::insertJobSearchText(sqliteDialect, "1"));
    // One segment instead of the many a bulk fill leaves: fewer to read per search.
    connection.execute("INSERT INTO job_search_text (job_search_text) VALUES ('optimize');");
    for (const schema::DerivedTrigger& trigger : schema::jobSearchTriggers(sqliteDialect))
        connection.execute(schema::sqliteTriggerStatement(trigger));
}

} // namespace tolvane::migration
