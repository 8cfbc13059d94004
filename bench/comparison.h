#pragma once

#include "bench_database.h"
#include "raw_sql.h"
#include "repository/sqlcipher_customer_job_repository.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tolvane::bench {

// One generated business, opened through the repository and through a raw
// connection beside it, both with the same page cache.
struct BenchmarkSession {
    BenchmarkSession(const QString& path, std::optional<int> cacheKibibytes);

    // A new connection to the same file, set up like the session's own.
    std::unique_ptr<BenchmarkDatabase> openAgain() const;
    std::unique_ptr<RawSqlConnection> openRawAgain() const;

    QString path;
    // Replaces the program's own page cache on both sides (the sweep).
    std::optional<int> cacheKibibytes;
    std::unique_ptr<BenchmarkDatabase> opened;
    SystemClock clock;
    std::unique_ptr<SqlCipherCustomerJobRepository> repository;
    std::unique_ptr<RawSqlConnection> raw;
    std::int64_t jobCount = 0;
};

// A job from the middle of the business, by creation.
QString middleJobId(BenchmarkSession& session);
// A customer job from the middle of the business that has invoices.
QString invoicedJobId(BenchmarkSession& session);
// A job of the agency with the most payments.
QString busyAgencyJobId(BenchmarkSession& session);

// Each row a read returned, as the text of the values that tell rows apart
// joined by "|", in the order it returned them.
using RowKeys = std::vector<std::string>;
std::string rowKey(std::initializer_list<QString> values);

// One statement of an operation's SQL, and the columns whose values the
// operation's rows are compared by; none for a statement whose rows the
// operation only looks things up with.
struct RawStatement {
    std::string_view sql;
    RawParams params;
    std::vector<std::string_view> keyColumns;
    // For a statement whose rows the records nest or regroup: compared as a set.
    bool ordered = true;
    // What the operation makes of the rows, when it returns less than a row
    // each (the next job number from every number).
    std::function<RowKeys(RowKeys)> summary = {};
};
using RawStatements = std::vector<RawStatement>;

// The rows of each statement, keyed as above.
std::vector<RowKeys> rawKeys(RawSqlConnection& raw, const RawStatements& statements);
std::size_t runRaw(RawSqlConnection& raw, const RawStatements& statements);

// Fails the benchmark, naming the first difference, unless both sides gave
// the same rows (in the same order where it counts).
bool sameRows(benchmark::State& state, const RawStatements& statements,
              std::vector<RowKeys> operationKeys, std::vector<RowKeys> sqlKeys);

using Seconds = std::chrono::duration<double>;

// Times the operation (the reported time) and its SQL (the baseline) in turn,
// alternating which goes first; each side returns the time it took. Reports
// the rows, the baseline's milliseconds and the ratio of the two.
void timeAlternately(benchmark::State& state, std::size_t rows,
                     const std::function<Seconds()>& operation,
                     const std::function<Seconds()>& rawSql);

template <typename Function> Seconds timeOf(Function&& function) {
    const auto start = std::chrono::steady_clock::now();
    // The result outlives the measurement: freeing it is its receiver's cost.
    const auto result = function();
    benchmark::DoNotOptimize(result);
    return std::chrono::steady_clock::now() - start;
}

// One key per record, in order.
template <typename Records, typename KeyOf> RowKeys keysOf(const Records& records, KeyOf keyOf) {
    RowKeys keys;
    for (const auto& record : records)
        keys.push_back(keyOf(record));
    return keys;
}

// The rows the operation returns when they are those of its SQL (keysOf
// gives one RowKeys per statement); nothing, and the benchmark failed, when not.
template <typename Operation, typename KeysOf>
std::optional<std::size_t> checkedRows(benchmark::State& state, BenchmarkSession& session,
                                       const RawStatements& statements, Operation& operation,
                                       KeysOf& keysOf) {
    const std::vector<RowKeys> keys = keysOf(operation());
    if (!sameRows(state, statements, keys, rawKeys(*session.raw, statements)))
        return std::nullopt;
    std::size_t rows = 0;
    for (const RowKeys& statementKeys : keys)
        rows += statementKeys.size();
    return rows;
}

// Checks that the operation returns the rows of its SQL, then times both.
template <typename Operation, typename KeysOf>
void compareWithRawSql(benchmark::State& state, BenchmarkSession& session,
                       const RawStatements& statements, Operation operation, KeysOf keysOf) {
    const std::optional<std::size_t> rows =
        checkedRows(state, session, statements, operation, keysOf);
    if (!rows)
        return;
    timeAlternately(
        state, *rows, [&] { return timeOf(operation); },
        [&] { return timeOf([&] { return runRaw(*session.raw, statements); }); });
}

using Registration = std::function<void(BenchmarkSession&)>;

// Registers a benchmark under "name/jobs:count"; the registration is returned
// for further settings.
benchmark::internal::Benchmark*
registerComparison(const std::string& name, BenchmarkSession& session,
                   std::function<void(benchmark::State&, BenchmarkSession&)> body);

// Opens every "--dataset=PATH" argument (with "--cache-kib=N", a page cache
// of N KiB on both sides instead of the program's own), lets registerAll
// register its benchmarks for each, and runs them with the other arguments.
int runComparisons(int argc, char** argv, const Registration& registerAll);

} // namespace tolvane::bench
