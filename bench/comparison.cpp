#include "comparison.h"

#include <chrono>
#include <cstring>
#include <iostream>

namespace tolvane::bench {

BenchmarkSession::BenchmarkSession(const QString& path)
    : opened(path)
    , repository(opened.database, clock)
    , raw(path) {
    jobCount = opened.database.connection()
                   .queryOne("SELECT COUNT(*) AS value FROM job;", {},
                             [](const SqlRow& row) { return row.integer("value"); })
                   .value_or(0);
}

void compareWithRawSql(benchmark::State& state, const std::function<std::size_t()>& operation,
                       const std::function<std::size_t()>& rawSql) {
    using Clock = std::chrono::steady_clock;
    std::chrono::duration<double> operationTime{};
    std::chrono::duration<double> rawTime{};
    std::size_t rows = 0;
    std::size_t rawRows = 0;
    bool rawFirst = false;
    for (auto _ : state) {
        if (rawFirst) {
            const auto start = Clock::now();
            rawRows = rawSql();
            rawTime += Clock::now() - start;
        }
        const auto start = Clock::now();
        rows = operation();
        const std::chrono::duration<double> elapsed = Clock::now() - start;
        operationTime += elapsed;
        state.SetIterationTime(elapsed.count());
        if (!rawFirst) {
            const auto rawStart = Clock::now();
            rawRows = rawSql();
            rawTime += Clock::now() - rawStart;
        }
        rawFirst = !rawFirst;
    }
    if (rows != rawRows)
        state.SkipWithError("the operation and its SQL returned different rows");
    const double iterations = static_cast<double>(state.iterations());
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["raw_ms"] = rawTime.count() * 1000.0 / iterations;
    state.counters["ratio"] = operationTime.count() / rawTime.count();
}

void registerComparison(const std::string& name, BenchmarkSession& session,
                        std::function<void(benchmark::State&, BenchmarkSession&)> body) {
    benchmark::RegisterBenchmark(
        (name + "/jobs:" + std::to_string(session.jobCount)).c_str(),
        [&session, body](benchmark::State& state) { body(state, session); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

int runComparisons(int argc, char** argv, const Registration& registerAll) {
    constexpr std::string_view datasetFlag = "--dataset=";
    std::vector<char*> remaining;
    std::vector<std::unique_ptr<BenchmarkSession>> sessions;
    for (int index = 0; index < argc; ++index) {
        if (std::strncmp(argv[index], datasetFlag.data(), datasetFlag.size()) == 0)
            sessions.push_back(std::make_unique<BenchmarkSession>(
                QString::fromLocal8Bit(argv[index] + datasetFlag.size())));
        else
            remaining.push_back(argv[index]);
    }
    if (sessions.empty()) {
        std::cerr << "usage: " << argv[0]
                  << " --dataset=FILE [--dataset=FILE...] [benchmark options]\n";
        return 2;
    }
    for (auto& session : sessions)
        registerAll(*session);
    int remainingCount = static_cast<int>(remaining.size());
    benchmark::Initialize(&remainingCount, remaining.data());
    if (benchmark::ReportUnrecognizedArguments(remainingCount, remaining.data()))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace tolvane::bench
