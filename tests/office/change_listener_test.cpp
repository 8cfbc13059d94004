/*
 * Runs a change listener against a throwaway office server and checks which area names its
 * callback collects. Each test starts from one agency job seeded through a desk, and starts the
 * listener itself, so the seeding is over before anything is listened for. A change is then
 * committed by the desk or by a second connection, and the test polls the collected names until
 * they match. The callback runs on the listener's thread while the test reads on its own, so the
 * list they share is locked. Silence cannot be polled for, so those checks use a fixed wait, a
 * marker change, or both.
 */
#include "office_desk.h"

#include "jobs/jobs_fixture.h"
#include "jobs/office_test_database.h"
#include "storage/office_change_listener.h"
#include "storage/postgres_schema.h"
#include "support/test_registry.h"

#include <QTest>

#include <memory>
#include <mutex>
#include <vector>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

namespace {

const QDate heardChargeDay(2025, 3, 12);

// What a listener heard, in order; filled on the listener's thread.
class HeardChangeAreas {
public:
    void add(ChangeArea area) {
        const std::lock_guard held(m_mutex);
        m_areas.push_back(area);
    }
    // Builds a copy under the lock, so a polling comparison on the test thread sees a complete
    // list even while the listener is adding to it.
    QStringList names() const {
        const std::lock_guard held(m_mutex);
        QStringList names;
        for (const ChangeArea area : m_areas)
            names << QString::fromStdString(std::string(changeAreaName(area)));
        return names;
    }
    void clear() {
        const std::lock_guard held(m_mutex);
        m_areas.clear();
    }

private:
    // Mutable because names() is const and still has to lock.
    mutable std::mutex m_mutex;
    std::vector<ChangeArea> m_areas;
};

// Both pauses are well under a second, so reconnecting fits easily into the 15 seconds the
// server-away test allows.
constexpr ReconnectPauses quickListenerPauses{std::chrono::milliseconds(100),
                                      std::chrono::milliseconds(400)};

} // namespace

// A desk hears, on a connection of its own, what other desks of the office
// commit: the area each change belongs to, nothing of a write rolled back,
// and every area once after the server was away.
class ChangeListenerTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ThrowawayServer> m_server;
    std::unique_ptr<OfficeDesk> m_desk;
    HeardChangeAreas m_heard;
    // Declared after m_heard, so it is destroyed before the list its callback writes to.
    std::unique_ptr<OfficeChangeListener> m_listener;

    void startListening() {
        // The callback keeps a pointer to this object and runs on the listener's thread; it may
        // touch nothing here but m_heard, which does its own locking.
        m_listener = std::make_unique<OfficeChangeListener>(
            m_server->settings(), [this](ChangeArea area) { m_heard.add(area); }, quickListenerPauses);
        // Waits for the connection to be listening: the server delivers a notification only to
        // sessions that listen when it is committed, so a change made earlier would be missed.
        QTRY_VERIFY(m_listener->listening());
    }

    // Commits a billing entry on the desk: a marker that every earlier
    // notification has been delivered once it is heard.
    void commitMarker(const QString& entryId) {
        // The marker is a billing change itself, so a test that uses it must expect "billing" in
        // the list. Each call needs a new entry id.
        m_desk->repository().saveBillingEntry(agencyCharge(entryId, u"j-agency"_s, heardChargeDay, 500));
    }

private slots:
    void init() {
        if (!storesOnServer())
            QSKIP("Changes are announced by an office server; a file serves one desk.");
        m_server = std::make_unique<ThrowawayServer>();
        m_desk = std::make_unique<OfficeDesk>(*m_server, u"user-ada"_s);
        openPostgresSchema(m_desk->connection());

        // An agency job with an appointment, a charge, an invoice and a payment.
        Job job = jobRecord(u"j-agency"_s, ada, u"1000017"_s, home);
        job.contract_source = u"Acme Warranty"_s;
        SqlCipherCustomerJobRepository& repository = m_desk->repository();
        repository.createJobBundle(newCustomerBundle(ada, home, job));
        // Gives the canceled-appointment case a row to change.
        m_desk->connection().execute(
            "INSERT INTO appointment (appointment_id, job_id, scheduled_date, period, created_at, "
            "updated_at) VALUES ('p-first', 'j-agency', '2025-03-12', 'morning', "
            "'2025-03-01T09:00:00.000Z', '2025-03-01T09:00:00.000Z');");
        const Instant now = SystemClock().now();
        repository.saveJobEvent(JobEvent{u"e-note"_s, job.job_id, u"Note"_s, u"Called"_s,
                                         std::nullopt, std::nullopt, now, now, now});
        // The charge comes before the invoice so that there is something to bill, and the invoice
        // stays a draft because the recipient case selects it by that state. The payment of 2,500
        // cents covers a quarter of the 10,000 cent charge and leaves an allocation for the last
        // case to delete.
        repository.saveBillingEntry(agencyCharge(u"b-first"_s, job.job_id, heardChargeDay, 10000));
        repository.createInvoice(BillingAccount::agency, job.job_id, 0);
        repository.postPayment(BillingAccount::agency, 2500, job.job_id, u"CHK 1001"_s);
        // One test object serves all the tests, so names heard in the previous one would still be
        // here.
        m_heard.clear();
    }

    // The listener goes first because its thread uses m_heard and a connection to the server; the
    // desk closes its own connection before the server goes.
    void cleanup() {
        m_listener.reset();
        m_desk.reset();
        m_server.reset();
    }

    // Pairs a statement with the one area name it must produce; several tables share an area, as
    // customer, address and job all give "jobs". The test runs the statement twice in one
    // transaction, so it must be repeatable: a second DELETE simply finds no row.
    void aCommittedChangeIsHeardUnderItsArea_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("area");
        QTest::newRow("a customer renamed")
            << u"UPDATE customer SET last_name = 'Byron' WHERE customer_id = 'c-ada';"_s
            << u"jobs"_s;
        QTest::newRow("an address moved")
            << u"UPDATE address SET city = 'Shelbyville' WHERE address_id = 'a-home';"_s
            << u"jobs"_s;
        QTest::newRow("a saved address relabelled")
            << u"UPDATE customer_service_address SET label = 'Cabin';"_s << u"jobs"_s;
        QTest::newRow("a job's notes")
            << u"UPDATE job SET notes = 'Gate code 4411' WHERE job_id = 'j-agency';"_s << u"jobs"_s;
        QTest::newRow("an appointment canceled")
            << u"UPDATE appointment SET active = 0, disposition = 'canceled';"_s
            << u"appointments"_s;
        QTest::newRow("a history entry deleted")
            << u"DELETE FROM job_event WHERE event_id = 'e-note';"_s << u"history"_s;
        QTest::newRow("a ledger entry described")
            << u"UPDATE billing_entry SET description = 'Second visit' WHERE entry_id = "
               u"'b-first';"_s
            << u"billing"_s;
        QTest::newRow("an invoice's recipient")
            << u"UPDATE invoice SET recipient_name = 'Acme' WHERE state = 'draft';"_s
            << u"billing"_s;
        QTest::newRow("a payment's reference")
            << u"UPDATE account_payment SET reference = 'CHK 1002';"_s << u"billing"_s;
        QTest::newRow("an allocation removed")
            << u"DELETE FROM payment_allocation;"_s << u"billing"_s;
    }

    void aCommittedChangeIsHeardUnderItsArea() {
        QFETCH(QString, statement);
        QFETCH(QString, area);
        startListening();
        const std::unique_ptr<PostgresConnection> other = m_server->connect();
        // Two statements of one transaction on the same area arrive once.
        other->execute("BEGIN;");
        other->execute(statement.toStdString());
        other->execute(statement.toStdString());
        // The server holds notifications back until COMMIT, so after 200 ms with the transaction
        // open the list must still be empty.
        QTest::qWait(200);
        QCOMPARE(m_heard.names(), QStringList());
        other->execute("COMMIT;");
        // PostgreSQL folds identical notifications of one transaction into one, hence a single
        // name for the two statements.
        QTRY_COMPARE(m_heard.names(), QStringList{area});
    }

    // The first two rows write to watched tables and roll back; the third commits, but to a table
    // that belongs to no area. The payment row shares its area with the marker, so a leak there
    // shows only as a second "billing".
    void aRolledBackOrUnwatchedWriteIsNotHeard_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("commit");
        QTest::newRow("a job change rolled back")
            << u"UPDATE job SET notes = 'Gate code 4411';"_s << false;
        QTest::newRow("a payment rolled back")
            << u"UPDATE account_payment SET reference = 'CHK 1002';"_s << false;
        QTest::newRow("a metadata row committed")
            << u"INSERT INTO application_metadata (metadata_key, metadata_value) VALUES "
               u"('note', 'x');"_s
            << true;
    }

    void aRolledBackOrUnwatchedWriteIsNotHeard() {
        QFETCH(QString, statement);
        QFETCH(bool, commit);
        startListening();
        const std::unique_ptr<PostgresConnection> other = m_server->connect();
        other->execute("BEGIN;");
        other->execute(statement.toStdString());
        other->execute(commit ? "COMMIT;" : "ROLLBACK;");
        // Notifications arrive in commit order: once the marker is heard,
        // anything of the write before it would have been too.
        commitMarker(u"b-marker"_s);
        QTRY_COMPARE(m_heard.names(), QStringList{u"billing"_s});
        // The polling above stops at the first match. If the rolled-back payment were announced,
        // the list could read "billing" for a moment and then "billing, billing"; the extra wait
        // gives the second name time to arrive.
        QTest::qWait(200);
        QCOMPARE(m_heard.names(), QStringList{u"billing"_s});
    }

    void aListenerHearsEveryAreaAfterTheServerWasAway() {
        if (qEnvironmentVariableIsEmpty("PGVERSION"))
            QSKIP("Stopping the server needs the throwaway cluster of pg_virtualenv.");
        startListening();
        // The result is checked only after the server has been started again, so a false value
        // here does not by itself end the test with the server down.
        const bool stopped = controlThrowawayServer(u"stop"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!m_listener->listening(), 10'000);
        QVERIFY(controlThrowawayServer(u"start"_s));
        QVERIFY(stopped);
        QTRY_VERIFY_WITH_TIMEOUT(m_listener->listening(), 15'000);
        // What was committed during an outage cannot be known, so a reconnect reports all four
        // areas, in this order. The first connection reports none, as the empty lists in the other
        // tests show.
        QTRY_COMPARE(m_heard.names(),
                     (QStringList{u"jobs"_s, u"appointments"_s, u"history"_s, u"billing"_s}));

        // And it goes on hearing the desks' changes (from a desk connected
        // anew: the old connection learns of the restart only by failing).
        m_heard.clear();
        m_desk = std::make_unique<OfficeDesk>(*m_server, u"user-ada"_s);
        commitMarker(u"b-after"_s);
        QTRY_COMPARE(m_heard.names(), QStringList{u"billing"_s});
    }

    void anOfficeDatabaseMadeWithoutNoticesGetsThemWhenOpened() {
        // As a database made before its schema announced changes.
        m_desk->connection().execute("DROP FUNCTION notify_change() CASCADE;");
        startListening();
        commitMarker(u"b-unheard"_s);
        QTest::qWait(300);
        QCOMPARE(m_heard.names(), QStringList());

        // Opening the schema again puts the function and its triggers back while the listener
        // stays connected, so the next marker is heard without restarting it.
        openPostgresSchema(m_desk->connection());
        commitMarker(u"b-heard"_s);
        QTRY_COMPARE(m_heard.names(), QStringList{u"billing"_s});
    }

    void destroyingTheListenerStopsItWhileTheServerIsAway() {
        if (qEnvironmentVariableIsEmpty("PGVERSION"))
            QSKIP("Stopping the server needs the throwaway cluster of pg_virtualenv.");
        startListening();
        QVERIFY(controlThrowawayServer(u"stop"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!m_listener->listening(), 10'000);
        // Must return although there is no server to reach; a listener that waited for a
        // connection before stopping would hang the test here.
        m_listener.reset();
        QVERIFY(controlThrowawayServer(u"start"_s));
        // Areas are reported on reconnecting, and the listener was gone before the server came
        // back, so nothing was added.
        QCOMPARE(m_heard.names(), QStringList());
    }
};

// The .moc include that follows is needed because a class with Q_OBJECT is defined in a .cpp file.
TOLVANE_TEST_CLASS(ChangeListenerTest)

#include "change_listener_test.moc"
