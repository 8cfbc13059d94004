// Customer and job operations beside the same SQL run directly through SQLite.
#include "comparison.h"
#include "jobs/customer_job_sql.h"
#include "jobs/customer_search_query.h"
#include "jobs/job_number.h"
#include "jobs/job_record_rows.h"
#include "jobs/job_search_query.h"
#include "synthetic_business.h"

#include <malloc.h>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::bench;

namespace {

// A job search with its statement; the statement's views point into it.
struct JobSearch {
    explicit JobSearch(const QString& query)
        : query(query)
        , search(jobSearchQuery(query, JobAddressSearchScope::service, std::nullopt))
        , statements{{search.sql, rawParams(search.params), {"job_id", "c_customer_id"}}} {}

    std::vector<JobSearchResult> run(SqlCipherCustomerJobRepository& repository) const {
        return repository.searchJobs(query, JobAddressSearchScope::service, std::nullopt);
    }
    static std::vector<RowKeys> keys(const std::vector<JobSearchResult>& results) {
        return {keysOf(results, [](const JobSearchResult& result) {
            return rowKey({result.job.job_id, result.customer.customer_id});
        })};
    }

    JobSearch(const JobSearch&) = delete;

    QString query;
    SearchStatement search;
    RawStatements statements;
};

void searchJobs(benchmark::State& state, BenchmarkSession& session, const QString& query) {
    const JobSearch search(query);
    compareWithRawSql(
        state, session, search.statements, [&] { return search.run(*session.repository); },
        JobSearch::keys);
}

// The search as the program runs it, through the full-text index where a
// word is long enough, beside the statement that compares every job (the
// search before the index): the same rows in the same order, and the ratio
// is the new time over the old.
void searchJobsAgainstScanning(benchmark::State& state, BenchmarkSession& session,
                               const QString& query) {
    const JobSearch search(query);
    const SearchStatement scanning =
        scanningJobSearchQuery(query, JobAddressSearchScope::service, std::nullopt);
    compareWithRawSql(
        state, session, {{scanning.sql, rawParams(scanning.params), {"job_id", "c_customer_id"}}},
        [&] { return search.run(*session.repository); }, JobSearch::keys);
}

// The first page of a search, as the job list reads it when it opens, beside
// its statement (which reads one row more, telling whether a page follows).
struct FirstPage {
    explicit FirstPage(const QString& query)
        : query(query)
        , search(jobSearchQuery(query, JobAddressSearchScope::service, std::nullopt,
                                JobSearchRange{std::nullopt, jobSearchPageSize + 1}))
        , statements{{search.sql,
                      rawParams(search.params),
                      {"job_id", "c_customer_id"},
                      true,
                      [](RowKeys keys) {
                          if (keys.size() > jobSearchPageSize)
                              keys.resize(jobSearchPageSize);
                          return keys;
                      }}} {}

    JobSearchPage run(SqlCipherCustomerJobRepository& repository) const {
        return repository.searchJobsPage(query, JobAddressSearchScope::service, std::nullopt,
                                         std::nullopt, jobSearchPageSize);
    }
    static std::vector<RowKeys> keys(const JobSearchPage& page) {
        return JobSearch::keys(page.results);
    }

    FirstPage(const FirstPage&) = delete;

    QString query;
    SearchStatement search;
    RawStatements statements;
};

// Heap bytes in use on this process's main arena.
std::size_t heapInUse() {
    return mallinfo2().uordblks;
}

// Kibibytes of heap the records of a read hold while they are kept.
template <typename Read> double heapKibibytesOf(Read read) {
    const std::size_t before = heapInUse();
    const auto records = read();
    const std::size_t after = heapInUse();
    benchmark::DoNotOptimize(records);
    return static_cast<double>(after > before ? after - before : 0) / 1024.0;
}

// The first page, and the memory its records take beside those of the whole
// read of the same search (the list before it was read in pages).
void firstPageOfSearch(benchmark::State& state, BenchmarkSession& session, const QString& query) {
    const FirstPage page(query);
    compareWithRawSql(
        state, session, page.statements, [&] { return page.run(*session.repository); },
        FirstPage::keys);
    state.counters["page_kib"] = heapKibibytesOf([&] { return page.run(*session.repository); });
    state.counters["whole_kib"] = heapKibibytesOf([&] {
        return session.repository->searchJobs(query, JobAddressSearchScope::service, std::nullopt);
    });
}

// The first search on a connection just opened: its page cache is empty (the
// operating system's file cache is not). The open itself is reported apart.
template <typename Search>
void firstSearchAfterOpening(benchmark::State& state, BenchmarkSession& session,
                             const QString& query) {
    const Search search(query);
    auto warmSearch = [&] { return search.run(*session.repository); };
    auto keys = Search::keys;
    const std::optional<std::size_t> rows =
        checkedRows(state, session, search.statements, warmSearch, keys);
    if (!rows)
        return;
    Seconds opening{};
    timeAlternately(
        state, *rows,
        [&] {
            std::unique_ptr<BenchmarkDatabase> opened;
            opening += timeOf([&] {
                opened = session.openAgain();
                return true;
            });
            SqlCipherCustomerJobRepository repository(opened->database, session.clock);
            return timeOf([&] { return search.run(repository); });
        },
        [&] {
            const std::unique_ptr<RawSqlConnection> raw = session.openRawAgain();
            return timeOf([&] { return runRaw(*raw, search.statements); });
        });
    state.counters["open_ms"] = opening.count() * 1000.0 / static_cast<double>(state.iterations());
}

void searchCustomers(benchmark::State& state, BenchmarkSession& session) {
    const QString query = SyntheticVocabulary::lastNames().at(3);
    const SearchStatement search = customerSearchQuery(query);
    compareWithRawSql(
        state, session, {{search.sql, rawParams(search.params), {"customer_id"}}},
        [&] { return session.repository->searchCustomers(query); },
        [](const std::vector<Customer>& customers) {
            return std::vector<RowKeys>{
                keysOf(customers, [](const Customer& c) { return rowKey({c.customer_id}); })};
        });
}

// The number after the highest stored one, as the numbering rule reads them.
RowKeys nextNumberAfter(RowKeys storedNumbers) {
    std::int64_t highest = jobNumberSequenceFloor;
    for (const std::string& number : storedNumbers) {
        if (const auto sequence = jobNumberSequence(QString::fromStdString(number)))
            highest = std::max(highest, *sequence);
    }
    return {jobNumberWithCheckDigit(highest + 1).toStdString()};
}

void nextJobNumber(benchmark::State& state, BenchmarkSession& session) {
    compareWithRawSql(
        state, session,
        {{customer_job_sql::numericJobNumbers, {}, {"job_number"}, false, nextNumberAfter}},
        [&] { return session.repository->nextJobNumber(); },
        [](const QString& number) { return std::vector<RowKeys>{{number.toStdString()}}; });
}

// The reads of opening a job's edit page: the job, its customer's saved
// addresses and billing address.
void findJob(benchmark::State& state, BenchmarkSession& session) {
    const QString jobId = middleJobId(session);
    compareWithRawSql(
        state, session,
        {{customer_job_sql::findJob, rawParams({jobId}), {"job_id", "customer_id"}}},
        [&] { return session.repository->findJob(jobId); },
        [](const std::optional<Job>& job) {
            return std::vector<RowKeys>{job ? RowKeys{rowKey({job->job_id, job->customer_id})}
                                            : RowKeys{}};
        });
}

QString middleCustomerId(BenchmarkSession& session) {
    return session.repository->findJob(middleJobId(session))->customer_id;
}

void listServiceAddresses(benchmark::State& state, BenchmarkSession& session) {
    const QString customerId = middleCustomerId(session);
    compareWithRawSql(
        state, session,
        {{customer_job_sql::listActiveServiceAddresses,
          rawParams({customerId}),
          {"address_id", "label"}}},
        [&] { return session.repository->listServiceAddresses(customerId); },
        [](const std::vector<CustomerServiceAddress>& links) {
            return std::vector<RowKeys>{keysOf(links, [](const CustomerServiceAddress& link) {
                return rowKey({link.address.address_id, link.label});
            })};
        });
}

void findBillingAddress(benchmark::State& state, BenchmarkSession& session) {
    const QString customerId = middleCustomerId(session);
    compareWithRawSql(
        state, session,
        {{customer_job_sql::findBillingAddress, rawParams({customerId}), {"address_id"}}},
        [&] { return session.repository->findBillingAddress(customerId); },
        [](const std::optional<Address>& address) {
            return std::vector<RowKeys>{address ? RowKeys{rowKey({address->address_id})}
                                                : RowKeys{}};
        });
}

// The statements createJobBundle runs for a new customer whose billing
// address is its default property, in the same order and transaction.
std::size_t rawJobBundle(RawSqlConnection& raw, const JobBundle& bundle) {
    const CustomerServiceAddress& link = *bundle.serviceAddress;
    raw.run("BEGIN IMMEDIATE;");
    raw.run(customer_job_sql::saveAddress, rawParams(addressRowValues(*bundle.billingAddress)));
    raw.run(customer_job_sql::saveCustomer, rawParams(customerRowValues(*bundle.customer)));
    raw.run(customer_job_sql::saveServiceAddressLink, rawParams(serviceAddressLinkValues(link)));
    raw.run(customer_job_sql::saveAddress, rawParams(addressRowValues(link.address)));
    raw.run(customer_job_sql::clearDefaultServiceAddress, rawParams({link.customer_id}));
    raw.run(customer_job_sql::saveServiceAddressLink, rawParams(serviceAddressLinkValues(link)));
    raw.run(customer_job_sql::saveJob, rawParams(jobRowValues(bundle.job)));
    return raw.run("COMMIT;");
}

void createJobBundle(benchmark::State& state, BenchmarkSession& session) {
    // Numbered far above the generated jobs, apart for each dataset run.
    static std::int64_t nextIndex = 50'000'000;
    SyntheticBundles bundles(nextIndex);
    nextIndex += 10'000'000;
    timeAlternately(
        state, 1,
        [&] {
            const JobBundle bundle = bundles.next();
            return timeOf([&] {
                session.repository->createJobBundle(bundle);
                return true;
            });
        },
        [&] {
            const JobBundle bundle = bundles.next();
            return timeOf([&] { return rawJobBundle(*session.raw, bundle); });
        });
}

} // namespace

int main(int argc, char** argv) {
    return runComparisons(argc, argv, [](BenchmarkSession& session) {
        const QString oneName = SyntheticVocabulary::lastNames().at(50);
        const QString fullName = SyntheticVocabulary::firstNames().at(0) + u' ' + oneName;
        const QString jobNumber = syntheticJobNumber(session.jobCount / 2);
        registerComparison("searchJobs/blank", session,
                           [](auto& state, auto& s) { searchJobs(state, s, QString()); });
        registerComparison("searchJobs/one_token", session,
                           [oneName](auto& state, auto& s) { searchJobs(state, s, oneName); });
        registerComparison("searchJobs/two_tokens", session,
                           [fullName](auto& state, auto& s) { searchJobs(state, s, fullName); });
        registerComparison("searchJobs/job_number", session,
                           [jobNumber](auto& state, auto& s) { searchJobs(state, s, jobNumber); });
        // A keystroke: the first three letters of a name, then whole words.
        const QString threeLetters = oneName.left(3);
        for (const auto& [name, query] :
             std::initializer_list<std::pair<const char*, QString>>{{"three_letters", threeLetters},
                                                                    {"one_token", oneName},
                                                                    {"two_tokens", fullName},
                                                                    {"job_number", jobNumber}}) {
            registerComparison(
                std::string("searchJobs/indexed_vs_scanning/") + name, session,
                [query](auto& state, auto& s) { searchJobsAgainstScanning(state, s, query); });
        }
        registerComparison("searchJobs/blank/cold", session, [](auto& state, auto& s) {
            firstSearchAfterOpening<JobSearch>(state, s, QString());
        });
        registerComparison("searchJobs/one_token/cold", session, [oneName](auto& state, auto& s) {
            firstSearchAfterOpening<JobSearch>(state, s, oneName);
        });
        // The job list's first page, beside the whole reads above.
        for (const auto& [name, query] : std::initializer_list<std::pair<const char*, QString>>{
                 {"blank", QString()}, {"one_token", oneName}}) {
            registerComparison(
                std::string("searchJobsPage/first/") + name, session,
                [query](auto& state, auto& s) { firstPageOfSearch(state, s, query); });
            registerComparison(std::string("searchJobsPage/first/") + name + "/cold", session,
                               [query](auto& state, auto& s) {
                                   firstSearchAfterOpening<FirstPage>(state, s, query);
                               });
        }
        registerComparison("searchCustomers", session, searchCustomers);
        registerComparison("nextJobNumber", session, nextJobNumber);
        registerComparison("findJob", session, findJob);
        registerComparison("listServiceAddresses", session, listServiceAddresses);
        registerComparison("findBillingAddress", session, findBillingAddress);
        // Last: it adds rows to the dataset.
        registerComparison("createJobBundle", session, createJobBundle);
    });
}
