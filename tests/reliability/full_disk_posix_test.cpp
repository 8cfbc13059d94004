#include "business.h"
#include "jobs/jobs_fixture.h"
#include "platform/errors.h"
#include "support/file_size_limit_posix.h"
#include "support/scoped_user_folders.h"
#include "support/test_registry.h"

#include <QFileInfo>
#include <QTest>

#include <sqlcipher/sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

namespace {

// How the child's write ended, as its exit status.
enum Outcome { written = 0, diskFull = 1, otherFailure = 2 };

// A new customer with one job whose notes alone need many pages, so the
// write grows the file well beyond one page.
JobBundle largeBundle() {
    const Customer customer = customerRecord(u"c-big"_s, u"Bea"_s, u"Moss"_s);
    const Address address = addressRecord(u"a-big"_s, u"3 Pine Rd"_s, u"Springfield"_s);
    Job job = jobRecord(u"j-big"_s, customer, u"1000041"_s, address);
    job.notes = QString(120 * 1024, u'n');
    return newCustomerBundle(customer, address, job);
}

// Runs in the forked child, which ends without returning: the file-size cap
// makes the engine's writes fail once the files would outgrow it.
[[noreturn]] void writeUnderLimit(const QString& keyStorePath, const QString& databasePath,
                                  rlim_t limit) {
    int outcome = otherFailure;
    try {
        Business business(keyStorePath, databasePath);
        business.database.open();
        const ScopedFileSizeLimit cap(limit);
        try {
            business.repository.createJobBundle(largeBundle());
            outcome = written;
        } catch (const DatabaseError& error) {
            // The engine reports a write past the cap as a full disk or, when
            // no byte of it fit, as a failed write.
            const int primary = error.code() & 0xff;
            outcome = primary == SQLITE_FULL || primary == SQLITE_IOERR ? diskFull : otherFailure;
        }
    } catch (...) {
    }
    ::_exit(outcome);
}

} // namespace

class FullDiskTest : public QObject {
    Q_OBJECT

private slots:
    void aWriteThatFillsTheDiskLeavesAWholeFile_data() {
        QTest::addColumn<int>("extraBytes");
        QTest::addColumn<int>("expected");
        QTest::newRow("no room to grow") << 0 << int(diskFull);
        QTest::newRow("room for a page") << 4096 << int(diskFull);
        QTest::newRow("room for half the notes") << 64 * 1024 << int(diskFull);
        QTest::newRow("room enough") << 1024 * 1024 << int(written);
    }

    // The parent finds a file that opens, passes the engine's integrity
    // check and holds the whole bundle or none of it, as the child reported.
    void aWriteThatFillsTheDiskLeavesAWholeFile() {
        QFETCH(int, extraBytes);
        QFETCH(int, expected);
        ScopedUserFolders folders;
        const QString keyStorePath = folders.path(u"tolvane-key-store.dat"_s);
        const QString databasePath = folders.path(u"tolvane.db"_s);
        {
            Business business(keyStorePath, databasePath);
            business.database.open();
        }
        const auto limit = rlim_t(QFileInfo(databasePath).size() + extraBytes);

        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0)
            writeUnderLimit(keyStorePath, databasePath, limit);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), expected);

        Business business(keyStorePath, databasePath);
        business.database.open();
        SqliteConnection& connection = business.database.connection();
        QCOMPARE(connection.queryOne("PRAGMA integrity_check;", {},
                                     [](const SqlRow& row) { return row.text("integrity_check"); }),
                 u"ok"_s);
        const bool whole = expected == written;
        const auto job = business.repository.findJob(u"j-big"_s);
        QCOMPARE(job.has_value(), whole);
        if (job)
            QCOMPARE(job->notes, largeBundle().job.notes);
        QCOMPARE(business.repository.searchCustomers(u"Bea"_s).size(), std::size_t(whole ? 1 : 0));
        QCOMPARE(business.repository.listServiceAddresses(u"c-big"_s).size(),
                 std::size_t(whole ? 1 : 0));
    }
};

TOLVANE_TEST_CLASS(FullDiskTest)
#include "full_disk_posix_test.moc"
