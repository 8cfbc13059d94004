/*
 * Checks how migrateSchema builds a job's history and its audit trail from older files. A version
 * 7 appointment has to yield a history row, and version 10 history rows have to gain order times
 * and user ids; in both cases an audit row records the result. Each test inserts old rows,
 * migrates once, and then compares job_event with job_event_audit, whose after_json must hold the
 * finished history row. Expected times are milliseconds since 1970 in UTC, worked out from the
 * inserted text.
 */
#include "legacy_database.h"
#include "storage/schema_migration.h"
#include "support/test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tolvane;
using tolvane::test::LegacyDatabase;
using tolvane::test::rowImages;

namespace {

// Two jobs are needed because order times are assigned per job: the second shows that the
// numbering of the first does not carry over.
constexpr char customerAndJob[] = R"sql(
INSERT INTO customer (customer_id, first_name, last_name, created_at, updated_at)
    VALUES ('c1', 'Ann', 'Lee', 'x', 'x');
INSERT INTO job (job_id, customer_id, job_number, service_address_1, service_city, service_state,
    service_postal_code, created_at, updated_at)
    VALUES ('j1', 'c1', 'J-1', '1 Main St', 'Springfield', 'IL', '62701', 'x', 'x'),
           ('j2', 'c1', 'J-2', '1 Main St', 'Springfield', 'IL', '62701', 'x', 'x');
)sql";

// The audit columns other than the row image, which the tests check on its own.
constexpr char auditColumns[] =
    "SELECT audit_id, event_id, job_id, action, actor_user_id, action_time_ms, "
    "before_json, origin_node_id FROM job_event_audit ORDER BY audit_id;";

// Returns the stored after_json texts as they are. The order by audit_id is the same as in
// auditColumns, so position n in both results means the same audit row.
QStringList afterImages(SqliteConnection& connection) {
    const auto images =
        connection.queryAll("SELECT after_json FROM job_event_audit ORDER BY audit_id;", {},
                            [](const SqlRow& row) { return row.text("after_json"); });
    return QStringList(images.begin(), images.end());
}

} // namespace

class MigrationHistoryTest : public QObject {
    Q_OBJECT

private slots:
    void version7AppointmentBecomesAuditedHistory() {
        LegacyDatabase legacy(7);
        // created_at has a fraction of 250 ms and differs from updated_at, so the expected rows
        // show which of the two each new column is taken from.
        legacy.run(R"sql(
INSERT INTO customer (customer_id, first_name, last_name, created_at, updated_at) VALUES ('c1', 'Ann', 'Lee', 'x', 'x');
INSERT INTO job (job_id, customer_id, job_number, current_status, service_address_1, service_city, service_state,
    service_postal_code, created_at, updated_at)
    VALUES ('j1', 'c1', 'J-1', 'Scheduled', '1 Main St', 'Springfield', 'IL', '62701', 'x', 'x');
INSERT INTO appointment (appointment_id, job_id, scheduled_date, period, created_at, updated_at)
    VALUES ('ap1', 'j1', '2025-03-05', 'afternoon', '2025-03-01T15:30:00.250Z', '2025-03-02T10:00:00.000Z');
)sql");
        SqliteConnection& connection = legacy.connection();
        migrateSchema(connection);

        // The event id is built from the appointment id, event_date is the scheduled date, and
        // occurred_at is the appointment's creation time. That same instant gives order_time_ms:
        // 15:30:00.250 becomes 1740843000250, with the milliseconds kept.
        const QString historyRow =
            uR"({"event_id":"appointment-created:ap1","job_id":"j1","status":"Scheduled","comment":"","event_date":"2025-03-05","occurred_at":"2025-03-01T15:30:00.250Z","created_at":"2025-03-01T15:30:00.250Z","updated_at":"2025-03-02T10:00:00.000Z","order_time_ms":1740843000250,"created_by_user_id":"legacy-windows","updated_by_user_id":"legacy-windows"})"_s;
        QCOMPARE(rowImages(connection, "SELECT * FROM job_event;"), QStringList{historyRow});
        // The audit id puts another prefix before the event id. before_json is empty because the
        // row had no earlier state, and action_time_ms equals the event's order time.
        QCOMPARE(
            rowImages(connection, auditColumns),
            QStringList{
                uR"({"audit_id":"legacy-import:appointment-created:ap1","event_id":"appointment-created:ap1","job_id":"j1","action":"imported","actor_user_id":"legacy-windows","action_time_ms":1740843000250,"before_json":"","origin_node_id":"legacy-windows"})"_s});
        // The same string is expected from the table and from the audit, so the stored image must
        // match the final row in key order, null handling and number format.
        QCOMPARE(afterImages(connection), QStringList{historyRow});
        QCOMPARE(rowImages(connection, "SELECT appointment_id, disposition FROM appointment;"),
                 QStringList{uR"({"appointment_id":"ap1","disposition":"scheduled"})"_s});
    }

    // Order times follow the walk by job, occurrence, creation and id, and
    // strictly increase within a job even where creation instants tie or go back.
    void version10HistoryGetsIncreasingOrderTimes() {
        LegacyDatabase legacy(10);
        legacy.run(customerAndJob);
        // The rows of j1 are set up so that the orders disagree: by id e-a comes first, by
        // occurrence e-b does, and e-c occurs last but was created earliest. e-x writes its
        // creation time with the offset +00:00 instead of Z.
        legacy.run(R"sql(
INSERT INTO job_event (event_id, job_id, status, comment, event_date, occurred_at, created_at, updated_at)
    VALUES ('e-a', 'j1', 'Completed', '', '2025-03-03', '2025-03-03T09:00:00.000Z', '2025-03-03T09:00:00.120456Z',
            '2025-03-03T09:00:00.120456Z'),
           ('e-b', 'j1', 'Scheduled', '', '2025-03-03', '2025-03-03T08:00:00.000Z', '2025-03-03T09:00:00.120456Z',
            '2025-03-03T09:00:00.120456Z'),
           ('e-c', 'j1', 'Note', 'late entry', NULL, '2025-03-03T10:00:00.000Z', '2025-03-03T08:00:00.000Z',
            '2025-03-03T08:00:00.000Z'),
           ('e-x', 'j2', 'Note', 'call first', NULL, '2025-03-03T07:00:00.000Z',
            '2025-03-03T08:00:00.000+00:00', '2025-03-03T08:00:00.000Z');
)sql");
        SqliteConnection& connection = legacy.connection();
        migrateSchema(connection);

        // e-b occurs first and takes its creation time, cut to milliseconds: 1740992400120. e-a
        // was created at the same instant, so it gets one more, 121. e-c was created an hour
        // earlier, yet must follow, so it gets 122. e-x starts afresh in j2 with its own creation
        // time, 1740988800000.
        QCOMPARE(
            rowImages(connection,
                      "SELECT event_id, order_time_ms, created_by_user_id, updated_by_user_id "
                      "FROM job_event ORDER BY job_id, order_time_ms;"),
            (QStringList{
                uR"({"event_id":"e-b","order_time_ms":1740992400120,"created_by_user_id":"legacy-windows","updated_by_user_id":"legacy-windows"})"_s,
                uR"({"event_id":"e-a","order_time_ms":1740992400121,"created_by_user_id":"legacy-windows","updated_by_user_id":"legacy-windows"})"_s,
                uR"({"event_id":"e-c","order_time_ms":1740992400122,"created_by_user_id":"legacy-windows","updated_by_user_id":"legacy-windows"})"_s,
                uR"({"event_id":"e-x","order_time_ms":1740988800000,"created_by_user_id":"legacy-windows","updated_by_user_id":"legacy-windows"})"_s}));
        // Sorted by audit id here, so e-a with 121 stands before e-b with 120. Each action time
        // must be the adjusted order time, not the raw creation time.
        QCOMPARE(
            rowImages(connection,
                      "SELECT audit_id, action_time_ms FROM job_event_audit ORDER BY audit_id;"),
            (QStringList{uR"({"audit_id":"legacy-import:e-a","action_time_ms":1740992400121})"_s,
                         uR"({"audit_id":"legacy-import:e-b","action_time_ms":1740992400120})"_s,
                         uR"({"audit_id":"legacy-import:e-c","action_time_ms":1740992400122})"_s,
                         uR"({"audit_id":"legacy-import:e-x","action_time_ms":1740988800000})"_s}));
        // e-x has the highest audit id, so its image is last. The creation text keeps its +00:00
        // form although it was parsed for the order time, and a null event_date stays null in the
        // JSON.
        QCOMPARE(
            afterImages(connection).last(),
            uR"({"event_id":"e-x","job_id":"j2","status":"Note","comment":"call first","event_date":null,"occurred_at":"2025-03-03T07:00:00.000Z","created_at":"2025-03-03T08:00:00.000+00:00","updated_at":"2025-03-03T08:00:00.000Z","order_time_ms":1740988800000,"created_by_user_id":"legacy-windows","updated_by_user_id":"legacy-windows"})"_s);
    }
};

TOLVANE_TEST_CLASS(MigrationHistoryTest)
#include "migration_history_test.moc"
