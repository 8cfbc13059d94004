// Customer and job operations beside the same SQL run directly through SQLite.
#include "comparison.h"
#include "jobs/customer_job_sql.h"
#include "jobs/customer_search_query.h"
#include "jobs/job_record_rows.h"
#include "jobs/job_search_query.h"
#include "synthetic_business.h"

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::bench;

namespace {

void searchJobs(benchmark::State& state, BenchmarkSession& session, const QString& query) {
    const SearchStatement search =
        jobSearchQuery(query, JobAddressSearchScope::service, std::nullopt);
    const RawParams params = rawParams(search.params);
    compareWithRawSql(
        state,
        [&] {
            return session.repository
                .searchJobs(query, JobAddressSearchScope::service, std::nullopt)
                .size();
        },
        [&] { return session.raw.run(search.sql, params); });
}

void searchCustomers(benchmark::State& state, BenchmarkSession& session) {
    const QString query = SyntheticVocabulary::lastNames().at(3);
    const SearchStatement search = customerSearchQuery(query);
    const RawParams params = rawParams(search.params);
    compareWithRawSql(
        state, [&] { return session.repository.searchCustomers(query).size(); },
        [&] { return session.raw.run(search.sql, params); });
}

void nextJobNumber(benchmark::State& state, BenchmarkSession& session) {
    compareWithRawSql(
        state,
        [&] {
            benchmark::DoNotOptimize(session.repository.nextJobNumber());
            return std::size_t{1};
        },
        [&] {
            session.raw.run(customer_job_sql::numericJobNumbers);
            return std::size_t{1};
        });
}

// The statements createJobBundle runs for a new customer whose billing
// address is its default property, in the same order and transaction.
void rawJobBundle(RawSqlConnection& raw, const JobBundle& bundle) {
    const CustomerServiceAddress& link = *bundle.serviceAddress;
    raw.run("BEGIN IMMEDIATE;");
    raw.run(customer_job_sql::saveAddress, rawParams(addressRowValues(*bundle.billingAddress)));
    raw.run(customer_job_sql::saveCustomer, rawParams(customerRowValues(*bundle.customer)));
    raw.run(customer_job_sql::saveServiceAddressLink, rawParams(serviceAddressLinkValues(link)));
    raw.run(customer_job_sql::saveAddress, rawParams(addressRowValues(link.address)));
    raw.run(customer_job_sql::clearDefaultServiceAddress, rawParams({link.customer_id}));
    raw.run(customer_job_sql::saveServiceAddressLink, rawParams(serviceAddressLinkValues(link)));
    raw.run(customer_job_sql::saveJob, rawParams(jobRowValues(bundle.job)));
    raw.run("COMMIT;");
}

void createJobBundle(benchmark::State& state, BenchmarkSession& session) {
    // Numbered far above the generated jobs, apart for each dataset run.
    static std::int64_t nextIndex = 50'000'000;
    SyntheticBundles bundles(nextIndex);
    nextIndex += 10'000'000;
    compareWithRawSql(
        state,
        [&] {
            session.repository.createJobBundle(bundles.next());
            return std::size_t{1};
        },
        [&] {
            rawJobBundle(session.raw, bundles.next());
            return std::size_t{1};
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
        registerComparison("searchCustomers", session, searchCustomers);
        registerComparison("nextJobNumber", session, nextJobNumber);
        // Last: it adds rows to the dataset.
        registerComparison("createJobBundle", session, createJobBundle);
    });
}
