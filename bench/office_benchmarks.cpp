// The repository's reads and a write on the encrypted file and on an office
// server holding the same business, side by side. The server is the one the
// environment names (PGHOST, PGPORT, PGUSER, PGPASSWORD, PGDATABASE), and
// TOLVANE_BENCH_POSTGRESQL=1 must say that databases may be made and dropped
// there: each business is moved into a database of its own, made anew.
// bench/run.sh runs this under pg_virtualenv, on a throwaway server.
#include "billing/accounting_report_store.h"
#include "comparison.h"
#include "storage/business_move.h"
#include "storage/calendar_date.h"
#include "storage/postgres_connection.h"
#include "storage/postgres_schema.h"
#include "synthetic_business.h"

#include <cstdio>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::bench;

namespace {

PostgresSettings serverSettings(const QString& databaseName) {
    PostgresSettings settings;
    settings.host = qEnvironmentVariable("PGHOST");
    settings.port = qEnvironmentVariableIntValue("PGPORT");
    if (settings.port == 0)
        settings.port = 5432;
    settings.databaseName = databaseName;
    settings.user = qEnvironmentVariable("PGUSER");
    settings.password = qEnvironmentVariable("PGPASSWORD");
    return settings;
}

// Every row of the query, as sorted JSON images.
QStringList sortedImages(DatabaseConnection& connection, const std::string& sql) {
    QStringList images;
    connection.forEachRow(
        sql, {}, [&](const SqlRow& row) { images << QString::fromStdString(row.toJson().dump()); });
    images.sort();
    return images;
}

// The moved business compared with the file row for row, table by table over
// the file's columns; the move itself compared only counts and books. Throws
// at the first table that differs.
void compareRowForRow(SqliteConnection& file, DatabaseConnection& office) {
    std::int64_t compared = 0;
    for (const std::string_view table : businessTables) {
        QStringList columns;
        file.forEachRow("SELECT name FROM pragma_table_info(?);", {QString::fromUtf8(table)},
                        [&](const SqlRow& row) { columns << row.text("name"); });
        const std::string all =
            "SELECT " + columns.join(u", "_s).toStdString() + " FROM " + std::string(table) + ";";
        const QStringList fileRows = sortedImages(file, all);
        if (sortedImages(office, all) != fileRows)
            throw std::runtime_error("the moved rows of " + std::string(table) +
                                     " differ from the file's");
        compared += fileRows.size();
    }
    std::fprintf(stderr, "moveBusinessToOffice: %lld rows equal to the file's, row for row\n",
                 static_cast<long long>(compared));
}

// Up to this size the move is also compared row for row (in memory).
constexpr std::int64_t rowForRowJobs = 10000;

// One session's business on the server, in a database of its own.
class OfficeCopy final : public DatabaseConnectionSource {
public:
    explicit OfficeCopy(BenchmarkSession& session) {
        if (qEnvironmentVariable("TOLVANE_BENCH_POSTGRESQL") != u"1"_s)
            throw std::runtime_error("TOLVANE_BENCH_POSTGRESQL=1 must allow databases to be made "
                                     "and dropped on the server PGHOST names");
        // The name is made of a number, never of outside text.
        const std::string name = "tolvane_bench_" + std::to_string(session.jobCount);
        {
            PostgresConnection server(
                serverSettings(qEnvironmentVariable("PGDATABASE", u"postgres"_s)));
            server.execute("DROP DATABASE IF EXISTS " + name + ";");
            server.execute("CREATE DATABASE " + name + ";");
        }
        m_connection =
            std::make_unique<PostgresConnection>(serverSettings(QString::fromStdString(name)));
        openPostgresSchema(*m_connection);
        const Seconds moved = timeOf([&] {
            return moveBusinessToOffice(session.opened->database.connection(), *m_connection)
                .rowsCopied;
        });
        // What autovacuum would have learnt of the tables by the time an
        // office has used them a while.
        m_connection->execute("ANALYZE;");
        std::fprintf(stderr, "moveBusinessToOffice/jobs:%lld: %.1f s\n",
                     static_cast<long long>(session.jobCount), moved.count());
        if (session.jobCount <= rowForRowJobs)
            compareRowForRow(session.opened->database.connection(), *m_connection);
        m_repository = std::make_unique<SqlCipherCustomerJobRepository>(*this, m_clock);
        m_repository->setActingUser(u"benchmark"_s);
    }

    PostgresConnection& connection() override { return *m_connection; }
    SqlCipherCustomerJobRepository& repository() { return *m_repository; }

private:
    std::unique_ptr<PostgresConnection> m_connection;
    SystemClock m_clock;
    std::unique_ptr<SqlCipherCustomerJobRepository> m_repository;
};

using Operation = std::function<void(SqlCipherCustomerJobRepository&)>;

// Registers the operation twice: on the file and on the server.
void registerOnBoth(const std::string& name, BenchmarkSession& session, OfficeCopy& office,
                    const Operation& operation) {
    const auto side = [&](const std::string& engine, SqlCipherCustomerJobRepository& repository) {
        registerComparison(name + "/" + engine, session,
                           [&repository, operation](benchmark::State& state, BenchmarkSession&) {
                               for (auto _ : state)
                                   state.SetIterationTime(timeOf([&] {
                                                              operation(repository);
                                                              return 0;
                                                          }).count());
                           });
    };
    side("file", *session.repository);
    side("server", office.repository());
}

JobSearchPage firstPage(SqlCipherCustomerJobRepository& repository, const QString& query) {
    return repository.searchJobsPage(query, JobAddressSearchScope::service, std::nullopt,
                                     std::nullopt, jobSearchPageSize);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::unique_ptr<OfficeCopy>> offices;
    return runComparisons(argc, argv, [&offices](BenchmarkSession& session) {
        session.repository->setActingUser(u"benchmark"_s);
        OfficeCopy& office = *offices.emplace_back(std::make_unique<OfficeCopy>(session));
        const QString lastName = SyntheticVocabulary::lastNames().at(50);
        const QString jobNumber = syntheticJobNumber(session.jobCount / 2);
        const QDate middleDay = *session.opened->database.connection().queryOne(
            "SELECT created_at FROM job WHERE job_id = ?;", {middleJobId(session)},
            [](const SqlRow& row) {
                return localCalendarDate(parseInstant(row.text("created_at")));
            });
        const QString agencyJob = busyAgencyJobId(session);

        for (const auto& [name, query] : std::initializer_list<std::pair<const char*, QString>>{
                 {"blank", QString()},
                 {"three_letters", lastName.left(3)},
                 {"one_token", lastName},
                 {"job_number", jobNumber}}) {
            registerOnBoth(std::string("searchJobsPage/first/") + name, session, office,
                           [query](auto& repository) { firstPage(repository, query); });
        }
        registerOnBoth("loadAccountingReport", session, office, [](auto& repository) {
            repository.loadAccountingReport(SystemClock().now());
        });
        registerOnBoth("loadAccountingReportAsOf", session, office, [middleDay](auto& repository) {
            repository.loadAccountingReportAsOf(middleDay);
        });
        // Last: it adds rows.
        registerOnBoth("postPayment/busy_agency", session, office, [agencyJob](auto& repository) {
            repository.postPayment(BillingAccount::agency, 2500, agencyJob, u"BENCH"_s);
        });
    });
}
