/*
 * Stops the database server while a desk's write is held in the middle of its transaction, then
 * starts it again and compares the data. A trigger that sleeps holds the write, which runs on a
 * second thread, while the test thread watches for the sleep on a separate connection and stops
 * the server. After the restart the trigger is removed, the dump must equal the earlier one, and
 * the same write must succeed on the same desk.
 */
#include "office_desk.h"

#include "jobs/job_status.h"
#include "jobs/jobs_fixture.h"
#include "jobs/office_test_database.h"
#include "platform/errors.h"
#include "storage/identifier.h"
#include "storage/postgres_schema.h"
#include "support/test_registry.h"

#include <QDeadlineTimer>
#include <QTest>
#include <QThread>

#include <thread>

using namespace Qt::StringLiterals;

namespace tolvane::test {
namespace {

// The writes a desk makes, each paused by the server at the table named in
// its case, after the transaction's earlier statements have run.
enum class DeskWrite { newJob, statusEdit, invoice, postPayment };

} // namespace
} // namespace tolvane::test

// Lets the enum be a column of test data. The macro has to stand outside any namespace, which is
// why the namespaces are closed and opened again around it.
Q_DECLARE_METATYPE(tolvane::test::DeskWrite)

namespace tolvane::test {
namespace {

const QDate billedDay(2025, 3, 12);

// Holds every write that inserts into the table until the server is stopped.
void pauseWritesTo(DatabaseConnection& connection, const QString& table) {
    // The 60 second sleep far outlasts the 10 seconds the watcher looks for it, so the write is
    // still held when the server is stopped. PostgreSQL ignores what an AFTER row trigger returns,
    // so NULL is fine.
    connection.execute("CREATE FUNCTION pause_for_test() RETURNS trigger LANGUAGE plpgsql AS $$"
                       " BEGIN PERFORM pg_sleep(60); RETURN NULL; END $$;");
    // The table comes from the case table below, never from outside.
    connection.execute("CREATE TRIGGER pause_for_test AFTER INSERT ON " + table.toStdString() +
                       " FOR EACH ROW EXECUTE FUNCTION pause_for_test();");
}

void stopPausingWritesTo(DatabaseConnection& connection, const QString& table) {
    // The trigger goes first, because PostgreSQL refuses to drop a function that a trigger still
    // uses.
    connection.execute("DROP TRIGGER pause_for_test ON " + table.toStdString() + ";");
    connection.execute("DROP FUNCTION pause_for_test();");
}

// Needs a connection of its own, since the desk's is busy with the held write. It asks every 50 ms
// whether a session is sleeping and gives up with false after 10 seconds.
bool writePausedOnServer(DatabaseConnection& watcher) {
    const QDeadlineTimer deadline(10'000);
    while (!deadline.hasExpired()) {
        const auto sleeping = watcher.queryOne(
            "SELECT count(*) AS value FROM pg_stat_activity WHERE wait_event = 'PgSleep';", {},
            [](const SqlRow& row) { return row.integer("value"); });
        if (sleeping.value_or(0) > 0)
            return true;
        QThread::msleep(50);
    }
    return false;
}

} // namespace
} // namespace tolvane::test

using namespace tolvane;
using namespace tolvane::test;

// The office server stops while a desk is half-way through a write: the
// write fails with a sentence, the server keeps nothing of it, and once the
// server is back the same desk works again without being opened anew.
class ServerFaultTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ThrowawayServer> m_server;
    std::unique_ptr<OfficeDesk> m_desk;
    Customer m_customer;
    Job m_job;

    // Runs first on the desk thread and later on the test thread, never on both at once, because
    // the two share the desk's connection.
    void perform(DeskWrite write) {
        SqlCipherCustomerJobRepository& repository = m_desk->repository();
        const Instant now = SystemClock().now();
        switch (write) {
        case DeskWrite::newJob: {
            const Customer grace = customerRecord(u"c-grace"_s, u"Grace"_s, u"Hopper"_s, now);
            const Address office = addressRecord(u"a-grace"_s, u"7 Oak Ave"_s, u"Arlington"_s);
            // The ids are fixed, so the second run would collide with any row the interrupted
            // first run had left.
            repository.createJobBundle(newCustomerBundle(
                grace, office, jobRecord(u"j-grace"_s, grace, u"1000025"_s, office, now)));
            return;
        }
        case DeskWrite::statusEdit: {
            // Works on a copy, so the second run starts from the same seeded job as the first.
            Job job = m_job;
            job.current_status = JobStatus::inProcess().code;
            job.updated_at = now;
            repository.updateJobWithStatusEvent(
                m_customer, job,
                JobEvent{newIdentifier(), job.job_id, JobStatus::inProcess().label,
                         u"Parts ordered"_s, std::nullopt, std::nullopt, now, now, now});
            return;
        }
        case DeskWrite::invoice:
            repository.createInvoice(BillingAccount::agency, m_job.job_id, 0);
            return;
        case DeskWrite::postPayment:
            repository.postPayment(BillingAccount::agency, 2500, m_job.job_id, u"CHK 1001"_s);
            return;
        }
    }

private slots:
    void init() {
        if (!storesOnServer())
            QSKIP("Only a database server can go away under a desk.");
        if (qEnvironmentVariableIsEmpty("PGVERSION"))
            QSKIP("Stopping the server needs the throwaway cluster of pg_virtualenv.");
        m_server = std::make_unique<ThrowawayServer>();
        m_desk = std::make_unique<OfficeDesk>(*m_server, u"user-ada"_s);
        openPostgresSchema(m_desk->connection());

        // An agency job with an invoice to pay and a charge to invoice.
        m_customer = customerRecord(u"c-ada"_s, u"Ada"_s, u"Lovelace"_s);
        m_job = jobRecord(u"j-agency"_s, m_customer, u"1000017"_s, home);
        m_job.contract_source = u"Acme Warranty"_s;
        SqlCipherCustomerJobRepository& repository = m_desk->repository();
        repository.createJobBundle(newCustomerBundle(m_customer, home, m_job));
        repository.saveBillingEntry(agencyCharge(u"e-first"_s, m_job.job_id, billedDay, 10000));
        repository.createInvoice(BillingAccount::agency, m_job.job_id, 0);
        // Saved after the invoice was made, so it is still unbilled when the invoice case runs.
        repository.saveBillingEntry(agencyCharge(u"e-second"_s, m_job.job_id, billedDay, 4000));
    }

    void cleanup() {
        m_desk.reset();
        m_server.reset();
    }

    // The trigger fires on INSERT, so pausedAt must name a table the write inserts into, and one
    // reached late enough that earlier statements have already run. With a table it never inserts
    // into, no sleep would be seen and the test would fail.
    void aWriteCutOffByTheServerLeavesNothing_data() {
        QTest::addColumn<DeskWrite>("write");
        QTest::addColumn<QString>("pausedAt");
        QTest::newRow("a new job, after its customer") << DeskWrite::newJob << u"job"_s;
        QTest::newRow("a status change, after the job")
            << DeskWrite::statusEdit << u"job_event_audit"_s;
        QTest::newRow("an invoice, after its number and lines")
            << DeskWrite::invoice << u"accounting_audit"_s;
        QTest::newRow("a payment, after its allocations")
            << DeskWrite::postPayment << u"accounting_audit"_s;
    }

    void aWriteCutOffByTheServerLeavesNothing() {
        QFETCH(DeskWrite, write);
        QFETCH(QString, pausedAt);
        DatabaseConnection& connection = m_desk->connection();
        const std::unique_ptr<PostgresConnection> watcher = m_server->connect();
        pauseWritesTo(connection, pausedAt);
        const QStringList before = serverDump(connection);

        // Stands unless the write throws, so a write that got through shows up in the comparison
        // as this text.
        QString failure = u"the write was saved"_s;
        // Between here and join() no check may return from the test: destroying a thread that is
        // still joinable ends the whole program. The results are therefore kept in variables and
        // checked once the server is running again.
        std::thread desk([&] {
            try {
                perform(write);
            } catch (const TolvaneError& error) {
                failure = error.displayText();
            }
        });
        const bool paused = writePausedOnServer(*watcher);
        const bool stopped = controlThrowawayServer(u"stop"_s);
        // Stopping the server cuts the sleep short and makes the write fail, so this returns soon.
        // After it, failure can be read without a lock.
        desk.join();
        QVERIFY(controlThrowawayServer(u"start"_s));
        QVERIFY2(paused, qPrintable(failure));
        QVERIFY(stopped);
        QCOMPARE(failure, QString::fromUtf16(serverUnreachableSentence));

        // The same desk reaches the server again and finds nothing of the write.
        stopPausingWritesTo(connection, pausedAt);
        QCOMPARE(serverDump(connection), before);

        // The held write failed only because of the stop: repeated on the same desk, without the
        // trigger, it goes through and changes the dump.
        perform(write);
        QVERIFY(serverDump(connection) != before);
    }
};

TOLVANE_TEST_CLASS(ServerFaultTest)

#include "server_fault_test.moc"
