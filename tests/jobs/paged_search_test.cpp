/*
 * Builds one business of 150 jobs and checks that the job search gives the same rows in the same
 * order however it is read. The fixture is filled before the first case, and the cases share it
 * and query it. Each page hands back the position of its last job, and that position starts the
 * next read. The pages are joined and compared with the repository's whole read, which is itself
 * compared with the scanning statement run directly on the connection. Positions are checked
 * against the stored creation text, because that text and the job identifier decide the order.
 */
#include "jobs/job_record_rows.h"
#include "jobs/job_search_query.h"
#include "jobs_fixture.h"
#include "platform/errors.h"
#include "support/test_registry.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <memory>
#include <set>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

// The job search read a page at a time against the same search read whole:
// the same rows in the same order, through the index and through the
// statement that compares every job, in a business where many jobs share
// their creation time.
namespace {

// Few names and few creation times, so that words match many jobs and many
// jobs share a time; identifiers are not in creation order.
struct TiedBusiness {
    // Each customer stays paired with the home address, since the bundle that first stores the
    // customer needs both.
    std::vector<std::pair<Customer, Address>> customers;
    std::vector<Job> jobs;
};

// The fixed seed makes every run build the same business. The draws come from one sequence, so
// adding, removing or moving a call to random changes the values of the jobs that follow.
TiedBusiness tiedBusiness() {
    QRandomGenerator random(20250301);
    const QStringList firstNames{u"Ada"_s, u"Grace"_s, u"Alan"_s, u"Edsger"_s};
    const QStringList lastNames{u"Lovelace"_s, u"Hopper"_s, u"Turing"_s};
    const QStringList appliances{u"Washer"_s, u"Dryer"_s, u"Oven"_s, QString()};
    const QStringList streets{u"12 Elm St"_s, u"7 Oak Ave"_s, u"9 Pine Rd"_s};
    const QStringList cities{u"Springfield"_s, u"Shelbyville"_s};
    // Eight times for 150 jobs: ties of a dozen and more, in and across pages.
    const auto createdAt = [&] {
        // bounded(8) gives 0 to 7, so the days run from 10 to 17. Spread over 150 jobs that is
        // about 19 jobs to a time.
        return parseInstant(u"2025-01-%1T09:00:00.250Z"_s.arg(10 + random.bounded(8)));
    };
    TiedBusiness business;
    for (int n = 0; n < 12; ++n) {
        // Four first names and three last names have no common factor, so the twelve customers
        // take each of the twelve full names once: 0 is Ada Lovelace, 4 is Ada Hopper, 8 is Ada
        // Turing.
        const Customer customer =
            customerRecord(u"c-%1"_s.arg(n), firstNames.at(n % 4), lastNames.at(n % 3));
        const Address home = addressRecord(u"a-%1"_s.arg(n), streets.at(n % 3), cities.at(n % 2));
        business.customers.emplace_back(customer, home);
    }
    for (int n = 0; n < 150; ++n) {
        const auto& [customer, home] = business.customers.at(random.bounded(12));
        // Identifiers whose text order is neither creation nor insertion order.
        Job job = jobRecord(u"j-%1"_s.arg((n * 37) % 150, 3, 10, QChar(u'0')), customer,
                            u"100%1"_s.arg(n, 3, 10, QChar(u'0')), home, createdAt());
        // Statuses run from 1 to 5, which covers the 2 and the 5 that the data rows filter by.
        job.current_status = 1 + random.bounded(5);
        // The fourth choice is a null string, so some jobs have no appliance type.
        job.appliance_type = appliances.at(random.bounded(4));
        job.reported_problem = n % 5 == 0 ? u"no heat"_s : u"leaks"_s;
        // 50 of the 150 jobs get this billing text, which the "billing copy" row looks for under
        // both address scopes.
        if (n % 3 == 0) {
            job.billing_address_1 = u"PO Box 9"_s;
            job.billing_city = u"Capital City"_s;
        }
        business.jobs.push_back(job);
    }
    return business;
}

// Keeps the result order, so comparing two lists also compares the order of the reads.
QStringList pagedJobIds(const std::vector<JobSearchResult>& results) {
    QStringList ids;
    for (const auto& result : results)
        ids << result.job.job_id;
    return ids;
}

// Runs a built statement without going through the repository. It returns whatever the statement
// selects, so a search built with a JobSearchRange yields one page here and not the whole.
std::vector<JobSearchResult> readWhole(DatabaseConnection& connection,
                                       const SearchStatement& search) {
    return connection.queryAll(search.sql, search.params, [](const SqlRow& row) {
        return JobSearchResult{jobFromRow(row), customerFromRow(row, joinedCustomerColumns)};
    });
}

} // namespace

class PagedSearchTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        m_fixture = std::make_unique<JobsFixture>();
        const TiedBusiness business = tiedBusiness();
        // insert().second is true just for a customer's first job. That job is stored as a bundle
        // with the customer and home address, and later jobs of the same customer are stored
        // alone.
        std::set<QString> written;
        for (const Job& job : business.jobs) {
            // A job holds the identifier of its customer but not the address record, so the pair
            // is looked up again here.
            for (const auto& [customer, home] : business.customers) {
                if (customer.customer_id != job.customer_id)
                    continue;
                m_fixture->repository.createJobBundle(written.insert(customer.customer_id).second
                                                          ? newCustomerBundle(customer, home, job)
                                                          : JobBundle{.job = job});
            }
        }
        // Two jobs whose stored times carry more than three fraction digits,
        // as older files may: tied with others to the millisecond, but not
        // in their stored text, which is what the order compares.
        DatabaseConnection& connection = m_fixture->connection();
        // In byte order ".2500Z" sorts before ".250Z", as '0' is below 'Z', while ".25Z" sorts
        // after it. Newest first therefore reads .25Z, .250Z, .2500Z, although the three texts
        // name the same instant.
        connection.execute(
            "UPDATE job SET created_at = '2025-01-12T09:00:00.2500Z' WHERE job_id = 'j-007';");
        connection.execute(
            "UPDATE job SET created_at = '2025-01-12T09:00:00.25Z' WHERE job_id = 'j-111';");
    }
    void cleanupTestCase() { m_fixture.reset(); }

    // indexed: whether the search goes through the search text's index.
    void pagesListTheWholeSearchInOrder_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("status"); // 0: any
        QTest::addColumn<bool>("indexed");
        // The four rows expected to miss the index have no word longer than two characters. In "po
        // box" the three letters of "box" are enough for the index to be used.
        QTest::newRow("blank") << QString() << 0 << false;
        QTest::newRow("blank, one status") << QString() << 2 << false;
        QTest::newRow("short word") << u"ad"_s << 0 << false;
        QTest::newRow("status code as a word") << u"4"_s << 0 << false;
        QTest::newRow("name") << u"lovelace"_s << 0 << true;
        QTest::newRow("name and status") << u"hopper"_s << 5 << true;
        QTest::newRow("two words") << u"grace washer"_s << 0 << true;
        QTest::newRow("problem") << u"leaks"_s << 0 << true;
        QTest::newRow("billing copy") << u"po box"_s << 0 << true;
        QTest::newRow("job number") << u"1000070"_s << 0 << true;
        // Nothing matches, so the whole read is empty: page size 0 is skipped below, and the first
        // page must come back empty and without a next position.
        QTest::newRow("nothing") << u"zzzz"_s << 0 << true;
    }
    void pagesListTheWholeSearchInOrder() {
        QFETCH(QString, query);
        QFETCH(int, status);
        QFETCH(bool, indexed);
        // The column holds 0 for "any status", which has to become an empty optional or the search
        // would filter by status 0.
        const std::optional<int> statusCode = status ? std::optional(status) : std::nullopt;
        DatabaseConnection& connection = m_fixture->connection();
        const SqlDialect& dialect = sqlDialect(connection.engine());
        for (const auto scope : {JobAddressSearchScope::service, JobAddressSearchScope::billing}) {
            const auto whole = m_fixture->repository.searchJobs(query, scope, statusCode);
            // The table name in the SQL shows which statement was built. Without this check a
            // search that stopped using the index would still list the right rows and pass.
            QCOMPARE(
                jobSearchQuery(query, scope, statusCode, {}, dialect).sql.find("job_search_text") !=
                    std::string::npos,
                indexed);
            // The whole read is the statement that compares every job.
            QCOMPARE(
                pagedJobIds(whole),
                pagedJobIds(readWhole(
                    connection, scanningJobSearchQuery(query, scope, statusCode, {}, dialect))));
            // For 150 matches, size 1 ends a page inside each group of ties, 7 gives 21 full pages
            // and one of 3, and 40 gives three full pages and one of 30. The last two sizes are
            // the edges: one page filled exactly, and one page with a place to spare.
            for (const std::size_t pageSize : {std::size_t{1}, std::size_t{7}, std::size_t{40},
                                               whole.size(), whole.size() + 1}) {
                if (pageSize == 0)
                    continue;
                const QString what = u"\"%1\", %2 per page"_s.arg(query).arg(pageSize);
                std::vector<JobSearchResult> paged;
                std::optional<JobSearchPosition> after;
                std::size_t pages = 0;
                do {
                    JobSearchPage page = m_fixture->repository.searchJobsPage(
                        query, scope, statusCode, after, pageSize);
                    // A page with fewer rows than asked for must be the last.
                    QVERIFY2(page.results.size() == pageSize || !page.next, qPrintable(what));
                    // The position must carry the creation time as stored. A time reformatted to
                    // milliseconds would differ for j-007 and j-111, and the next page could then
                    // repeat or skip a job.
                    if (page.next)
                        QCOMPARE(*page.next, storedPosition(page.results.back().job.job_id));
                    // An empty page is allowed just as the first one, for a search that matches
                    // nothing. A last page that is exactly full must therefore come without a next
                    // position.
                    QVERIFY2(!page.results.empty() || pages == 0, qPrintable(what));
                    paged.insert(paged.end(), page.results.begin(), page.results.end());
                    after = page.next;
                    // The count ends the loop if next never becomes empty. With 150 matches and
                    // one job to a page, 150 pages are enough and the loop stops after 151 at the
                    // latest.
                    ++pages;
                } while (after && pages <= whole.size());
                QVERIFY2(paged == whole,
                         qPrintable(what + u": paged ["_s + pagedJobIds(paged).join(u' ') +
                                    u"], whole ["_s + pagedJobIds(whole).join(u' ') + u']'));
                // The scanning statement pages alike.
                std::vector<JobSearchResult> scanned;
                // The bare statement does not say whether more rows follow, so a full read is
                // taken to have a successor. When the matches divide evenly into pages, one
                // further read returns no rows and ends the loop.
                std::optional<JobSearchPosition> scannedAfter;
                do {
                    const auto rows = readWhole(
                        connection,
                        scanningJobSearchQuery(query, scope, statusCode,
                                               JobSearchRange{scannedAfter, pageSize}, dialect));
                    scanned.insert(scanned.end(), rows.begin(), rows.end());
                    scannedAfter.reset();
                    if (rows.size() == pageSize)
                        scannedAfter = storedPosition(rows.back().job.job_id);
                } while (scannedAfter);
                QVERIFY2(scanned == whole, qPrintable(what + u", scanning"_s));
            }
        }
    }

    // The order is total: jobs created at the same time follow by identifier,
    // newest first, so every read lists them alike.
    void tiesFollowTheJobIdentifier() {
        // A blank query with no status lists the whole business, which gives the most neighbours
        // to compare.
        const auto whole =
            m_fixture->repository.searchJobs(QString(), JobAddressSearchScope::service, {});
        QCOMPARE(whole.size(), std::size_t{150});
        std::size_t ties = 0;
        for (std::size_t index = 1; index < whole.size(); ++index) {
            const JobSearchPosition before = storedPosition(whole[index - 1].job.job_id);
            const JobSearchPosition next = storedPosition(whole[index].job.job_id);
            // Both sides are stored text, so .25Z and .250Z count as different times here, just as
            // they do in the statement's order.
            QVERIFY(before.created_at >= next.created_at);
            if (before.created_at == next.created_at) {
                ++ties;
                QVERIFY2(before.job_id > next.job_id,
                         qPrintable(before.job_id + u" before "_s + next.job_id));
            }
        }
        // Keeps the identifier check from passing for want of ties. Eight drawn times and the two
        // rewritten ones make at most ten distinct texts, so at least 140 of the 149 neighbouring
        // pairs tie.
        QVERIFY(ties > 100);
    }

    // A page of no jobs would have no last job to continue from, so size 0 is refused with an
    // exception and not answered with an empty page.
    void aPageHoldsAtLeastOneJob() {
        QVERIFY_THROWS_EXCEPTION(InvalidArgument,
                                 m_fixture->repository.searchJobsPage(
                                     QString(), JobAddressSearchScope::service, {}, {}, 0));
    }

private:
    // Where a job stands in the order, as stored.
    JobSearchPosition storedPosition(const QString& jobId) {
        // Reads the raw text and not an Instant, because parsing would make .25Z and .250Z equal.
        // value() throws if the job is not stored, so callers pass identifiers they have just
        // read.
        return m_fixture->connection()
            .queryOne("SELECT created_at FROM job WHERE job_id = ?;", {jobId},
                      [&](const SqlRow& row) {
                          return JobSearchPosition{row.text("created_at"), jobId};
                      })
            .value();
    }

    std::unique_ptr<JobsFixture> m_fixture;
};

TOLVANE_TEST_CLASS(PagedSearchTest)
#include "paged_search_test.moc"
