// Writes a synthetic business of the given number of jobs into a new
// benchmark database file, or into a data folder the program itself opens.
#include "app/database_root.h"
#include "bench_database.h"
#include "storage/windows_database_key_store.h"
#include "synthetic_billing.h"
#include "synthetic_business.h"
#include "write_batches.h"

#include <QDir>
#include <QFile>

#include <chrono>
#include <iostream>
#include <memory>
#include <optional>

using namespace tolvane;

namespace {

constexpr std::string_view usage =
    " FILE JOBS\n"
    "    a benchmark database under the benchmarks' fixed key\n"
    "  or: --data-folder FOLDER JOBS [PROGRAM_FOLDER]\n"
    "    tolvane.db and its key store in FOLDER, keyed for the current user like the\n"
    "    program's own; with PROGRAM_FOLDER, a database-root marker beside the\n"
    "    program points it at FOLDER\n"
    "  or: --adopt FILE FOLDER [PROGRAM_FOLDER]\n"
    "    a copy of the benchmark database FILE as tolvane.db in FOLDER, with a key store\n"
    "    holding the benchmarks' key for the current user; the marker as above\n";

// Jobs written per transaction: large enough that each page is encrypted once
// for many writes, small enough to keep the cache's dirty pages in memory.
constexpr std::int64_t jobsPerBatch = 2000;

// `batches` was made before the database opened.
void fill(LocalSqlCipherDatabase& database, bench::WriteBatches& batches, std::int64_t jobs) {
    database.open();
    batches.begin();
    const auto jobDone = [&] { batches.step(jobsPerBatch); };
    bench::StoryClock clock;
    SqlCipherCustomerJobRepository repository(database, clock);
    repository.setActingUser(QStringLiteral("benchmark-generator"));
    bench::generateBusiness(repository, clock, jobs, jobDone);
    bench::generateBilling(database, jobDone);
    batches.finish();
}

// A data folder made and emptied of any earlier database; its database path.
QString emptyDataFolder(const QDir& root) {
    if (!QDir().mkpath(root.path()))
        throw std::runtime_error("cannot create " + root.path().toStdString());
    const QString databasePath = root.filePath(QString::fromUtf16(databaseFileName));
    if (QFile::exists(databasePath))
        throw std::runtime_error(databasePath.toStdString() + " exists already");
    return databasePath;
}

// A database-root marker beside the program naming the folder.
void pointProgramAt(const QDir& root, const std::optional<QString>& programFolder) {
    if (!programFolder)
        return;
    QFile marker(QDir(*programFolder).filePath(QString::fromUtf16(databaseRootMarkerFileName)));
    if (!marker.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        marker.write(root.path().toUtf8() + '\n') < 0)
        throw std::runtime_error("cannot write " + marker.fileName().toStdString());
}

// The program's own layout: the key store and the database side by side in
// the folder a marker names, the key protected for the current user.
void fillDataFolder(const QString& folder, std::int64_t jobs,
                    const std::optional<QString>& programFolder) {
    const QDir root(QDir::cleanPath(QDir(folder).absolutePath()));
    const QString databasePath = emptyDataFolder(root);
    WindowsDatabaseKeyStore keyStore(root.filePath(QString::fromUtf16(keyStoreFileName)));
    LocalSqlCipherDatabase database(keyStore, [databasePath] { return databasePath; });
    bench::WriteBatches batches;
    fill(database, batches, jobs);
    pointProgramAt(root, programFolder);
}

// A generated benchmark database opened by the program: a copy, since
// looking at the screens writes to it, under a key store holding its key.
void adoptIntoDataFolder(const QString& file, const QString& folder,
                         const std::optional<QString>& programFolder) {
    const QDir root(QDir::cleanPath(QDir(folder).absolutePath()));
    const QString databasePath = emptyDataFolder(root);
    if (!QFile::copy(file, databasePath))
        throw std::runtime_error("cannot copy " + file.toStdString());
    const QString keyStore = root.filePath(QString::fromUtf16(keyStoreFileName));
    if (QFile::exists(keyStore))
        throw std::runtime_error(keyStore.toStdString() + " exists already");
    WindowsDatabaseKeyStore::writeMap(keyStore, {{QString::fromUtf16(databaseKeyEntryName),
                                                  bench::BenchmarkKeyStore().getOrCreateKey()}});
    pointProgramAt(root, programFolder);
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && argc <= 5 && std::string_view(argv[1]) == "--adopt") {
        try {
            adoptIntoDataFolder(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                                argc == 5 ? std::optional(QString::fromLocal8Bit(argv[4]))
                                          : std::nullopt);
        } catch (const std::exception& error) {
            std::cerr << "adoption failed: " << error.what() << '\n';
            return 1;
        }
        return 0;
    }
    const bool dataFolder = argc >= 2 && std::string_view(argv[1]) == "--data-folder";
    if (dataFolder ? (argc != 4 && argc != 5) : argc != 3) {
        std::cerr << "usage: " << argv[0] << usage;
        return 2;
    }
    const int first = dataFolder ? 2 : 1;
    const QString path = QString::fromLocal8Bit(argv[first]);
    const std::int64_t jobs = std::stoll(argv[first + 1]);
    try {
        const auto start = std::chrono::steady_clock::now();
        if (dataFolder) {
            fillDataFolder(path, jobs,
                           argc == 5 ? std::optional(QString::fromLocal8Bit(argv[4]))
                                     : std::nullopt);
        } else {
            QFile::remove(path);
            bench::BenchmarkKeyStore keyStore;
            LocalSqlCipherDatabase database(keyStore, [path] { return path; });
            bench::WriteBatches batches;
            fill(database, batches, jobs);
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        std::cout << "generated " << jobs << " jobs into " << argv[first] << " in "
                  << elapsed.count() << " s\n";
    } catch (const std::exception& error) {
        std::cerr << "generation failed: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
