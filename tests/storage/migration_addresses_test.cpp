/*
 * Checks how migrateSchema turns the address text and status names of old job rows into linked
 * address rows and status codes. Each test builds a LegacyDatabase at an old schema version,
 * inserts rows in that version's columns, migrates over the same connection and compares rows as
 * JSON text from rowImages. The SQL has to run before migrateSchema, since the columns and status
 * names it uses belong to the starting version. Queries that return several rows are ordered,
 * because the expected lists compare by position.
 */
#include "legacy_database.h"
#include "storage/schema_migration.h"
#include "support/test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tolvane;
using tolvane::test::LegacyDatabase;
using tolvane::test::rowImages;

class MigrationAddressesTest : public QObject {
    Q_OBJECT

private slots:
    // Each job's service address text becomes an address of its own, saved
    // for the customer; without a customer billing address the job bills to it.
    void version3JobAddressesBecomeSavedAddresses() {
        LegacyDatabase legacy(3);
        // Both jobs carry the same service address text but different timestamps. That tells one
        // address per job apart from one address shared by equal text, and shows where the new
        // rows take their times from.
        legacy.run(R"sql(
INSERT INTO customer (customer_id, first_name, last_name, created_at, updated_at)
    VALUES ('c1', 'Ann', 'Lee', '2024-01-01T00:00:00.000Z', '2024-01-01T00:00:00.000Z');
INSERT INTO job (job_id, customer_id, job_number, current_status, service_address_1, service_address_2,
    service_address_3, service_city, service_state, service_postal_code, created_at, updated_at)
    VALUES ('j1', 'c1', 'J-1', 'Scheduled', '1 Main St', 'Apt 2', 'Rear', 'Springfield', 'IL', '62701',
            '2024-02-01T10:00:00.000Z', '2024-02-02T11:00:00.000Z'),
           ('j2', 'c1', 'J-2', 'Completed', '1 Main St', 'Apt 2', 'Rear', 'Springfield', 'IL', '62701',
            '2024-03-01T10:00:00.000Z', '2024-03-02T11:00:00.000Z');
)sql");
        SqliteConnection& connection = legacy.connection();
        migrateSchema(connection);

        // The file must reach the current version, not just one step past 3, so the rows expected
        // below also have to hold after the later steps.
        QCOMPARE(connection.userVersion(), currentSchemaVersion);
        // The new id is a fixed prefix followed by the job id, so it is predictable and differs
        // between jobs. Equal text is not merged: j1 and j2 give two rows. The timestamps are
        // those of the job, not the time of the migration.
        QCOMPARE(
            rowImages(connection, "SELECT * FROM address ORDER BY address_id;"),
            (QStringList{
                uR"({"address_id":"migrated-job-address:j1","address_line_1":"1 Main St","address_line_2":"Apt 2","address_line_3":"Rear","city":"Springfield","state":"IL","postal_code":"62701","created_at":"2024-02-01T10:00:00.000Z","updated_at":"2024-02-02T11:00:00.000Z"})"_s,
                uR"({"address_id":"migrated-job-address:j2","address_line_1":"1 Main St","address_line_2":"Apt 2","address_line_3":"Rear","city":"Springfield","state":"IL","postal_code":"62701","created_at":"2024-03-01T10:00:00.000Z","updated_at":"2024-03-02T11:00:00.000Z"})"_s}));
        // Imported links are active but not the default. With two jobs for c1, neither address is
        // preferred over the other, so both have is_default 0.
        QCOMPARE(
            rowImages(connection, "SELECT * FROM customer_service_address ORDER BY address_id;"),
            (QStringList{
                uR"({"customer_id":"c1","address_id":"migrated-job-address:j1","label":"Imported job address","is_default":0,"active":1})"_s,
                uR"({"customer_id":"c1","address_id":"migrated-job-address:j2","label":"Imported job address","is_default":0,"active":1})"_s}));
        // The billing id equals the service address id, and the billing columns repeat that
        // address's text. The status names have become numbers on the way: Scheduled is 2 and
        // Completed is 4.
        QCOMPARE(
            rowImages(connection,
                      "SELECT job_id, service_address_id, billing_address_id, billing_address_1, "
                      "billing_address_2, billing_address_3, billing_city, billing_state, "
                      "billing_postal_code, current_status FROM job ORDER BY job_id;"),
            (QStringList{
                uR"({"job_id":"j1","service_address_id":"migrated-job-address:j1","billing_address_id":"migrated-job-address:j1","billing_address_1":"1 Main St","billing_address_2":"Apt 2","billing_address_3":"Rear","billing_city":"Springfield","billing_state":"IL","billing_postal_code":"62701","current_status":2})"_s,
                uR"({"job_id":"j2","service_address_id":"migrated-job-address:j2","billing_address_id":"migrated-job-address:j2","billing_address_1":"1 Main St","billing_address_2":"Apt 2","billing_address_3":"Rear","billing_city":"Springfield","billing_state":"IL","billing_postal_code":"62701","current_status":4})"_s}));
        // The fallback is written to the jobs only. The customer's own billing_address_id stays
        // null.
        QCOMPARE(rowImages(connection, "SELECT customer_id, billing_address_id FROM customer;"),
                 QStringList{uR"({"customer_id":"c1","billing_address_id":null})"_s});
    }

    // A customer's billing address wins over the job's service address, and
    // becomes a saved address of the customer when it is not one yet.
    void version4CustomerBillingAddresses() {
        LegacyDatabase legacy(4);
        // Three cases in one file: c1 has a billing address with an inactive link and a different
        // service address; c2 has a billing address with no link, and a job without a service
        // address id; c3 has no billing address, only a linked service address.
        legacy.run(R"sql(
INSERT INTO address (address_id, address_line_1, address_line_2, address_line_3, city, state, postal_code,
    created_at, updated_at)
    VALUES ('bill-1', '9 Bank St', 'Suite 4', '', 'Peoria', 'IL', '61602', 'x', 'x'),
           ('bill-2', '7 Elm St', '', 'Box 3', 'Urbana', 'IL', '61801', 'x', 'x'),
           ('home-1', '1 Main St', '', '', 'Springfield', 'IL', '62701', 'x', 'x'),
           ('home-3', '3 Pine St', 'Unit 1', '', 'Decatur', 'IL', '62521', 'x', 'x');
INSERT INTO customer (customer_id, first_name, last_name, created_at, updated_at, billing_address_id)
    VALUES ('c1', 'Ann', 'Lee', 'x', 'x', 'bill-1'), ('c2', 'Bo', 'Ng', 'x', 'x', 'bill-2'),
           ('c3', 'Cy', 'Ore', 'x', 'x', NULL);
INSERT INTO customer_service_address (customer_id, address_id, label, is_default, active)
    VALUES ('c1', 'bill-1', 'Office', 0, 0), ('c1', 'home-1', 'Home', 1, 1), ('c3', 'home-3', '', 1, 1);
INSERT INTO job (job_id, customer_id, job_number, current_status, service_address_1, service_address_2,
    service_city, service_state, service_postal_code, created_at, updated_at, service_address_id)
    VALUES ('j1', 'c1', 'J-1', 'Deferred', '1 Main St', '', 'Springfield', 'IL', '62701', 'x', 'x', 'home-1'),
           ('j2', 'c2', 'J-2', 'In process', '5 Oak St', '', 'Urbana', 'IL', '61801', 'x', 'x', NULL),
           ('j3', 'c3', 'J-3', 'Canceled', '3 Pine St', 'Unit 1', 'Decatur', 'IL', '62521', 'x', 'x', 'home-3');
)sql");
        SqliteConnection& connection = legacy.connection();
        migrateSchema(connection);

        // j1 is billed to bill-1 although its service address is home-1. j2 takes bill-2 even
        // though its service_address_id is null, and nothing of its 5 Oak St text reaches the
        // billing columns. j3 falls back to home-3. Deferred, In process and Canceled become 1, 3
        // and 5.
        QCOMPARE(
            rowImages(connection,
                      "SELECT job_id, billing_address_id, billing_address_1, billing_address_2, "
                      "billing_address_3, billing_city, billing_state, billing_postal_code, "
                      "current_status FROM job ORDER BY job_id;"),
            (QStringList{
                uR"({"job_id":"j1","billing_address_id":"bill-1","billing_address_1":"9 Bank St","billing_address_2":"Suite 4","billing_address_3":"","billing_city":"Peoria","billing_state":"IL","billing_postal_code":"61602","current_status":1})"_s,
                uR"({"job_id":"j2","billing_address_id":"bill-2","billing_address_1":"7 Elm St","billing_address_2":"","billing_address_3":"Box 3","billing_city":"Urbana","billing_state":"IL","billing_postal_code":"61801","current_status":3})"_s,
                uR"({"job_id":"j3","billing_address_id":"home-3","billing_address_1":"3 Pine St","billing_address_2":"Unit 1","billing_address_3":"","billing_city":"Decatur","billing_state":"IL","billing_postal_code":"62521","current_status":5})"_s}));
        // An existing link is reused: bill-1 keeps its label Office and is_default 0, and only
        // active goes from 0 to 1. The link c2 lacked is added with the label Billing, not as
        // default. home-1 stays the default of c1, and the row of c3 is as inserted, empty label
        // included.
        QCOMPARE(
            rowImages(connection,
                      "SELECT * FROM customer_service_address ORDER BY customer_id, address_id;"),
            (QStringList{
                uR"({"customer_id":"c1","address_id":"bill-1","label":"Office","is_default":0,"active":1})"_s,
                uR"({"customer_id":"c1","address_id":"home-1","label":"Home","is_default":1,"active":1})"_s,
                uR"({"customer_id":"c2","address_id":"bill-2","label":"Billing","is_default":0,"active":1})"_s,
                uR"({"customer_id":"c3","address_id":"home-3","label":"","is_default":1,"active":1})"_s}));
    }
};

// The .moc include has to follow the class: a Q_OBJECT class defined in a .cpp file gets its
// meta-object code from there, and QTest finds the private slots through it.
TOLVANE_TEST_CLASS(MigrationAddressesTest)
#include "migration_addresses_test.moc"
