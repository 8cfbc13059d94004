#pragma once

#include "bench_database.h"
#include "repository/sqlcipher_customer_job_repository.h"
#include "raw_sql.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

namespace tolvane::bench {

// One generated business, opened through the repository and through a raw
// connection beside it.
struct BenchmarkSession {
    explicit BenchmarkSession(const QString& path);

    BenchmarkDatabase opened;
    SystemClock clock;
    SqlCipherCustomerJobRepository repository;
    RawSqlConnection raw;
    std::int64_t jobCount = 0;
};

// Times the operation (the reported time) and its raw SQL (the baseline) in
// turn, alternating which goes first; reports the rows each returned, the
// baseline's milliseconds and the ratio of the two. Each returns its rows.
void compareWithRawSql(benchmark::State& state, const std::function<std::size_t()>& operation,
                       const std::function<std::size_t()>& rawSql);

using Registration = std::function<void(BenchmarkSession&)>;

// Registers a comparison under "name/jobs:count", timed by compareWithRawSql.
void registerComparison(const std::string& name, BenchmarkSession& session,
                        std::function<void(benchmark::State&, BenchmarkSession&)> body);

// Opens every "--dataset=PATH" argument, lets registerAll register its
// benchmarks for each, and runs them with the remaining arguments.
int runComparisons(int argc, char** argv, const Registration& registerAll);

} // namespace tolvane::bench
