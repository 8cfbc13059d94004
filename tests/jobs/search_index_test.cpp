/*
 * Holds the job search, which may use the index, to a plain scan that serves as the reference. One
 * generated set of customers and jobs goes into two databases: through the repository into the
 * fixture's, and as bare rows into an older file that is then migrated. Each query runs both ways
 * and whole results are compared, not only ids. The generated values stay unchanged afterwards,
 * since they also supply the drawn words. A separate test makes its writes one by one in a fixture
 * of its own and works the expected index texts out again after each.
 */
#include "jobs/customer_job_sql.h"
#include "jobs/job_number.h"
#include "jobs/job_record_rows.h"
#include "jobs/job_search_query.h"
#include "jobs_fixture.h"
#include "storage/migration_steps.h"
#include "storage/schema_migration.h"
#include "support/scoped_user_folders.h"
#include "support/test_registry.h"

#include <QRandomGenerator>
#include <QTest>

#include <map>
#include <memory>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

// The job search through the search text's index against the statement that
// compares every job: the same rows in the same order, for a table of awkward
// queries and for words drawn from a generated business, in a database the
// program built and in a version-13 file migrated on opening. When the
// program's database is an office one on the server, its search also lists
// what the file lists. Then the index itself against the rows, after each
// kind of write.
namespace {

// Words of the generated business: plain ones, LIKE's and the full-text
// query's special characters, and letters beyond ASCII in both cases, which
// LIKE tells apart and the index does not.
const QStringList firstNames{u"Ada"_s,  u"Grace"_s, u"Alan"_s,   u"Zoë"_s,   u"Søren"_s,
                             u"Ärne"_s, u"ärne"_s,  u"Łukasz"_s, u"İlker"_s, u"José"_s,
                             u"Bo"_s,   u"Li"_s,    u"O'Neil"_s, u"ΩMEGA"_s, u"Ilker"_s};
// The last three hold LIKE's two wildcards and a backslash, which must be matched as the plain
// characters they are. Straße and STRASSE are each other's case forms only by a rule that turns
// one letter into two.
const QStringList lastNames{u"Lovelace"_s,  u"Hopper"_s,     u"Turing"_s,  u"Müller"_s,
                            u"MÜLLER"_s,    u"Straße"_s,     u"STRASSE"_s, u"Ng"_s,
                            u"Σίσυφος"_s,   u"ΣΊΣΥΦΟΣ"_s,    u"Иванов"_s,  u"du_Pont"_s,
                            u"100%Smith"_s, u"Back\\slash"_s};
// SQLite's LIKE ignores case for ASCII letters only, so "kühlschrank" matches the first spelling
// and not KÜHLSCHRANK, although an index that folds all of Unicode offers both.
const QStringList applianceTypes{u"Washer"_s,      u"Dryer"_s,        u"Oven"_s,
                                 u"Dishwasher"_s,  u"Refrigerator"_s, u"Kühlschrank"_s,
                                 u"KÜHLSCHRANK"_s, u"Range Hood"_s};
// LG and GE are shorter than the three characters the index needs, so alone they can be found only
// by comparing every job.
const QStringList brands{u"Bosch"_s, u"Whirlpool"_s,  u"LG"_s,        u"GE"_s,
                         u"Miele"_s, u"Électrolux"_s, u"éLECTROLUX"_s};
// The Kelvin sign folds to "k" in Unicode, not in LIKE.
const QStringList models{u"WM-3400"_s, u"\u212A-90"_s, u"k-90"_s,
                         u"DW_80"_s,   u"Series 8"_s,  u"X*Y"_s};
// Several of these would be operators, phrases or column filters if they reached an FTS5 query
// unquoted. The wrench is one code point but two UTF-16 units, which separates the two ways of
// counting a word's length.
const QStringList problems{u"100% broken"_s,     u"won't spin"_s,        u"leaks_water at door"_s,
                           u"drum\\noise"_s,     u"shows \"E4\" code"_s, u"NEAR the door"_s,
                           u"AND OR NOT"_s,      u"error: E-21"_s,       u"fan*noise"_s,
                           u"(loud) {hum}"_s,    u"^start fails"_s,      u"see job 1000017"_s,
                           u"🔧🔧 needs a part"_s, u"no heat"_s,           u"job_text: none"_s};
const QStringList streets{u"12 Elm St"_s, u"7 Oak Ave"_s, u"Hauptstraße 5"_s,
                          u"9 Pine Rd"_s, u"PO Box 9"_s,  u"Rue de l'Église"_s};
const QStringList cities{u"Springfield"_s, u"Shelbyville"_s,  u"München"_s,
                         u"MÜNCHEN"_s,     u"Capital City"_s, u"Ogdenville"_s};
const QStringList states{u"IL"_s, u"NY"_s, u"BY"_s, u"Île"_s};
// The empty entry stands twice, so about two jobs in five are drawn without a contract.
const QStringList contractSources{QString(), QString(), u"Warrantech"_s, u"Assurant"_s,
                                  u"Home-Shield"_s};

// A file as the program of schema version 13 left it, before the index:
// its thirteen steps run, plainly, with foreign keys on.
class Version13File {
public:
    Version13File()
        : m_connection(m_folders.path(u"version-13.db"_s)) {
        // SQLite keeps this setting per connection and ignores the statement inside a transaction,
        // so it comes before the steps.
        m_connection.execute("PRAGMA foreign_keys = ON;");
        // The order matters, as later steps change tables that earlier ones made. The list ends at
        // thirteen: a step of a newer version added here would make the file something other than
        // what the migration is meant to start from.
        for (const auto step :
             {migration::createApplicationMetadata, migration::createLocalAccounts,
              migration::createCustomersAndJobs, migration::addSavedAddresses,
              migration::addJobBillingAddress, migration::saveBillingAddresses,
              migration::createAppointments, migration::addJobHistory,
              migration::createBillingLedger, migration::makeJobStatusNumeric,
              migration::orderAndAuditJobHistory, migration::ensureAppointmentDisposition,
              migration::addBillingDocuments})
            step(m_connection);
        // Set last, when the tables agree with the number; a new SQLite file starts at 0.
        m_connection.execute("PRAGMA user_version = 13;");
    }

    SqliteConnection& connection() { return m_connection; }

private:
    // Declared before the connection because the file's path comes from it. Members are destroyed
    // in reverse, so the connection goes first, while the folders object still exists.
    ScopedUserFolders m_folders;
    SqliteConnection m_connection;
};

// The content of both databases as plain values, so that two different routes can write the same
// rows. A job names its customer by customer_id and not by position, so getting from a job to its
// billing address goes through ownerOf.
struct Business {
    std::vector<Customer> customers;
    std::vector<Address> billingAddresses; // one per customer, by index
    std::vector<Address> serviceAddresses; // one per job, by index
    std::vector<Job> jobs;
};

// The seed is fixed so that a failing query meets the same rows again on the next run. All values
// come from one generator, so an added or removed draw changes everything drawn after it.
Business generatedBusiness() {
    QRandomGenerator random(20250110);
    // The upper bound is exclusive, which keeps the index inside the list; the list must not be
    // empty.
    const auto pick = [&](const QStringList& words) {
        return words.at(static_cast<qsizetype>(random.bounded(static_cast<int>(words.size()))));
    };
    const std::int64_t start = millisecondTime(instant(u"2024-01-01T08:00:00Z"));
    // Minutes after the start, multiplied in 64 bits. Job 3 is made at minute 103, which is
    // 6,180,000 ms later, or 09:43.
    const auto at = [&](int minutes) {
        return instantFromMilliseconds(start + std::int64_t{minutes} * 60'000);
    };
    const auto address = [&](const QString& id, int minutes) {
        // Values in braces are evaluated from left to right, so the draws happen in the order
        // written. About one address in three gets a suite, and the suite's number is drawn only
        // then. The postal code always has five digits, as the bounds give 10000 to 99998.
        return Address{id,
                       pick(streets),
                       random.bounded(3) == 0 ? u"Suite %1"_s.arg(random.bounded(100)) : QString(),
                       QString(),
                       pick(cities),
                       pick(states),
                       QString::number(random.bounded(10000, 99999)),
                       at(minutes),
                       at(minutes)};
    };

    Business business;
    constexpr int customerCount = 40;
    for (int n = 0; n < customerCount; ++n) {
        const Address billing = address(u"b-%1"_s.arg(n), n);
        Customer customer =
            customerRecord(u"c-%1"_s.arg(n), pick(firstNames), pick(lastNames), at(n));
        // Padded to two digits: customer 7 gets 555-0107.
        customer.primary_phone = u"555-01%1"_s.arg(n, 2, 10, QChar(u'0'));
        // Every fourth customer has one, written with an underscore, which an unescaped LIKE
        // pattern would read as any one character.
        customer.secondary_phone =
            n % 4 == 0 ? u"555_02%1"_s.arg(n, 2, 10, QChar(u'0')) : QString();
        customer.email =
            customer.first_name.toLower() + u'.' + customer.last_name.toLower() + u"@example.com"_s;
        customer.billing_address_id = billing.address_id;
        business.customers.push_back(customer);
        business.billingAddresses.push_back(billing);
    }
    for (int n = 0; n < 160; ++n) {
        // Drawn freely, so a customer may have several jobs or none at all.
        const auto owner = static_cast<std::size_t>(random.bounded(customerCount));
        const Customer& customer = business.customers[owner];
        const Address service = address(u"s-%1"_s.arg(n), 100 + n);
        // Jobs take minutes 100 to 259, after the customers' 0 to 39, so no two of them share a
        // time.
        Job job = jobRecord(u"j-%1"_s.arg(n), customer, jobNumberWithCheckDigit(100001 + n),
                            service, at(100 + n));
        // Old numbers: some of another job's current number, one too short
        // for the index, one in another case than it is typed.
        if (n == 40)
            job.original_job_number = business.jobs[3].job_number;
        else if (n == 41)
            job.original_job_number = u"ab"_s;
        else if (n == 42)
            job.original_job_number = u"A-77"_s;
        else if (n % 7 == 0)
            job.original_job_number = u"legacy-%1"_s.arg(n);
        // Gives 1 to 5. Zero never occurs, which leaves it free to mean "any status" in the query
        // table.
        job.current_status = 1 + random.bounded(5);
        job.contract_source = pick(contractSources);
        if (!job.contract_source.isEmpty()) {
            job.contract_id = u"C-%1"_s.arg(random.bounded(1000, 9999));
            job.contract_authorization = u"AUTH%1"_s.arg(random.bounded(100, 999));
        }
        job.appliance_type = pick(applianceTypes);
        job.appliance_brand = pick(brands);
        job.appliance_model = pick(models);
        // The lower bound has six hexadecimal digits already, so the serials all have the same
        // length, such as SN1A2B3C.
        job.appliance_serial_number =
            u"SN%1"_s.arg(random.bounded(0x100000, 0xFFFFFF), 0, 16).toUpper();
        job.reported_problem = pick(problems);
        if (random.bounded(2) == 0) {
            const Address& billing = business.billingAddresses[owner];
            job.billing_address_id = billing.address_id;
            job.billing_address_1 = billing.address_line_1;
            job.billing_address_2 = billing.address_line_2;
            job.billing_city = billing.city;
            job.billing_state = billing.state;
            job.billing_postal_code = billing.postal_code;
        }
        // Both lists grow together, so one index finds a job and its service address.
        business.serviceAddresses.push_back(service);
        business.jobs.push_back(job);
    }
    return business;
}

// Gives customers.size(), one past the last index, when nobody matches. The caller below uses the
// result unchecked, which holds because each generated job was made for a customer of this list.
std::size_t ownerOf(const Business& business, const Job& job) {
    for (std::size_t index = 0; index < business.customers.size(); ++index) {
        if (business.customers[index].customer_id == job.customer_id)
            return index;
    }
    return business.customers.size();
}

// Through the repository, as the screens write.
void writeThroughRepository(SqlCipherCustomerJobRepository& repository, const Business& business) {
    for (std::size_t index = 0; index < business.jobs.size(); ++index) {
        const Job& job = business.jobs[index];
        const std::size_t owner = ownerOf(business, job);
        // A customer with several jobs is handed over again with each of them, with the same
        // values. One without jobs is not written by this route, though writeRows does write it;
        // that makes no difference to the index, which has rows for jobs only.
        repository.createJobBundle(JobBundle{
            .customer = business.customers[owner],
            .job = job,
            .billingAddress = business.billingAddresses[owner],
            .serviceAddress =
                CustomerServiceAddress{job.customer_id, business.serviceAddresses[index], u"Home"_s,
                                       false, true},
        });
    }
}

// Straight into the tables of an older file, as the program of its day kept them.
void writeRows(SqliteConnection& connection, const Business& business) {
    // An address goes in before the customer that names it, and the customers before their jobs,
    // so each row finds the ones it refers to.
    for (std::size_t index = 0; index < business.customers.size(); ++index) {
        connection.execute(customer_job_sql::saveAddress,
                           addressRowValues(business.billingAddresses[index]));
        connection.execute(customer_job_sql::saveCustomer,
                           customerRowValues(business.customers[index]));
    }
    for (std::size_t index = 0; index < business.jobs.size(); ++index) {
        connection.execute(customer_job_sql::saveAddress,
                           addressRowValues(business.serviceAddresses[index]));
        connection.execute(customer_job_sql::saveJob, jobRowValues(business.jobs[index]));
    }
}

// One mapping reads both kinds of statement, so both must select the job's columns and the
// customer's under the joined names.
std::vector<JobSearchResult> runSearch(DatabaseConnection& connection,
                                       const SearchStatement& search) {
    return connection.queryAll(search.sql, search.params, [](const SqlRow& row) {
        return JobSearchResult{jobFromRow(row), customerFromRow(row, joinedCustomerColumns)};
    });
}

QStringList listedJobIds(const std::vector<JobSearchResult>& results) {
    QStringList ids;
    for (const auto& result : results)
        ids << result.job.job_id;
    return ids;
}

// Empty when both give the same rows in the same order, else what differs.
QString searchDifference(const std::vector<JobSearchResult>& indexed,
                         const std::vector<JobSearchResult>& scanned,
                         const QString& indexedName = u"indexed"_s,
                         const QString& scannedName = u"scanning"_s) {
    // Compares length, order and whole results. The message shows only ids, so two equal lists in
    // it mean that some other field of a job or customer differs.
    if (indexed == scanned)
        return {};
    return u"%1 [%2], %3 [%4]"_s.arg(indexedName, listedJobIds(indexed).join(u' '), scannedName,
                                     listedJobIds(scanned).join(u' '));
}

// Recognizes the indexed statement by the table's name in its text. This works only as long as the
// scanning form never mentions that table.
bool usesIndex(const SearchStatement& search) {
    return search.sql.find("job_search_text") != std::string::npos;
}

// The texts the index should hold per job, worked out from the rows: the
// searched columns of the job and its customer, one per line, and the two
// address copies; a job without its customer has no row, as the search
// never lists it.
QStringList expectedIndexRows(DatabaseConnection& connection) {
    // Worked out here in C++ and not by the database, so an error in the statements that fill the
    // index is not repeated in the expectation.
    std::map<QString, Customer> customers;
    connection.forEachRow("SELECT * FROM customer;", {}, [&](const SqlRow& row) {
        const Customer customer = customerFromRow(row);
        customers.emplace(customer.customer_id, customer);
    });
    QStringList rows;
    // Sorted by job_id as indexRows is, in the same database, so the two lists can be compared
    // position by position.
    connection.forEachRow("SELECT * FROM job ORDER BY job_id;", {}, [&](const SqlRow& row) {
        const Job job = jobFromRow(row);
        const auto customer = customers.find(job.customer_id);
        if (customer == customers.end())
            return;
        const Customer& c = customer->second;
        // The order of the thirteen columns is part of what is checked, and an empty one still
        // leaves its line. The line breaks keep a piece from running over two columns: "Ada" and
        // "Lovelace" never give "adalove". The job numbers and the status are not in this text, so
        // the search has to match them elsewhere.
        const QString jobText = QStringList{job.contract_source,
                                            job.contract_id,
                                            job.contract_authorization,
                                            job.appliance_type,
                                            job.appliance_brand,
                                            job.appliance_model,
                                            job.appliance_serial_number,
                                            job.reported_problem,
                                            c.first_name,
                                            c.last_name,
                                            c.primary_phone,
                                            c.secondary_phone,
                                            c.email}
                                    .join(u'\n');
        const QString serviceText =
            QStringList{job.service_address_1, job.service_address_2, job.service_address_3,
                        job.service_city,      job.service_state,     job.service_postal_code}
                .join(u'\n');
        // A job without a billing copy gives five line breaks here, not an empty text.
        const QString billingText =
            QStringList{job.billing_address_1, job.billing_address_2, job.billing_address_3,
                        job.billing_city,      job.billing_state,     job.billing_postal_code}
                .join(u'\n');
        rows << QStringList{job.job_id, jobText, serviceText, billingText}.join(u" | "_s);
    });
    return rows;
}

QStringList indexRows(DatabaseConnection& connection) {
    QStringList rows;
    connection.forEachRow(
        "SELECT job_id, job_text, service_text, billing_text FROM job_search_text ORDER BY job_id;",
        {}, [&](const SqlRow& row) {
            rows << QStringList{row.text("job_id"), row.text("job_text"), row.text("service_text"),
                                row.text("billing_text")}
                        .join(u" | "_s);
        });
    return rows;
}

// The statement must name its result "value" and return a row, or value() throws; a count without
// grouping returns exactly one.
std::int64_t countOf(DatabaseConnection& connection, std::string_view sql) {
    return connection.queryOne(sql, {}, [](const SqlRow& row) { return row.integer("value"); })
        .value();
}

// Empty when the index holds exactly the rows worked out from the tables,
// each under its job's own key, and on the file its trigram lists agree with
// its texts (the server keeps its trigram index itself).
QString indexMismatch(DatabaseConnection& connection) {
    // The checks go from the texts to the keys and then to the full-text structure, and the first
    // difference is the one reported.
    const QStringList expected = expectedIndexRows(connection);
    const QStringList indexed = indexRows(connection);
    // The texts hold percent signs, as in "100% broken". Giving arg both strings at once fills the
    // places in a single pass, so nothing inside the first is taken for a place to fill.
    if (indexed != expected)
        return u"index rows\n  %1\nworked out from the tables\n  %2"_s.arg(
            indexed.join(u"\n  "_s), expected.join(u"\n  "_s));
    // Jobs are counted here whether or not they have a customer, so even a job with no index row
    // needs a key. A key left behind by a deleted job shows up as one too many.
    if (countOf(connection, "SELECT count(*) AS value FROM job_search_key") !=
        countOf(connection, "SELECT count(*) AS value FROM job"))
        return u"not one key per job"_s;
    // The column that holds the key has a different name per engine, so it comes from the dialect.
    // A row filed under another job's key drops out of the join: with 160 rows and one misplaced,
    // the count is 159.
    const std::string underItsKey = "SELECT count(*) AS value FROM job_search_text t JOIN "
                                    "job_search_key k ON k.search_key = t." +
                                    std::string(sqlDialect(connection.engine()).searchKey) +
                                    " AND k.job_id = t.job_id";
    if (countOf(connection, underItsKey) != indexed.size())
        return u"an index row is not under its job's key"_s;
    if (connection.engine() != DatabaseEngine::sqlite)
        return {};
    // In FTS5 an insert into the column named after the table is a command and stores no row. With
    // rank 1 the check also compares the index with an external content table. It reports damage
    // as an error, which is turned into this function's message.
    try {
        connection.execute(
            "INSERT INTO job_search_text (job_search_text, rank) VALUES ('integrity-check', 1);");
    } catch (const TolvaneError& error) {
        return error.displayText();
    }
    return {};
}

} // namespace

// Three of the tests share the two databases made in initTestCase and leave their rows alone, so
// they do not depend on each other's order. The one that writes brings its own fixture.
class SearchIndexTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        m_business = generatedBusiness();
        m_built = std::make_unique<JobsFixture>();
        writeThroughRepository(m_built->repository, m_business);
        m_migrated = std::make_unique<Version13File>();
        // The rows must be in the file before it is migrated, so that the migration itself has to
        // index jobs it finds there. The other way round, only the upkeep after later writes would
        // be tested.
        writeRows(m_migrated->connection(), m_business);
        migrateSchema(m_migrated->connection());
    }
    void cleanupTestCase() {
        m_built.reset();
        m_migrated.reset();
    }

    // On the server's run the last comparison holds the server's search texts
    // to the file's.
    void migratedFileIndexesEveryJob() {
        SqliteConnection& connection = m_migrated->connection();
        QCOMPARE(connection.userVersion(), currentSchemaVersion);
        // indexMismatch would also be content with an empty index beside empty tables; the fixed
        // count of generated jobs rules that out.
        QCOMPARE(countOf(connection, "SELECT count(*) AS value FROM job_search_text"),
                 std::int64_t(m_business.jobs.size()));
        const QString mismatch = indexMismatch(connection);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        // Filling the index in one go and keeping it up write by write must lead to the same
        // texts.
        QCOMPARE(indexRows(connection), indexRows(m_built->connection()));
    }

    // indexed: whether a token is long enough for the index (three code
    // points) and free of NUL; otherwise every job is compared, as before.
    void sameRowsAsComparingEveryJob_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("status"); // 0: any
        QTest::addColumn<bool>("indexed");
        // Takes indexed before status because few rows set a status. The values are still streamed
        // in the order of the columns above.
        const auto row = [](const char* name, const QString& query, bool indexed, int status = 0) {
            QTest::newRow(name) << query << status << indexed;
        };
        row("blank", QString(), false);
        row("status only", QString(), false, 3);
        row("contract_source", u"rrantec"_s, true);
        // Exactly three characters, the shortest word the index can take.
        row("contract_id", u"c-1"_s, true);
        row("contract_authorization", u"auth"_s, true);
        row("appliance_type", u"DISHWASH"_s, true);
        row("appliance_brand", u"bosch"_s, true);
        row("appliance_model", u"wm-34"_s, true);
        row("appliance_serial_number", u"sn"_s, false);
        row("appliance_serial_number, longer", u"sn1"_s, true);
        row("reported_problem", u"broken"_s, true);
        row("first_name", u"grace"_s, true);
        row("last_name", u"lovelace"_s, true);
        row("full name", u"ada lovelace"_s, true);
        row("primary_phone", u"555-010"_s, true);
        row("secondary_phone", u"555_02"_s, true);
        row("email", u"@example"_s, true);
        row("service_address_1", u"elm st"_s, true);
        row("service_city", u"springf"_s, true);
        row("state", u"île"_s, true);
        row("suite", u"suite"_s, true);
        row("one letter", u"a"_s, false);
        row("two letters", u"Ng"_s, false);
        // One long word is enough to use the index, but "ng" still has to narrow the result.
        row("two letters beside a long word", u"ng lovelace"_s, true);
        row("status code", u"3"_s, false);
        row("status code and status", u"3"_s, false, 3);
        row("word and status", u"washer"_s, true, 2);
        row("lone percent", u"%"_s, false);
        row("percent in a word", u"100%"_s, true);
        row("percent inside", u"100%smith"_s, true);
        // As a pattern this would match any text with a 1 and a later 0, such as the phone
        // 555-0100. Taken literally it is in none of the generated texts, where a percent sign
        // always follows a 0.
        row("percent as a wildcard would", u"1%0"_s, true);
        row("lone underscore", u"_"_s, false);
        row("underscore in a word", u"du_pont"_s, true);
        // The hyphen is typed and the underscore stored, so DW_80 must not be found.
        row("underscore as a wildcard would", u"dw-80"_s, true);
        row("lone backslash", u"\\"_s, false);
        row("backslash in a word", u"back\\slash"_s, true);
        // Three characters, m, a backslash and n, as in "drum\noise"; not a line break.
        row("backslash before n", u"m\\n"_s, true);
        row("lone double quote", u"\""_s, false);
        row("quoted code", u"\"e4\""_s, true);
        row("open quote", u"\"E4"_s, true);
        // Long enough for the index although it is nothing but quotes. Inside an FTS5 string each
        // of them has to be written twice.
        row("three double quotes", u"\"\"\""_s, true);
        row("apostrophe", u"won't"_s, true);
        // Unquoted, FTS5 would read this word and NOT as operators and refuse them standing alone.
        // OR has only two letters and never gets that far.
        row("AND", u"AND"_s, true);
        row("OR", u"or"_s, false);
        row("NOT", u"NOT"_s, true);
        row("operators as words", u"and or not"_s, true);
        row("NEAR", u"NEAR"_s, true);
        row("NEAR group", u"NEAR(door"_s, true);
        row("prefix star", u"fan*"_s, true);
        row("star inside", u"x*y"_s, true);
        row("stars", u"***"_s, true);
        row("column filter", u"job_text:"_s, true);
        // job_text is a real column of the index, so unquoted this would be a valid filter: no
        // error, just other rows, because "elm" is in the street and not in that column.
        row("column filter and word", u"job_text:elm"_s, true);
        row("column set", u"{hum}"_s, true);
        row("parentheses", u"(loud)"_s, true);
        row("caret", u"^start"_s, true);
        row("minus", u"-21"_s, true);
        row("colon", u"error:"_s, true);
        row("plus", u"+"_s, false);
        // The index treats ä and Ä as one letter and so offers more jobs than LIKE accepts. The
        // rows agree only if what the index finds is also held to LIKE's rule.
        row("lower umlaut finds its own case only", u"ärne"_s, true);
        row("upper umlaut finds its own case only", u"ÄRNE"_s, true);
        row("mixed umlaut", u"Ärne"_s, true);
        row("umlaut word", u"müller"_s, true);
        row("umlaut word upper", u"MÜLLER"_s, true);
        row("umlaut in a street", u"münchen"_s, true);
        row("sharp s", u"straße"_s, true);
        row("double s", u"strasse"_s, true);
        row("Greek", u"σίσυφος"_s, true);
        row("Greek upper", u"ΣΊΣΥΦΟΣ"_s, true);
        row("Cyrillic", u"иванов"_s, true);
        row("accented upper", u"ÉLECTROLUX"_s, true);
        row("dotted capital I", u"İlker"_s, true);
        row("plain capital I", u"ilker"_s, true);
        // The index sees the Kelvin sign and k as the same letter, LIKE does not. The next two
        // rows differ only in ASCII case, so they must list the same jobs as each other.
        row("Kelvin sign", u"\u212A-90"_s, true);
        row("k", u"k-90"_s, true);
        row("K", u"K-90"_s, true);
        row("two wrenches: two characters, four UTF-16 units", u"🔧🔧"_s, false);
        row("wrench and letters", u"🔧 needs"_s, true);
        row("wrenches and a blank", u"🔧🔧 a"_s, false);
        // The literal keeps its full length past the NUL, so the word has six characters; it is
        // the NUL and not the length that keeps it from the index.
        row("NUL inside", u"lea\0ks"_s, false);
        row("NUL beside a long word", u"lea\0ks washer"_s, true);
        row("whole job number", jobNumberWithCheckDigit(100001), true);
        // The same digits stand in the reported problem "see job 1000017", so jobs can match
        // through their text as well as by number.
        row("whole job number in a problem too", u"1000017"_s, true);
        row("whole job number, other job", jobNumberWithCheckDigit(100001 + 77), true);
        // Job 40 was given job 3's current number as its old one, so the number belongs to two
        // jobs.
        row("job number that is another's old number", jobNumberWithCheckDigit(100001 + 3), true);
        row("part of job numbers", u"100002"_s, true);
        row("digits", u"000"_s, true);
        // Every seventh job got such a number unless a special case came first, so this one is job
        // 14's.
        row("old number", u"legacy-14"_s, true);
        row("old number in other case", u"a-77"_s, true);
        // The complete old number of job 41, but with two characters it is too short for the
        // index.
        row("short old number", u"ab"_s, false);
        row("job number and a name", jobNumberWithCheckDigit(100001 + 5) + u" a"_s, true);
        row("no match", u"zzzzqqq"_s, true);
    }
    void sameRowsAsComparingEveryJob() {
        QFETCH(QString, query);
        QFETCH(int, status);
        QFETCH(bool, indexed);
        const std::optional<int> statusCode = status ? std::optional(status) : std::nullopt;
        for (const auto scope : {JobAddressSearchScope::service, JobAddressSearchScope::billing}) {
            // Checked before the results are compared: if the index were quietly not used, two
            // scans would agree and prove nothing.
            QCOMPARE(usesIndex(jobSearchQuery(query, scope, statusCode, {}, builtDialect())),
                     indexed);
            compareOnBothDatabases(query, scope, statusCode);
        }
    }

    // Pieces of the business's own texts, one to eight characters from
    // anywhere in a searched value or a job number, in their own case, upper,
    // lower or with ASCII case swapped; every fourth query has two words.
    void drawnWordsGiveTheSameRows() {
        QStringList texts;
        for (const Job& job : m_business.jobs)
            texts << job.job_number << job.original_job_number << job.contract_source
                  << job.contract_id << job.contract_authorization << job.appliance_type
                  << job.appliance_brand << job.appliance_model << job.appliance_serial_number
                  << job.reported_problem << job.service_address_1 << job.service_address_2
                  << job.service_city << job.service_state << job.service_postal_code
                  << job.billing_address_1 << job.billing_city << job.billing_postal_code;
        for (const Customer& customer : m_business.customers)
            texts << customer.first_name << customer.last_name << customer.primary_phone
                  << customer.secondary_phone << customer.email;
        // An empty text has no position to start a word from, so the draw below could not work
        // with one. An empty QString and a null one compare equal, so both go.
        texts.removeAll(QString());
        QRandomGenerator random(7);
        const auto draw = [&] {
            const QString& text = texts.at(random.bounded(static_cast<int>(texts.size())));
            // The start is always inside the text, and mid stops at its end, so a word can be
            // shorter than the length drawn. It can also hold blanks: seven characters from
            // position 1 of "12 Elm St" give "2 Elm S".
            const int from = random.bounded(static_cast<int>(text.size()));
            QString word = text.mid(from, 1 + random.bounded(8));
            switch (random.bounded(4)) {
            case 1:
                word = word.toUpper();
                break;
            case 2:
                word = word.toLower();
                break;
            case 3:
                for (QChar& character : word) {
                    // Only ASCII letters are swapped, so "Müller" becomes "mÜLLER" with its ü left
                    // as it was, "müLLER", which LIKE still matches. Upper-casing the whole word
                    // gives "MÜLLER", which it does not.
                    if (character.unicode() < 0x80)
                        character = character.isUpper() ? character.toLower() : character.toUpper();
                }
                break;
            default:
                break;
            }
            return word;
        };
        int indexed = 0;
        for (int round = 0; round < 300; ++round) {
            QString query = draw();
            if (round % 4 == 0)
                query += u' ' + draw();
            const auto scope =
                round % 2 ? JobAddressSearchScope::billing : JobAddressSearchScope::service;
            // Every ninth round also filters by status, with a code from 1 to 5: round 9 uses 5
            // and round 18 uses 4.
            const std::optional<int> status =
                round % 9 == 0 ? std::optional(1 + round % 5) : std::nullopt;
            if (usesIndex(jobSearchQuery(query, scope, status, {}, builtDialect())))
                ++indexed;
            compareOnBothDatabases(query, scope, status);
            // A failed check inside the helper returns only from the helper. Without this the loop
            // would go on and report one cause up to 300 times.
            if (QTest::currentTestFailed())
                return;
        }
        // Many drawn words are long enough for the index: the comparison is
        // not a scan against a scan.
        QVERIFY2(indexed > 100, qPrintable(QString::number(indexed)));
    }

    // After each kind of write the index holds what the tables say. The
    // program deletes no jobs and replaces none whole; those writes are made
    // here directly, so the index follows them too.
    void indexFollowsEveryWrite() {
        JobsFixture fixture;
        SqlCipherCustomerJobRepository& repository = fixture.repository;
        DatabaseConnection& connection = fixture.connection();
        // Returns only from the lambda on failure, so the later writes still run; the label tells
        // which write left the index wrong.
        const auto check = [&](const char* after) {
            const QString mismatch = indexMismatch(connection);
            QVERIFY2(mismatch.isEmpty(), qPrintable(QString::fromUtf8(after) + u": "_s + mismatch));
        };

        Customer ann = customerRecord(u"c-ann"_s, u"Ann"_s, u"Lee"_s);
        const Address annHome = addressRecord(u"a-ann"_s, u"1 Main St"_s, u"Springfield"_s);
        Job washer = jobRecord(u"j-1"_s, ann, u"1000017"_s, annHome);
        washer.appliance_type = u"Washer"_s;
        repository.createJobBundle(newCustomerBundle(ann, annHome, washer));
        check("a job with a new customer");

        Job dryer = jobRecord(u"j-2"_s, ann, u"1000025"_s, annHome);
        dryer.appliance_type = u"Dryer"_s;
        // The bundle holds the job alone, so the customer's part of the text has to come from the
        // row already stored.
        repository.createJobBundle(JobBundle{.job = dryer});
        check("a job for a stored customer");

        const Customer bob = customerRecord(u"c-bob"_s, u"Bob"_s, u"Ngata"_s);
        const Address bobHome = addressRecord(u"a-bob"_s, u"9 Pine Rd"_s, u"Ogdenville"_s);
        repository.createJobBundle(
            newCustomerBundle(bob, bobHome, jobRecord(u"j-3"_s, bob, u"1000033"_s, bobHome)));
        check("a second customer's job");

        washer.appliance_brand = u"Miele"_s;
        washer.reported_problem = u"won't drain"_s;
        washer.service_address_2 = u"Rear door"_s;
        washer.billing_address_1 = u"PO Box 9"_s;
        washer.billing_city = u"Shelbyville"_s;
        // The same job id is written again with changes to all three texts: brand and problem, the
        // service copy and the billing copy.
        repository.createJobBundle(JobBundle{.job = washer});
        check("a job's texts edited");

        // Saving equal values must neither add a second index row nor lose the first.
        repository.saveJob(washer);
        check("a job saved unchanged");

        // Neither column is part of the indexed texts, so these must come through unchanged.
        connection.execute(
            "UPDATE job SET current_status = 3, updated_at = updated_at WHERE job_id = 'j-1';");
        check("a job's status changed");

        // The job's own columns stay the same, but its text holds the customer's names and phones,
        // which must now be Bob's.
        dryer.customer_id = bob.customer_id;
        repository.saveJob(dryer);
        check("a job moved to another customer");

        ann.first_name = u"Annabel"_s;
        ann.last_name = u"Leighton"_s;
        // No job row is written here, yet the text of Ann's job holds her name and has to change
        // with it.
        repository.saveCustomer(ann);
        check("a customer renamed");

        Customer bobMoved = bob;
        bobMoved.primary_phone = u"555-0999"_s;
        bobMoved.secondary_phone = u"555-0888"_s;
        bobMoved.email = u"bob@ngata.example"_s;
        // Bob now has two jobs, j-2 and j-3, so one write to the customer must reach two index
        // rows.
        repository.saveCustomer(bobMoved);
        check("a customer's phones and e-mail changed");

        Address annMoved = annHome;
        annMoved.address_line_1 = u"2 Side St"_s;
        annMoved.city = u"Capital City"_s;
        repository.saveAddress(annMoved);
        check("a saved address edited (jobs keep their copies)");

        // The id is stored in the index row and in the key table, and both must take the new one.
        connection.execute("UPDATE job SET job_id = 'j-2b' WHERE job_id = 'j-2';");
        check("a job's key changed");

        // The text and the key must both go; a key left over fails the count in indexMismatch.
        connection.execute("DELETE FROM job WHERE job_id = 'j-3';");
        check("a job deleted");

        // The server has no replacing insert.
        if (connection.engine() == DatabaseEngine::sqlite) {
            // SQLite removes the old row and inserts the new one, and it fires delete triggers for
            // that removal only when recursive_triggers is on. An old key or text could therefore
            // stay behind unnoticed.
            connection.execute(
                "INSERT OR REPLACE INTO job SELECT * FROM job WHERE job_id = 'j-2b';");
            check("a job replaced whole");
        }

        // The searches see the writes as the comparing statement does.
        for (const QString& query :
             {u"annabel"_s, u"ann lee"_s, u"leighton washer"_s, u"ngata dryer"_s, u"555-0999"_s,
              u"shelbyville"_s, u"1000033"_s, u"1000025"_s, u"rear door"_s}) {
            for (const auto scope :
                 {JobAddressSearchScope::service, JobAddressSearchScope::billing}) {
                // The words cover what should now be found and what should be gone: "annabel" is
                // the new first name, 1000033 the number of the deleted job.
                const QString differs = searchDifference(
                    repository.searchJobs(query, scope, std::nullopt),
                    runSearch(connection, scanningJobSearchQuery(query, scope, std::nullopt, {},
                                                                 sqlDialect(connection.engine()))));
                QVERIFY2(differs.isEmpty(), qPrintable(query + u": "_s + differs));
            }
        }
        // Two statements can agree and both be wrong, so one answer is fixed by hand. Ann has only
        // j-1 left, since her other job went to Bob.
        QCOMPARE(listedJobIds(repository.searchJobs(u"annabel"_s, JobAddressSearchScope::service,
                                                    std::nullopt)),
                 QStringList{u"j-1"_s});
    }

private:
    // The fixture's database may be a file or the server, so its engine decides the dialect.
    const SqlDialect& builtDialect() { return sqlDialect(m_built->connection().engine()); }

    // The program's search against the comparing statement on the database
    // the program built, the indexed statement against it on the migrated
    // file, and a server's search against the file's.
    void compareOnBothDatabases(const QString& query, JobAddressSearchScope scope,
                                std::optional<int> status) {
        const QString scopeName =
            scope == JobAddressSearchScope::service ? u"service"_s : u"billing"_s;
        DatabaseConnection& built = m_built->connection();
        // Goes through the repository, so the program's own way of running the statement is tested
        // along with the statement.
        const auto searched = m_built->repository.searchJobs(query, scope, status);
        const QString builtDiffers = searchDifference(
            searched,
            runSearch(built, scanningJobSearchQuery(query, scope, status, {}, builtDialect())));
        QVERIFY2(builtDiffers.isEmpty(),
                 qPrintable(u"\"%1\" (%2), built: %3"_s.arg(query, scopeName, builtDiffers)));
        // The dialect is left to its default here, because this statement runs on the migrated
        // file whatever engine the fixture uses.
        const SearchStatement scanning = scanningJobSearchQuery(query, scope, status);
        SqliteConnection& migrated = m_migrated->connection();
        // Run once and used twice, as the reference for the file's indexed search and for the
        // server's.
        const auto onFile = runSearch(migrated, scanning);
        const QString migratedDiffers =
            searchDifference(runSearch(migrated, jobSearchQuery(query, scope, status)), onFile);
        QVERIFY2(migratedDiffers.isEmpty(),
                 qPrintable(u"\"%1\" (%2), migrated: %3"_s.arg(query, scopeName, migratedDiffers)));
        if (!m_built->office)
            return;
        // Both databases hold the same business, so whole results can be compared across engines.
        // A difference in how the server matches letters or sorts rows would show here.
        const QString serverDiffers = searchDifference(searched, onFile, u"server"_s, u"file"_s);
        QVERIFY2(serverDiffers.isEmpty(), qPrintable(u"\"%1\" (%2), server against file: %3"_s.arg(
                                              query, scopeName, serverDiffers)));
    }

    // Filled once in initTestCase and not changed after that: the job count and the drawn words
    // are taken from it and must still describe what both databases hold.
    Business m_business;
    std::unique_ptr<JobsFixture> m_built;
    std::unique_ptr<Version13File> m_migrated;
};

TOLVANE_TEST_CLASS(SearchIndexTest)
#include "search_index_test.moc"
