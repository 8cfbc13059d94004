// Writes a synthetic business of the given number of jobs into a new
// benchmark database file.
#include "bench_database.h"
#include "synthetic_billing.h"
#include "synthetic_business.h"

#include <QFile>

#include <chrono>
#include <iostream>

using namespace tolvane;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: " << argv[0] << " FILE JOBS\n";
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const std::int64_t jobs = std::stoll(argv[2]);
    QFile::remove(path);
    try {
        const auto start = std::chrono::steady_clock::now();
        bench::BenchmarkDatabase opened(path);
        // Throwaway data: durability only slows the build of the file down.
        opened.database.connection().execute("PRAGMA synchronous = OFF;");
        opened.database.connection().execute("PRAGMA journal_mode = MEMORY;");
        opened.database.connection().execute("PRAGMA cache_size = -262144;");
        SystemClock clock;
        SqlCipherCustomerJobRepository repository(opened.database, clock);
        repository.setActingUser(QStringLiteral("benchmark-generator"));
        bench::generateBusiness(repository, jobs);
        bench::generateBilling(opened.database);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        std::cout << "generated " << jobs << " jobs into " << argv[1] << " in " << elapsed.count()
                  << " s\n";
    } catch (const std::exception& error) {
        std::cerr << "generation failed: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
