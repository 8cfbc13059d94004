/*
 * Runs the repository's job and customer searches against a small fixed set of records. searchData
 * builds the records, initTestCase stores them once through createJobBundle, and the table-driven
 * cases query that shared store and compare job numbers or last names in the order returned. The
 * rows cover splitting into words, letter case, the address scope, the status filter and
 * characters that mean something to SQL or LIKE. The cases only read, so one that stored a record
 * would change what the rows expecting every record see.
 */
#include "jobs_fixture.h"
#include "platform/errors.h"
#include "support/test_registry.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

namespace {

// Three customers with one job each. The digit 3 appears in no searched
// column, so a search for it can only match the status code.
struct SearchData {
    Customer ada, grace, alan;
    Job adaJob, graceJob, alanJob;
};

// In the values set here, percent, underscore and backslash each occur in the records of exactly
// two customers. A search that took % or _ for a wildcard would return the third job as well. One
// changed value can therefore alter the expected lists of several rows.
SearchData searchData() {
    SearchData data;
    data.ada =
        customerRecord(u"c-ada"_s, u"Ada"_s, u"Lovelace"_s, instant(u"2024-06-01T08:00:00Z"));
    data.ada.email = u"ada_l@example.com"_s;
    data.grace =
        customerRecord(u"c-grace"_s, u"Grace"_s, u"Hopper"_s, instant(u"2024-06-02T08:00:00Z"));
    data.grace.primary_phone = u"555-0127"_s;
    data.grace.email = u"grace%hopper@example.com"_s;
    data.alan =
        customerRecord(u"c-alan"_s, u"Alan"_s, u"Turing"_s, instant(u"2024-06-03T08:00:00Z"));
    data.alan.primary_phone = u"555-0142"_s;
    data.alan.secondary_phone = u"555_0199"_s;
    data.alan.email = u"alan\\turing@example.com"_s;

    const Address elm = addressRecord(u"a-elm"_s, u"12 Elm St"_s, u"Springfield"_s);
    Address oak = addressRecord(u"a-oak"_s, u"7 Oak Ave"_s, u"Capital City"_s);
    // Set before jobRecord is handed the address, because initTestCase later rebuilds the stored
    // address from the job's own service fields.
    oak.postal_code = u"62565"_s;
    Address pine = addressRecord(u"a-pine"_s, u"9 Pine Rd"_s, u"Ogdenville"_s);
    pine.postal_code = u"62704"_s;

    // The three jobs are dated a day apart, 10 to 12 January, in the order of their numbers, so
    // newest first means 1000033, 1000025, 1000017.
    data.adaJob =
        jobRecord(u"j-ada"_s, data.ada, u"1000017"_s, elm, instant(u"2025-01-10T09:00:00.250Z"));
    data.adaJob.appliance_type = u"Washer"_s;
    data.adaJob.reported_problem = u"100% broken"_s;
    data.adaJob.current_status = 3;
    data.adaJob.billing_address_1 = u"PO Box 9"_s;
    data.adaJob.billing_city = u"Shelbyville"_s;
    data.graceJob =
        jobRecord(u"j-grace"_s, data.grace, u"1000025"_s, oak, instant(u"2025-01-11T09:00:00Z"));
    data.graceJob.original_job_number = u"A-77"_s;
    data.graceJob.appliance_type = u"Dryer"_s;
    data.graceJob.reported_problem = u"drum\\noise"_s;
    data.graceJob.current_status = 4;
    // No row searches for this amount; it is one more field that must survive storage when
    // resultCarriesTheJobAndItsOwnCustomer compares the whole job.
    data.graceJob.contract_limit_cents = 25000;
    data.alanJob =
        jobRecord(u"j-alan"_s, data.alan, u"1000033"_s, pine, instant(u"2025-01-12T09:00:00Z"));
    data.alanJob.appliance_type = u"Oven"_s;
    // The insert has to take the quote and the semicolon as data before the quote and keyword rows
    // can find the job by this text.
    data.alanJob.contract_id = u"O'Brien; DROP TABLE job;--"_s;

    return data;
}

// Keeps the order of the results, so comparing the lists checks the sorting as well as the
// matches.
QStringList jobNumbers(const std::vector<JobSearchResult>& results) {
    QStringList numbers;
    for (const auto& result : results)
        numbers << result.job.job_number;
    return numbers;
}

} // namespace

class SearchTest : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this once, before the first case. m_data keeps the records as they were handed
    // to the repository, so a case can compare them with what a search returns.
    void initTestCase() {
        m_fixture = std::make_unique<JobsFixture>();
        m_data = searchData();
        const std::vector<std::pair<Customer, Job>> rows{{m_data.ada, m_data.adaJob},
                                                         {m_data.grace, m_data.graceJob},
                                                         {m_data.alan, m_data.alanJob}};
        for (const auto& [customer, job] : rows) {
            // Rebuilt from the job's service fields, so the customer's stored address agrees with
            // the copy the job carries.
            Address service =
                addressRecord(job.service_address_id, job.service_address_1, job.service_city);
            service.postal_code = job.service_postal_code;
            m_fixture->repository.createJobBundle(
                JobBundle{.customer = customer,
                          .job = job,
                          .serviceAddress = CustomerServiceAddress{customer.customer_id, service,
                                                                   u"Home"_s, true, true}});
        }
    }
    void cleanupTestCase() { m_fixture.reset(); }

    // Expected lists are newest first, since the comparison is exact. The words of a query may
    // match in different columns: "ada lovelace" finds its job by first name and last name.
    void jobsMatchEveryToken_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<JobAddressSearchScope>("scope");
        QTest::addColumn<int>("status"); // 0: any
        QTest::addColumn<QStringList>("numbers");
        const auto service = JobAddressSearchScope::service;
        const auto billing = JobAddressSearchScope::billing;
        const QStringList all{u"1000033"_s, u"1000025"_s, u"1000017"_s};
        QTest::newRow("blank lists all, newest first") << QString() << service << 0 << all;
        QTest::newRow("whitespace lists all") << u" \t "_s << billing << 0 << all;
        QTest::newRow("status only") << QString() << service << 4 << QStringList{u"1000025"_s};
        QTest::newRow("one token, any case")
            << u"wAsHeR"_s << service << 0 << QStringList{u"1000017"_s};
        QTest::newRow("first and last name")
            << u"  ada   lovelace "_s << service << 0 << QStringList{u"1000017"_s};
        QTest::newRow("words apart by a no-break space")
            << u"ada\u00A0lovelace"_s << service << 0 << QStringList{u"1000017"_s};
        QTest::newRow("words apart by em and ideographic spaces")
            << u"\u3000grace\u2003hopper\u00A0"_s << service << 0 << QStringList{u"1000025"_s};
        QTest::newRow("Unicode spaces only list all")
            << u"\u00A0\u2003\u3000"_s << service << 0 << all;
        // Each word finds a job when searched alone, but no job holds both. Matching on either
        // word would return two jobs here.
        QTest::newRow("every token must match") << u"ada hopper"_s << service << 0 << QStringList();
        QTest::newRow("token and status")
            << u"grace"_s << service << 4 << QStringList{u"1000025"_s};
        QTest::newRow("token and other status") << u"ada"_s << service << 4 << QStringList();
        // Job number 1000033 also contains a 3, yet that job is not expected, because job numbers
        // match only as a whole.
        QTest::newRow("status code as token")
            << u"3"_s << service << 0 << QStringList{u"1000017"_s};
        QTest::newRow("percent is literal")
            << u"100%"_s << service << 0 << QStringList{u"1000017"_s};
        // As a wildcard this would return all three jobs. Taken literally it is found in Grace's
        // email and in Ada's reported problem.
        QTest::newRow("lone percent")
            << u"%"_s << service << 0 << QStringList{u"1000025"_s, u"1000017"_s};
        QTest::newRow("underscore is literal")
            << u"_"_s << service << 0 << QStringList{u"1000033"_s, u"1000017"_s};
        QTest::newRow("backslash is literal")
            << u"\\"_s << service << 0 << QStringList{u"1000033"_s, u"1000025"_s};
        // The query is m, backslash, n, as in drum\noise. If the backslash were dropped as an
        // escape, the search would be for "mn", which that text does not contain.
        QTest::newRow("backslash before a letter")
            << u"m\\n"_s << service << 0 << QStringList{u"1000025"_s};
        QTest::newRow("quote") << u"O'Brien;"_s << service << 0 << QStringList{u"1000033"_s};
        // Splits at the spaces into DROP, TABLE and job;--, which all occur in the contract id of
        // Alan's job.
        QTest::newRow("SQL keywords are data")
            << u"DROP TABLE job;--"_s << service << 0 << QStringList{u"1000033"_s};
        QTest::newRow("exact job number")
            << u"1000025"_s << service << 0 << QStringList{u"1000025"_s};
        QTest::newRow("original number, any case")
            << u"a-77"_s << billing << 0 << QStringList{u"1000025"_s};
        QTest::newRow("part of a job number") << u"100002"_s << service << 0 << QStringList();
        // All three job numbers begin with 100, so a single result shows that they are not matched
        // in part. The reported problem "100% broken" on the expected job contains the token too.
        QTest::newRow("phone part, not job numbers")
            << u"100"_s << service << 0 << QStringList{u"1000017"_s};
        QTest::newRow("service copy in service scope")
            << u"springfield"_s << service << 0 << QStringList{u"1000017"_s};
        // The scope decides which city is searched. Ada's job has Springfield for service and
        // Shelbyville for billing, and these four rows expect each to be found in its own scope
        // and missed in the other.
        QTest::newRow("service copy in billing scope")
            << u"springfield"_s << billing << 0 << QStringList();
        QTest::newRow("billing copy in billing scope")
            << u"shelbyville"_s << billing << 0 << QStringList{u"1000017"_s};
        QTest::newRow("billing copy in service scope")
            << u"shelbyville"_s << service << 0 << QStringList();
    }
    void jobsMatchEveryToken() {
        QFETCH(QString, query);
        QFETCH(JobAddressSearchScope, scope);
        QFETCH(int, status);
        QFETCH(QStringList, numbers);
        // A status of 0 becomes an empty optional, so a row cannot ask for status 0 itself.
        const auto results = m_fixture->repository.searchJobs(
            query, scope, status ? std::optional(status) : std::nullopt);
        QCOMPARE(jobNumbers(results), numbers);
    }

    // The table-driven cases look at job numbers alone and would miss a job paired with the wrong
    // customer or a field lost in storage. Comparing both whole records catches either.
    void resultCarriesTheJobAndItsOwnCustomer() {
        const auto results = m_fixture->repository.searchJobs(
            u"hopper"_s, JobAddressSearchScope::service, std::nullopt);
        QCOMPARE(results.size(), std::size_t(1));
        QCOMPARE(results[0].job, m_data.graceJob);
        QCOMPARE(results[0].customer, m_data.grace);
    }

    // Only the customer's own fields count here. A percent sign finds Hopper by email but not
    // Lovelace, although her job's reported problem contains one.
    void customersMatchLiterally_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("lastNames");
        const QStringList all{u"Hopper"_s, u"Lovelace"_s, u"Turing"_s};
        QTest::newRow("empty lists all by name") << QString() << all;
        // searchData sets no phone for Ada, so her match relies on what customerRecord fills in.
        QTest::newRow("phone part") << u"555-01"_s << all;
        QTest::newRow("trimmed, any case") << u"  LOVE "_s << QStringList{u"Lovelace"_s};
        QTest::newRow("first and last name") << u"ada lovelace"_s << QStringList{u"Lovelace"_s};
        QTest::newRow("every word must match") << u"ada hopper"_s << QStringList();
        QTest::newRow("words apart by a no-break space")
            << u"grace\u00A0hopper"_s << QStringList{u"Hopper"_s};
        QTest::newRow("words apart by em and ideographic spaces")
            << u"\u3000alan\u2003turing\u3000"_s << QStringList{u"Turing"_s};
        QTest::newRow("Unicode spaces only list all") << u"\u00A0\u3000"_s << all;
        QTest::newRow("underscore") << u"_"_s << QStringList{u"Lovelace"_s, u"Turing"_s};
        QTest::newRow("percent") << u"%"_s << QStringList{u"Hopper"_s};
        QTest::newRow("backslash") << u"\\"_s << QStringList{u"Turing"_s};
        // As a LIKE pattern this would match Ada.
        QTest::newRow("underscore is no wildcard") << u"a_a"_s << QStringList();
        // As a LIKE pattern this would match both Grace and Lovelace.
        QTest::newRow("percent is no wildcard") << u"a%e"_s << QStringList();
        QTest::newRow("quotes and keywords") << u"' OR '1'='1"_s << QStringList();
    }
    void customersMatchLiterally() {
        QFETCH(QString, query);
        QFETCH(QStringList, lastNames);
        QStringList found;
        for (const auto& customer : m_fixture->repository.searchCustomers(query))
            found << customer.last_name;
        QCOMPARE(found, lastNames);
    }

private:
    std::unique_ptr<JobsFixture> m_fixture;
    SearchData m_data;
};

TOLVANE_TEST_CLASS(SearchTest)
#include "search_test.moc"
