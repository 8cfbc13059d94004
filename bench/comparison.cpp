/*
 * Checks that an operation returns the rows of its SQL, then times the two against each other. A
 * session opens one dataset twice, through the repository and through a raw connection, with the
 * same page cache on both. The raw rows are turned into text keys and compared with the
 * operation's, and only when they agree does the alternating timing start. runComparisons drives
 * it all: it splits the arguments, opens the sessions, lets the caller register benchmarks and
 * runs them. The sessions have to stay alive until the run ends, as registered benchmarks refer to
 * them.
 */
#include "comparison.h"

#include <algorithm>
#include <cstring>
#include <iostream>

namespace tolvane::bench {
namespace {

// The page cache both sides use: the sweep's size, else the program's own.
std::string cacheStatement(std::optional<int> cacheKibibytes) {
    if (cacheKibibytes)
        return "PRAGMA cache_size = -" + std::to_string(*cacheKibibytes) + ";";
    return std::string(pageCacheStatement);
}

// An index past the end is expected here: it means this side ran out of rows before the other.
std::string describe(const RowKeys& keys, std::size_t index) {
    return index < keys.size() ? "\"" + keys[index] + "\"" : "no row";
}

} // namespace

// Members are initialised in the order the header declares them. openAgain and openRawAgain read
// path and cacheKibibytes, and the repository takes opened and clock, so those declarations must
// stay ahead of their users.
BenchmarkSession::BenchmarkSession(const QString& path, std::optional<int> cacheKibibytes)
    : path(path)
    , cacheKibibytes(cacheKibibytes)
    , opened(openAgain())
    , repository(std::make_unique<SqlCipherCustomerJobRepository>(opened->database, clock))
    , raw(openRawAgain()) {
    // Counted once at opening. Benchmarks that add jobs later do not change it, so benchmark names
    // and the middle job's offset stay stable.
    jobCount = opened->database.connection()
                   .queryOne("SELECT COUNT(*) AS value FROM job;", {},
                             [](const SqlRow& row) { return row.integer("value"); })
                   .value_or(0);
}

std::unique_ptr<BenchmarkDatabase> BenchmarkSession::openAgain() const {
    auto database = std::make_unique<BenchmarkDatabase>(path);
    if (cacheKibibytes)
        database->database.connection().execute(cacheStatement(cacheKibibytes));
    return database;
}

// The raw connection always gets a cache statement, even without an override, so that it matches
// the repository's side.
std::unique_ptr<RawSqlConnection> BenchmarkSession::openRawAgain() const {
    auto connection = std::make_unique<RawSqlConnection>(path);
    connection->run(cacheStatement(cacheKibibytes));
    connection->run("PRAGMA temp_store = MEMORY;");
    return connection;
}

// With 1000 jobs the offset is 500, which picks the 501st oldest. The dataset must hold at least
// one job.
QString middleJobId(BenchmarkSession& session) {
    return *session.opened->database.connection().queryOne(
        "SELECT job_id FROM job ORDER BY created_at LIMIT 1 OFFSET ?;", {session.jobCount / 2},
        [](const SqlRow& row) { return row.text("job_id"); });
}

namespace {

// The statement must name its column "value" and return at least one row, as the result is
// dereferenced unchecked.
QString firstText(BenchmarkSession& session, std::string_view sql, const SqlParams& params = {}) {
    return *session.opened->database.connection().queryOne(
        sql, params, [](const SqlRow& row) { return row.text("value"); });
}

} // namespace

// A customer job from the middle of the business that has invoices.
QString invoicedJobId(BenchmarkSession& session) {
    return firstText(session,
                     "SELECT job_id AS value FROM invoice WHERE account = 'customer' ORDER BY"
                     " created_at LIMIT 1 OFFSET (SELECT COUNT(*) / 2 FROM invoice);");
}

// A job of the agency with the most payments.
QString busyAgencyJobId(BenchmarkSession& session) {
    const QString payer = firstText(
        session, "SELECT payer_key AS value FROM account_payment WHERE payer_key GLOB 'agency:*'"
                 " GROUP BY payer_key ORDER BY COUNT(*) DESC LIMIT 1;");
    // Rebuilds the payer key from each job's contract_source, so a source of " North " matches
    // "agency:north". The oldest matching job is taken.
    return firstText(session,
                     "SELECT job_id AS value FROM job WHERE 'agency:' || lower(trim("
                     "contract_source)) = ? ORDER BY created_at LIMIT 1;",
                     {payer});
}

// For example, "A" and "7" give "A|7". A null string and an empty one give the same text, so keys
// do not tell them apart.
std::string rowKey(std::initializer_list<QString> values) {
    return QStringList(values.begin(), values.end()).join(u'|').toStdString();
}

std::vector<RowKeys> rawKeys(RawSqlConnection& raw, const RawStatements& statements) {
    std::vector<RowKeys> keys;
    for (const RawStatement& statement : statements) {
        // The empty slot keeps the positions of keys and statements aligned.
        if (statement.keyColumns.empty()) {
            keys.emplace_back();
            continue;
        }
        RowKeys rows = raw.keys(statement.sql, statement.params, statement.keyColumns);
        keys.push_back(statement.summary ? statement.summary(std::move(rows)) : std::move(rows));
    }
    return keys;
}

// Runs every statement, including those left out of the comparison, because the operation pays for
// them too.
std::size_t runRaw(RawSqlConnection& raw, const RawStatements& statements) {
    std::size_t rows = 0;
    for (const RawStatement& statement : statements)
        rows += raw.run(statement.sql, statement.params);
    return rows;
}

// Both key lists are taken by value because unordered statements are sorted in place.
bool sameRows(benchmark::State& state, const RawStatements& statements,
              std::vector<RowKeys> operationKeys, std::vector<RowKeys> sqlKeys) {
    if (operationKeys.size() != statements.size()) {
        state.SkipWithError("the operation's rows are not keyed per statement");
        return false;
    }
    for (std::size_t index = 0; index < statements.size(); ++index) {
        RowKeys& ours = operationKeys[index];
        RowKeys& theirs = sqlKeys[index];
        // Sorting keeps duplicates, so a row returned twice by one side and once by the other is
        // still a difference.
        if (!statements[index].ordered) {
            std::sort(ours.begin(), ours.end());
            std::sort(theirs.begin(), theirs.end());
        }
        // mismatch stops at the end of the shorter list, so the rows agree only when both
        // iterators are at their ends. With "a", "b" against "a", "b", "c" it stops at index 2,
        // reported as row 3 with "no row" for the operation.
        const auto difference =
            std::mismatch(ours.begin(), ours.end(), theirs.begin(), theirs.end());
        if (difference.first == ours.end() && difference.second == theirs.end())
            continue;
        const auto row = static_cast<std::size_t>(difference.first - ours.begin());
        const std::string message = "statement " + std::to_string(index + 1) + ", row " +
                                    std::to_string(row + 1) + ": the operation gave " +
                                    describe(ours, row) + ", its SQL " + describe(theirs, row);
        state.SkipWithError(message.c_str());
        return false;
    }
    return true;
}

void timeAlternately(benchmark::State& state, std::size_t rows,
                     const std::function<Seconds()>& operation,
                     const std::function<Seconds()>& rawSql) {
    // Local sums, so they start at zero each time the library calls the benchmark again with
    // another iteration count.
    Seconds operationTime{};
    Seconds rawTime{};
    // Swapping the order every iteration shares out the advantage of running second, on data the
    // other side has just read.
    bool rawFirst = false;
    for (auto _ : state) {
        if (rawFirst)
            rawTime += rawSql();
        const Seconds elapsed = operation();
        operationTime += elapsed;
        // Only the operation's time goes to the library; the raw time reaches the report through
        // the counters below.
        state.SetIterationTime(elapsed.count());
        if (!rawFirst)
            rawTime += rawSql();
        rawFirst = !rawFirst;
    }
    // With 4 iterations, 0.012 s for the operation and 0.008 s for the SQL give raw_ms 2 and ratio
    // 1.5. A ratio above 1 means the operation is slower.
    const double iterations = static_cast<double>(state.iterations());
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["raw_ms"] = rawTime.count() * 1000.0 / iterations;
    state.counters["ratio"] = operationTime.count() / rawTime.count();
}

benchmark::internal::Benchmark*
registerComparison(const std::string& name, BenchmarkSession& session,
                   std::function<void(benchmark::State&, BenchmarkSession&)> body) {
    return benchmark::RegisterBenchmark(
               (name + "/jobs:" + std::to_string(session.jobCount)).c_str(),
               [&session, body](benchmark::State& state) { body(state, session); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

int runComparisons(int argc, char** argv, const Registration& registerAll) {
    constexpr std::string_view datasetFlag = "--dataset=";
    constexpr std::string_view cacheFlag = "--cache-kib=";
    std::vector<char*> remaining;
    std::vector<QString> datasets;
    std::optional<int> cacheKibibytes;
    // Starts at 0 so that the program name stays first in remaining, where the benchmark library
    // expects it. If the cache flag is repeated, the last one wins.
    for (int index = 0; index < argc; ++index) {
        const std::string_view argument = argv[index];
        if (argument.starts_with(datasetFlag))
            datasets.push_back(QString::fromLocal8Bit(argument.substr(datasetFlag.size())));
        else if (argument.starts_with(cacheFlag))
            cacheKibibytes = std::stoi(std::string(argument.substr(cacheFlag.size())));
        else
            remaining.push_back(argv[index]);
    }
    if (datasets.empty()) {
        std::cerr << "usage: " << argv[0]
                  << " --dataset=FILE [--dataset=FILE...] [--cache-kib=N] [benchmark options]\n";
        return 2;
    }
    std::vector<std::unique_ptr<BenchmarkSession>> sessions;
    for (const QString& dataset : datasets)
        sessions.push_back(std::make_unique<BenchmarkSession>(dataset, cacheKibibytes));
    for (auto& session : sessions)
        registerAll(*session);
    int remainingCount = static_cast<int>(remaining.size());
    // Initialize removes the options it knows and lowers the count, so whatever is left besides
    // the program name is unrecognised and ends the program with 2.
    benchmark::Initialize(&remainingCount, remaining.data());
    if (benchmark::ReportUnrecognizedArguments(remainingCount, remaining.data()))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace tolvane::bench
