/*
 * Checks the rules migrateSchema keeps for a file as a whole: status names become fixed codes, one
 * failing row undoes everything, a file at or past the current version is left alone, and a step
 * copes with a file that already has what it would add. Several tests compare databaseDump before
 * and after; its first line carries user_version, so a changed version shows up as well as changed
 * content. A table-driven test takes its rows from the slot of the same name ending in _data,
 * which QTest runs first.
 */
#include "legacy_database.h"
#include "platform/errors.h"
#include "storage/schema_migration.h"
#include "support/scoped_user_folders.h"
#include "support/test_registry.h"

#include <QTest>

#include <algorithm>

#include <sqlcipher/sqlite3.h>

using namespace Qt::StringLiterals;
using namespace tolvane;
using tolvane::test::databaseDump;
using tolvane::test::LegacyDatabase;
using tolvane::test::LegacyShape;
using tolvane::test::rowImages;
using tolvane::test::ScopedUserFolders;

namespace {

// Ends in a semicolon so that the failure cases can append an UPDATE to it. The x timestamps do no
// harm, because the customer and job times are not parsed on the way up from version 3.
constexpr char version3Rows[] = R"sql(
INSERT INTO customer (customer_id, first_name, last_name, created_at, updated_at) VALUES ('c1', 'Ann', 'Lee', 'x', 'x');
INSERT INTO job (job_id, customer_id, job_number, current_status, service_address_1, service_city, service_state,
    service_postal_code, created_at, updated_at)
    VALUES ('j1', 'c1', 'J-1', 'Scheduled', '1 Main St', 'Springfield', 'IL', '62701', 'x', 'x');
)sql";

// The event's created_at is a real instant, unlike the x values, because the migration from
// version 10 works out order_time_ms from it. The failure case overwrites just that column.
constexpr char version10Rows[] = R"sql(
INSERT INTO customer (customer_id, first_name, last_name, created_at, updated_at) VALUES ('c1', 'Ann', 'Lee', 'x', 'x');
INSERT INTO job (job_id, customer_id, job_number, service_address_1, service_city, service_state,
    service_postal_code, created_at, updated_at)
    VALUES ('j1', 'c1', 'J-1', '1 Main St', 'Springfield', 'IL', '62701', 'x', 'x');
INSERT INTO job_event (event_id, job_id, status, occurred_at, created_at, updated_at)
    VALUES ('e1', 'j1', 'Scheduled', '2025-03-03T08:00:00.000Z', '2025-03-03T08:00:00.000Z', 'x');
)sql";

// A job with one history row as version 11 and later keep them.
constexpr char version11Rows[] = R"sql(
INSERT INTO customer (customer_id, first_name, last_name, created_at, updated_at) VALUES ('c1', 'Ann', 'Lee', 'x', 'x');
INSERT INTO job (job_id, customer_id, job_number, service_address_1, service_city, service_state,
    service_postal_code, created_at, updated_at)
    VALUES ('j1', 'c1', 'J-1', '1 Main St', 'Springfield', 'IL', '62701', 'x', 'x');
INSERT INTO job_event (event_id, job_id, status, occurred_at, created_at, updated_at, order_time_ms,
    created_by_user_id, updated_by_user_id) VALUES ('e1', 'j1', 'Scheduled', 'x', 'x', 'x', 1, 'u1', 'u1');
)sql";

} // namespace

class MigrationFrameTest : public QObject {
    Q_OBJECT

private slots:
    void statusNamesBecomeCodes_data() {
        QTest::addColumn<QString>("statusName");
        QTest::addColumn<qint64>("code");
        // The casts are needed because QTest checks each value's type against its column: a plain
        // 1 is an int and does not fit a qint64 column. The codes are written as numbers, so
        // renumbering a status makes this test fail.
        QTest::newRow("Deferred") << u"Deferred"_s << qint64(1);
        QTest::newRow("Scheduled") << u"Scheduled"_s << qint64(2);
        QTest::newRow("In process") << u"In process"_s << qint64(3);
        QTest::newRow("Completed") << u"Completed"_s << qint64(4);
        QTest::newRow("Canceled") << u"Canceled"_s << qint64(5);
    }

    void statusNamesBecomeCodes() {
        QFETCH(QString, statusName);
        QFETCH(qint64, code);
        LegacyDatabase legacy(3);
        legacy.run(version3Rows);
        // Has to run before the migration, while current_status still holds names.
        legacy.connection().execute("UPDATE job SET current_status = ?;", {statusName});
        migrateSchema(legacy.connection());
        // A missing row fails as well, since queryOne then holds no value that could equal the
        // code.
        QCOMPARE(legacy.connection().queryOne(
                     "SELECT current_status FROM job;", {},
                     [](const SqlRow& row) { return row.integer("current_status"); }),
                 code);
    }

    // One bad row anywhere fails the whole migration and leaves the file
    // exactly as it was, version included.
    void failureLeavesTheFileUnchanged_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("expected");
        // Names match by exact case: scheduled is not taken for Scheduled. Neither this name nor
        // the unknown one below is given a substitute code; both end in a constraint failure.
        QTest::newRow("status name in other case")
            << 3
            << QString::fromUtf8(version3Rows) + u"UPDATE job SET current_status = 'scheduled';"_s
            << u"CHECK constraint failed"_s;
        QTest::newRow("unknown status name")
            << 3 << QString::fromUtf8(version3Rows) + u"UPDATE job SET current_status = 'Closed';"_s
            << u"CHECK constraint failed"_s;
        // This one fails while a timestamp is being read, not on a constraint. The expected text
        // is the bad value itself, so the message has to quote it.
        QTest::newRow("history creation instant unreadable")
            << 10
            << QString::fromUtf8(version10Rows) +
                   u"UPDATE job_event SET created_at = 'yesterday';"_s
            << u"yesterday"_s;
    }

    void failureLeavesTheFileUnchanged() {
        QFETCH(int, version);
        QFETCH(QString, rows);
        QFETCH(QString, expected);
        LegacyDatabase legacy(version);
        // The version's own tables must accept the bad value; an exception here is outside the try
        // block and would end the test before the migration starts.
        legacy.run(rows.toStdString());
        SqliteConnection& connection = legacy.connection();
        // Taken after the rows are in and before the migration, so it is the exact state the
        // rollback has to restore.
        const QStringList before = databaseDump(connection);
        try {
            migrateSchema(connection);
            // Ends the test function when nothing is thrown, so a migration that accepted the bad
            // row is reported as that and not as a difference in the dump.
            QFAIL("the migration succeeded");
        } catch (const TolvaneError& error) {
            QVERIFY2(error.displayText().contains(expected), qPrintable(error.displayText()));
        }
        // migrateSchema has to close its transaction itself on failure. With one still open, the
        // checks below would read its uncommitted state instead of what the file holds.
        QVERIFY(!connection.inTransaction());
        QCOMPARE(connection.userVersion(), version);
        QCOMPARE(databaseDump(connection), before);
    }

    // A file at the current version or a later one is not touched: with
    // another connection holding the write lock, "BEGIN IMMEDIATE;" would
    // fail at once, as it does for the older file of the control row.
    void currentOrLaterVersionRunsNothing_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("migrates");
        QTest::newRow("current") << currentSchemaVersion << false;
        QTest::newRow("later") << currentSchemaVersion + 1 << false;
        // SQLite reports version 0 for a file whose user_version was never set, so this row has
        // steps to run and must meet the lock. Without it, the other rows would pass even if the
        // lock stopped nobody.
        QTest::newRow("control: new file") << 0 << true;
    }

    void currentOrLaterVersionRunsNothing() {
        QFETCH(int, version);
        QFETCH(bool, migrates);
        ScopedUserFolders folders;
        // Two connections have to compete for one lock, so both open the same file by its path.
        const QString path = folders.path(u"later.db"_s);
        SqliteConnection connection(path);
        connection.executeOnce(
            "CREATE TABLE unrelated (value TEXT); INSERT INTO unrelated VALUES ('kept');");
        connection.executeOnce("PRAGMA user_version = " + std::to_string(version) + ";");
        const QStringList before = databaseDump(connection);

        SqliteConnection writer(path);
        // Takes SQLite's write lock without writing anything. Reading stays possible, so
        // migrateSchema can still look up user_version, but it cannot start a write transaction.
        writer.execute("BEGIN IMMEDIATE;");
        if (migrates) {
            try {
                migrateSchema(connection);
                QFAIL("the migration ran under another writer's lock");
            } catch (const DatabaseError& error) {
                // The low byte of an SQLite extended result code is the primary code: 261 is
                // 0x105, for example, and gives 5, which is SQLITE_BUSY. The mask lets any kind of
                // busy error pass.
                QCOMPARE(error.code() & 0xff, SQLITE_BUSY);
            }
        } else {
            // There is no try block here, so an attempt to take the lock would throw and fail the
            // row.
            migrateSchema(connection);
        }
        writer.execute("ROLLBACK;");
        QCOMPARE(databaseDump(connection), before);
    }

    // Files that already took part of the last two steps get nothing added
    // and nothing changed.
    void version12WithBillingDocumentsGainsNothing() {
        // The shape gives the version 12 file the disposition column and the billing document
        // tables in advance, so the steps that add them find them present.
        LegacyDatabase legacy(
            12, LegacyShape{.appointmentHasDisposition = true, .hasBillingDocuments = true});
        legacy.run(version11Rows);
        // Rows in the billing tables show that data survives, not just the table definitions. The
        // amounts agree: one entry of 1500 cents, copied to one line, gives subtotal 1500, tax 0
        // and total 1500.
        legacy.run(R"sql(
INSERT INTO billing_entry (entry_id, job_id, entry_date, account, category, amount_cents, created_at, updated_at,
    taxable) VALUES ('b1', 'j1', '2025-03-03', 'customer', 'Parts', 1500, 'x', 'x', 1);
INSERT INTO invoice (invoice_id, job_id, account, payer_key, state, subtotal_cents, tax_cents, total_cents,
    recipient_name, created_by_user_id, created_at, updated_at)
    VALUES ('d1', 'j1', 'customer', 'customer:c1', 'draft', 1500, 0, 1500, 'Ann Lee', 'u1', 'x', 'x');
INSERT INTO invoice_line (line_id, invoice_id, source_entry_id, position, category, amount_cents, taxable, tax_cents)
    VALUES ('l1', 'd1', 'b1', 1, 'Parts', 1500, 1, 0);
)sql");
        SqliteConnection& connection = legacy.connection();
        QStringList expected = databaseDump(connection);
        // The new version number is the one change expected in the old content, so it is put in
        // before the comparison.
        expected.first() = u"user_version %1"_s.arg(currentSchemaVersion);
        migrateSchema(connection);
        // The job search index, the stored sums and the snapshot's indexes
        // come after step 13 and are added to every file.
        QStringList migrated = databaseDump(connection);
        // A later step that adds an object to every file needs its name in this list; otherwise
        // the object's line stays in the migrated dump and the comparison fails.
        const QStringList addedLater{u"job_search"_s,
                                     u"job_original_job_number"_s,
                                     u"invoice_open_balance"_s,
                                     u"job_ledger_total"_s,
                                     u"payment_allocation_payment"_s,
                                     u"job_report_order"_s,
                                     u"job_created"_s,
                                     u"job_number_by_id"_s,
                                     u"customer_name_by_id"_s,
                                     u"invoice_receivable_columns"_s};
        // A line is dropped when it contains one of the names anywhere, so longer names that begin
        // with job_search go too. Keep the names specific: a short, common one would also hide
        // real differences.
        migrated.removeIf([&](const QString& line) {
            return std::any_of(addedLater.begin(), addedLater.end(),
                               [&](const QString& name) { return line.contains(name); });
        });
        QCOMPARE(migrated, expected);
    }

    void version11AppointmentGainsMissingDisposition() {
        // The opposite case to the test above: the column is absent, so the migration has to add
        // it to a table that already holds a row.
        LegacyDatabase legacy(11, LegacyShape{.appointmentHasDisposition = false});
        legacy.run(version11Rows);
        legacy.run(R"sql(
INSERT INTO appointment (appointment_id, job_id, scheduled_date, period, created_at, updated_at)
    VALUES ('ap1', 'j1', '2025-03-05', 'morning', 'x', 'x');
)sql");
        SqliteConnection& connection = legacy.connection();
        migrateSchema(connection);
        // SELECT * lists columns in table order, so disposition in last place means it was added
        // behind the existing ones. The old row receives the value scheduled and keeps its other
        // values.
        QCOMPARE(
            rowImages(connection, "SELECT * FROM appointment;"),
            QStringList{
                uR"({"appointment_id":"ap1","job_id":"j1","scheduled_date":"2025-03-05","period":"morning","capacity_override":0,"active":1,"created_at":"x","updated_at":"x","disposition":"scheduled"})"_s});
    }
};

TOLVANE_TEST_CLASS(MigrationFrameTest)
#include "migration_frame_test.moc"
