/*
 * Checks the schema of a freshly created database against lists written out by hand. A slot builds
 * its own TestDatabase, reads SQLite's catalogue or table rows through the connection, and
 * compares the result with the expected list, so the slots share no state and can run in any
 * order. One slot covers the version and the names of tables, indexes and triggers, another the
 * rows a new database starts with, and a data-driven pair covers column names, types and
 * nullability for each listed table. Two helpers turn catalogue queries into string lists, so that
 * a schema check becomes a plain list comparison. A deliberate schema change therefore needs the
 * matching list here edited too.
 */
#include "storage/migration_steps.h"
#include "storage/schema_migration.h"
#include "support/database_dump.h"
#include "support/test_database.h"
#include "support/test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tolvane;
using tolvane::test::TestDatabase;

namespace {

// Takes the object kind as sqlite_master spells it ("table", "index" or "trigger") and binds it as
// a parameter. Names starting with sqlite_ are left out because SQLite creates those itself, such
// as the sqlite_autoindex_ entries behind PRIMARY KEY and UNIQUE constraints. The ORDER BY makes
// the result independent of creation order, so callers must write their expected names in the same
// sort order.
QStringList schemaObjectNames(SqliteConnection& connection, const char* type) {
    // The default text order compares bytes, and an underscore sorts before the lowercase letters.
    // That is why account_payment comes before accounting_audit: the names first differ at "_"
    // against "i". A name that is a prefix of another comes first, as customer_name does before
    // customer_name_by_id.
    const auto names = connection.queryAll(
        "SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%' ORDER BY name;",
        {QString::fromLatin1(type)}, [](const SqlRow& row) { return row.text("name"); });
    // QCOMPARE needs the same type on both sides, so the query result is copied into a
    // QStringList.
    return QStringList(names.begin(), names.end());
}

// "name TYPE" of every column in table order, with " NOT NULL" where declared.
QStringList columnShapes(SqliteConnection& connection, const QString& table) {
    QStringList shapes;
    connection.forEachRow("SELECT name, type, \"notnull\" FROM pragma_table_info(?);", {table},
                          [&](const SqlRow& row) {
                              // Name and declared type are joined by one space. The row (enabled,
                              // INTEGER, 1) becomes "enabled INTEGER NOT NULL", while
                              // (server_verified_at, TEXT, 0) stays "server_verified_at TEXT".
                              QString shape = row.text("name") + u' ' + row.text("type");
                              // Defaults, primary keys, foreign keys and CHECK constraints are not
                              // part of the shape, so changing one of those leaves these strings
                              // as they were.
                              if (row.integer("notnull") == 1)
                                  shape += u" NOT NULL"_s;
                              shapes << shape;
                          });
    return shapes;
}

} // namespace

// Qt Test finds the slots through the meta-object, so a new test has to be declared under private
// slots to be run. A slot whose name ends in _data is not a test itself but supplies the rows for
// the slot of the same name without the suffix.
class SchemaNewDatabaseTest : public QObject {
    Q_OBJECT

private slots:
    // Compares complete lists, so an unexpected extra object fails just as a missing one does.
    // QCOMPARE leaves the slot at the first mismatch: if the tables differ, the index and trigger
    // lists are not looked at in that run.
    void reachesCurrentVersionWithEveryTable() {
        TestDatabase database;
        SqliteConnection& connection = database.connection();
        // Checked first because a database at another version would probably differ in the lists
        // below as well, and the version is the clearer message.
        QCOMPARE(connection.userVersion(), currentSchemaVersion);
        // The extra parentheses around the list are required: the preprocessor does not treat
        // braces as grouping, so the commas inside would otherwise split it into many macro
        // arguments. The job_search_text entry is followed by five tables with the suffixes that
        // SQLite's FTS5 gives its shadow tables; they appear in sqlite_master as ordinary tables
        // and must be listed along with it.
        QCOMPARE(schemaObjectNames(connection, "table"), (QStringList{u"account_payment"_s,
                                                                      u"accounting_audit"_s,
                                                                      u"address"_s,
                                                                      u"application_metadata"_s,
                                                                      u"appointment"_s,
                                                                      u"billing_entry"_s,
                                                                      u"customer"_s,
                                                                      u"customer_service_address"_s,
                                                                      u"invoice"_s,
                                                                      u"invoice_line"_s,
                                                                      u"invoice_open_balance"_s,
                                                                      u"job"_s,
                                                                      u"job_event"_s,
                                                                      u"job_event_audit"_s,
                                                                      u"job_ledger_total"_s,
                                                                      u"job_search_key"_s,
                                                                      u"job_search_text"_s,
                                                                      u"job_search_text_config"_s,
                                                                      u"job_search_text_content"_s,
                                                                      u"job_search_text_data"_s,
                                                                      u"job_search_text_docsize"_s,
                                                                      u"job_search_text_idx"_s,
                                                                      u"local_role"_s,
                                                                      u"local_user"_s,
                                                                      u"payment_allocation"_s}));
        // Holds explicitly named indexes, since automatic ones are filtered out by the helper. The
        // comparison sees names alone: changing the columns, uniqueness or WHERE clause of an
        // index under the same name does not alter this result.
        QCOMPARE(schemaObjectNames(connection, "index"),
                 (QStringList{u"account_payment_payer_date"_s,
                              u"accounting_audit_record_time"_s,
                              u"appointment_date_period"_s,
                              u"appointment_job"_s,
                              u"billing_entry_job_date"_s,
                              u"customer_name"_s,
                              u"customer_name_by_id"_s,
                              u"customer_one_default_service_address"_s,
                              u"invoice_job_state"_s,
                              u"invoice_line_source"_s,
                              u"invoice_open_balance_payer"_s,
                              u"invoice_open_balance_receivable"_s,
                              u"invoice_payer_state"_s,
                              u"invoice_receivable_columns"_s,
                              u"job_billing_address"_s,
                              u"job_contract_id"_s,
                              u"job_created"_s,
                              u"job_customer"_s,
                              u"job_event_audit_event_time"_s,
                              u"job_event_job_order"_s,
                              u"job_ledger_total_figures"_s,
                              u"job_number_by_id"_s,
                              u"job_original_job_number"_s,
                              u"job_report_order"_s,
                              u"job_service_address"_s,
                              u"job_status"_s,
                              u"local_user_login_name"_s,
                              u"payment_allocation_invoice"_s,
                              u"payment_allocation_payment"_s}));
        // As with the indexes, a trigger is matched by name and its body is not compared. Renaming
        // one means moving its entry to the new sorted position, not just editing the text in
        // place.
        QCOMPARE(schemaObjectNames(connection, "trigger"),
                 (QStringList{u"accounting_audit_append_only_delete"_s,
                              u"accounting_audit_append_only_update"_s,
                              u"invoice_open_balance_after_allocation_delete"_s,
                              u"invoice_open_balance_after_allocation_insert"_s,
                              u"invoice_open_balance_after_allocation_update"_s,
                              u"invoice_open_balance_after_insert"_s,
                              u"invoice_open_balance_after_issue"_s,
                              u"invoice_open_balance_after_payment_state"_s,
                              u"issued_invoice_immutable_delete"_s,
                              u"issued_invoice_immutable_update"_s,
                              u"issued_invoice_line_immutable_delete"_s,
                              u"issued_invoice_line_immutable_insert"_s,
                              u"issued_invoice_line_immutable_update"_s,
                              u"job_event_audit_append_only_delete"_s,
                              u"job_event_audit_append_only_update"_s,
                              u"job_event_require_ordering_on_insert"_s,
                              u"job_event_require_ordering_on_update"_s,
                              u"job_ledger_total_after_entry_delete"_s,
                              u"job_ledger_total_after_entry_insert"_s,
                              u"job_ledger_total_after_entry_update"_s,
                              u"job_search_after_customer_delete"_s,
                              u"job_search_after_customer_insert"_s,
                              u"job_search_after_customer_update"_s,
                              u"job_search_after_job_delete"_s,
                              u"job_search_after_job_insert"_s,
                              u"job_search_after_job_update"_s}));
    }

    // Checks the starting contents in two steps: local_role must hold exactly the expected names
    // in order, and the other tables that tableRowQueries returns must be empty. A migration step
    // that starts seeding a further table would fail here with that table's name.
    void holdsOnlyTheRoleRows() {
        TestDatabase database;
        SqliteConnection& connection = database.connection();
        QStringList expectedRoles;
        // The names are stored as string views, so each is converted to an owning QString before
        // the list comparison.
        for (const QStringView role : migration::localRoleNames)
            expectedRoles << role.toString();
        // Ordering by rowid gives the roles in insertion order when rowids are assigned
        // automatically, so the comparison covers their sequence as well as their spelling.
        // Sorting by name would hide a reordering.
        const auto roles =
            connection.queryAll("SELECT role_name FROM local_role ORDER BY rowid;", {},
                                [](const SqlRow& row) { return row.text("role_name"); });
        QCOMPARE(QStringList(roles.begin(), roles.end()), expectedRoles);
        // The expected list is built from localRoleNames, so the comparison above would still pass
        // if that constant and the table changed together. These literals pin both ends
        // independently. They also rely on the list not being empty, as first() and last() require
        // at least one element.
        QCOMPARE(expectedRoles.first(), u"customer"_s);
        QCOMPARE(expectedRoles.last(), u"developer"_s);
        // The full-text index's own tables hold the engine's bookkeeping, not rows.
        for (const auto& [table, rowsQuery] : test::tableRowQueries(connection)) {
            // Already compared in full above, and it does hold rows, so the zero check below would
            // fail for it.
            if (table == u"local_role"_s)
                continue;
            // Declared inside the loop so that each table starts counting from zero.
            std::size_t rows = 0;
            // The callback ignores the row's contents and just counts, so the same code serves
            // tables with any set of columns.
            connection.forEachRow(rowsQuery, {}, [&](const SqlRow&) { ++rows; });
            // The table name is passed as the message because the failed condition alone would not
            // say which table had rows. The first table with rows ends the slot, so later ones go
            // unreported until it is resolved.
            QVERIFY2(rows == 0, qPrintable(table));
        }
    }

    // Qt Test calls this before columnsInOrder and then runs that slot once for each row added
    // here. Tables without a row, such as invoice_open_balance, job_ledger_total and the
    // job_search tables, are matched by name in reachesCurrentVersionWithEveryTable but not by
    // column.
    void columnsInOrder_data() {
        // The names and types given here must agree with the QFETCH lines in columnsInOrder, and
        // each row must stream its values in this order: the table first, then the shapes.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        // The row label repeats the table name, so a failure report identifies the table and a
        // single row can be selected on the command line.
        QTest::newRow("application_metadata")
            << u"application_metadata"_s
            << QStringList{u"metadata_key TEXT NOT NULL"_s, u"metadata_value TEXT NOT NULL"_s};
        QTest::newRow("local_role") << u"local_role"_s << QStringList{u"role_name TEXT NOT NULL"_s};
        // SQLite has no boolean type, so enabled and extension_granted are expected as INTEGER.
        // The last two columns carry no NOT NULL, which lets a user be stored before either time
        // is known.
        QTest::newRow("local_user") << u"local_user"_s
                                    << QStringList{u"user_id TEXT NOT NULL"_s,
                                                   u"login_name TEXT NOT NULL"_s,
                                                   u"display_name TEXT NOT NULL"_s,
                                                   u"role TEXT NOT NULL"_s,
                                                   u"account_mode TEXT NOT NULL"_s,
                                                   u"enabled INTEGER NOT NULL"_s,
                                                   u"password_salt TEXT NOT NULL"_s,
                                                   u"password_hash TEXT NOT NULL"_s,
                                                   u"extension_granted INTEGER NOT NULL"_s,
                                                   u"permissions_json TEXT NOT NULL"_s,
                                                   u"server_verified_at TEXT"_s,
                                                   u"last_trusted_at TEXT"_s};
        // Order follows the table, not the meaning: billing_address_id comes after the timestamps.
        // ALTER TABLE ADD COLUMN appends at the end, so a column added that way belongs last in
        // its list even when related columns stand earlier.
        QTest::newRow("customer")
            << u"customer"_s
            << QStringList{u"customer_id TEXT NOT NULL"_s,     u"first_name TEXT NOT NULL"_s,
                           u"last_name TEXT NOT NULL"_s,       u"primary_phone TEXT NOT NULL"_s,
                           u"secondary_phone TEXT NOT NULL"_s, u"email TEXT NOT NULL"_s,
                           u"created_at TEXT NOT NULL"_s,      u"updated_at TEXT NOT NULL"_s,
                           u"billing_address_id TEXT"_s};
        // The second and third address lines are NOT NULL too, so an address without them cannot
        // be written with NULL in those columns.
        QTest::newRow("address") << u"address"_s << QStringList{u"address_id TEXT NOT NULL"_s,
                                                                u"address_line_1 TEXT NOT NULL"_s,
                                                                u"address_line_2 TEXT NOT NULL"_s,
                                                                u"address_line_3 TEXT NOT NULL"_s,
                                                                u"city TEXT NOT NULL"_s,
                                                                u"state TEXT NOT NULL"_s,
                                                                u"postal_code TEXT NOT NULL"_s,
                                                                u"created_at TEXT NOT NULL"_s,
                                                                u"updated_at TEXT NOT NULL"_s};
        // There is no id column for the link itself; a row is described by its customer_id and
        // address_id together with the label and flags.
        QTest::newRow("customer_service_address")
            << u"customer_service_address"_s
            << QStringList{u"customer_id TEXT NOT NULL"_s, u"address_id TEXT NOT NULL"_s,
                           u"label TEXT NOT NULL"_s, u"is_default INTEGER NOT NULL"_s,
                           u"active INTEGER NOT NULL"_s};
        // Service and billing addresses appear twice: as required text columns and as an optional
        // address id. A job can therefore carry its address text without pointing at an address
        // row. The contract limit and deductible are nullable, which keeps "no amount given"
        // distinct from an amount of 0. Note that current_status is INTEGER here while job_event
        // stores status as TEXT.
        QTest::newRow("job") << u"job"_s
                             << QStringList{u"job_id TEXT NOT NULL"_s,
                                            u"customer_id TEXT NOT NULL"_s,
                                            u"job_number TEXT NOT NULL"_s,
                                            u"original_job_number TEXT NOT NULL"_s,
                                            u"entry_source TEXT NOT NULL"_s,
                                            u"service_address_1 TEXT NOT NULL"_s,
                                            u"service_address_2 TEXT NOT NULL"_s,
                                            u"service_address_3 TEXT NOT NULL"_s,
                                            u"service_city TEXT NOT NULL"_s,
                                            u"service_state TEXT NOT NULL"_s,
                                            u"service_postal_code TEXT NOT NULL"_s,
                                            u"contract_source TEXT NOT NULL"_s,
                                            u"contract_id TEXT NOT NULL"_s,
                                            u"contract_authorization TEXT NOT NULL"_s,
                                            u"contract_limit_cents INTEGER"_s,
                                            u"contract_deductible_cents INTEGER"_s,
                                            u"contract_deductible_type TEXT NOT NULL"_s,
                                            u"contract_charge_type TEXT NOT NULL"_s,
                                            u"contract_notes TEXT NOT NULL"_s,
                                            u"appliance_type TEXT NOT NULL"_s,
                                            u"appliance_brand TEXT NOT NULL"_s,
                                            u"appliance_model TEXT NOT NULL"_s,
                                            u"appliance_serial_number TEXT NOT NULL"_s,
                                            u"reported_problem TEXT NOT NULL"_s,
                                            u"notes TEXT NOT NULL"_s,
                                            u"created_at TEXT NOT NULL"_s,
                                            u"updated_at TEXT NOT NULL"_s,
                                            u"service_address_id TEXT"_s,
                                            u"billing_address_id TEXT"_s,
                                            u"billing_address_1 TEXT NOT NULL"_s,
                                            u"billing_address_2 TEXT NOT NULL"_s,
                                            u"billing_address_3 TEXT NOT NULL"_s,
                                            u"billing_city TEXT NOT NULL"_s,
                                            u"billing_state TEXT NOT NULL"_s,
                                            u"billing_postal_code TEXT NOT NULL"_s,
                                            u"current_status INTEGER NOT NULL"_s};
        QTest::newRow("appointment")
            << u"appointment"_s
            << QStringList{u"appointment_id TEXT NOT NULL"_s,       u"job_id TEXT NOT NULL"_s,
                           u"scheduled_date TEXT NOT NULL"_s,       u"period TEXT NOT NULL"_s,
                           u"capacity_override INTEGER NOT NULL"_s, u"active INTEGER NOT NULL"_s,
                           u"created_at TEXT NOT NULL"_s,           u"updated_at TEXT NOT NULL"_s,
                           u"disposition TEXT NOT NULL"_s};
        QTest::newRow("job_event")
            << u"job_event"_s
            << QStringList{u"event_id TEXT NOT NULL"_s,   u"job_id TEXT NOT NULL"_s,
                           u"status TEXT NOT NULL"_s,     u"comment TEXT NOT NULL"_s,
                           u"event_date TEXT"_s,          u"occurred_at TEXT NOT NULL"_s,
                           u"created_at TEXT NOT NULL"_s, u"updated_at TEXT NOT NULL"_s,
                           u"order_time_ms INTEGER"_s,    u"created_by_user_id TEXT"_s,
                           u"updated_by_user_id TEXT"_s};
        // Both JSON columns are NOT NULL, so an entry with nothing on one side still has to store
        // some text there. The action time is an INTEGER, unlike the TEXT timestamps in job_event.
        QTest::newRow("job_event_audit")
            << u"job_event_audit"_s
            << QStringList{u"audit_id TEXT NOT NULL"_s,      u"event_id TEXT NOT NULL"_s,
                           u"job_id TEXT NOT NULL"_s,        u"action TEXT NOT NULL"_s,
                           u"actor_user_id TEXT NOT NULL"_s, u"action_time_ms INTEGER NOT NULL"_s,
                           u"before_json TEXT NOT NULL"_s,   u"after_json TEXT NOT NULL"_s,
                           u"origin_node_id TEXT NOT NULL"_s};
        // Money is kept in whole cents as INTEGER, which avoids rounding in storage: 12.50 is held
        // as 1250. Both the amount and the cost must be present, so a zero has to be written as 0
        // and not left NULL.
        QTest::newRow("billing_entry")
            << u"billing_entry"_s
            << QStringList{u"entry_id TEXT NOT NULL"_s,        u"job_id TEXT NOT NULL"_s,
                           u"entry_date TEXT NOT NULL"_s,      u"account TEXT NOT NULL"_s,
                           u"category TEXT NOT NULL"_s,        u"description TEXT NOT NULL"_s,
                           u"amount_cents INTEGER NOT NULL"_s, u"cost_cents INTEGER NOT NULL"_s,
                           u"reference TEXT NOT NULL"_s,       u"created_at TEXT NOT NULL"_s,
                           u"updated_at TEXT NOT NULL"_s,      u"taxable INTEGER NOT NULL"_s};
        // The number, issue date, issuer and issued_at are nullable, so an invoice row can exist
        // before it has them, whereas the totals and recipient fields must be filled from the
        // start. The tax rate is also an integer: a basis point is a hundredth of a percent, so
        // 8.25 percent is 825.
        QTest::newRow("invoice") << u"invoice"_s
                                 << QStringList{u"invoice_id TEXT NOT NULL"_s,
                                                u"job_id TEXT NOT NULL"_s,
                                                u"account TEXT NOT NULL"_s,
                                                u"payer_key TEXT NOT NULL"_s,
                                                u"state TEXT NOT NULL"_s,
                                                u"invoice_number TEXT"_s,
                                                u"invoice_tax_entry_id TEXT"_s,
                                                u"issue_date TEXT"_s,
                                                u"tax_rate_basis_points INTEGER NOT NULL"_s,
                                                u"subtotal_cents INTEGER NOT NULL"_s,
                                                u"tax_cents INTEGER NOT NULL"_s,
                                                u"total_cents INTEGER NOT NULL"_s,
                                                u"recipient_name TEXT NOT NULL"_s,
                                                u"recipient_address_1 TEXT NOT NULL"_s,
                                                u"recipient_address_2 TEXT NOT NULL"_s,
                                                u"recipient_city TEXT NOT NULL"_s,
                                                u"recipient_state TEXT NOT NULL"_s,
                                                u"recipient_postal_code TEXT NOT NULL"_s,
                                                u"created_by_user_id TEXT NOT NULL"_s,
                                                u"issued_by_user_id TEXT"_s,
                                                u"created_at TEXT NOT NULL"_s,
                                                u"updated_at TEXT NOT NULL"_s,
                                                u"issued_at TEXT"_s};
        // Category, description, amount and tax are columns of the line itself, next to the
        // required source_entry_id, so reading a line does not depend on joining to its source
        // entry.
        QTest::newRow("invoice_line")
            << u"invoice_line"_s
            << QStringList{u"line_id TEXT NOT NULL"_s,         u"invoice_id TEXT NOT NULL"_s,
                           u"source_entry_id TEXT NOT NULL"_s, u"position INTEGER NOT NULL"_s,
                           u"category TEXT NOT NULL"_s,        u"description TEXT NOT NULL"_s,
                           u"amount_cents INTEGER NOT NULL"_s, u"taxable INTEGER NOT NULL"_s,
                           u"tax_cents INTEGER NOT NULL"_s};
        // The two voided columns are the nullable ones; a payment that has not been voided can
        // leave them NULL. unapplied_cents is stored beside amount_cents, so code that changes one
        // has to consider the other.
        QTest::newRow("account_payment") << u"account_payment"_s
                                         << QStringList{u"payment_id TEXT NOT NULL"_s,
                                                        u"payer_key TEXT NOT NULL"_s,
                                                        u"account TEXT NOT NULL"_s,
                                                        u"amount_cents INTEGER NOT NULL"_s,
                                                        u"unapplied_cents INTEGER NOT NULL"_s,
                                                        u"reference TEXT NOT NULL"_s,
                                                        u"state TEXT NOT NULL"_s,
                                                        u"created_by_user_id TEXT NOT NULL"_s,
                                                        u"created_at TEXT NOT NULL"_s,
                                                        u"voided_by_user_id TEXT"_s,
                                                        u"voided_at TEXT"_s};
        // Each row joins one payment to one invoice with an amount of its own, and none of its
        // columns may be NULL, including generated_entry_id. The entry id must therefore be known
        // when the row is inserted.
        QTest::newRow("payment_allocation")
            << u"payment_allocation"_s
            << QStringList{
                   u"allocation_id TEXT NOT NULL"_s,      u"payment_id TEXT NOT NULL"_s,
                   u"invoice_id TEXT NOT NULL"_s,         u"amount_cents INTEGER NOT NULL"_s,
                   u"generated_entry_id TEXT NOT NULL"_s, u"created_at TEXT NOT NULL"_s};
        // Similar in layout to job_event_audit, but the subject is given by record_type and
        // record_id. job_id is nullable here while payer_key is required, so an entry need not
        // belong to a job.
        QTest::newRow("accounting_audit")
            << u"accounting_audit"_s
            << QStringList{u"audit_id TEXT NOT NULL"_s,      u"record_type TEXT NOT NULL"_s,
                           u"record_id TEXT NOT NULL"_s,     u"job_id TEXT"_s,
                           u"payer_key TEXT NOT NULL"_s,     u"action TEXT NOT NULL"_s,
                           u"actor_user_id TEXT NOT NULL"_s, u"action_time_ms INTEGER NOT NULL"_s,
                           u"before_json TEXT NOT NULL"_s,   u"after_json TEXT NOT NULL"_s,
                           u"origin_node_id TEXT NOT NULL"_s};
    }

    // Runs once per data row and builds a new database each time, so one table's failure does not
    // stop the others from being checked.
    void columnsInOrder() {
        // QFETCH looks the value up by the variable's name, so renaming this local without
        // renaming the matching addColumn string breaks the lookup at run time.
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        TestDatabase database;
        // Being a list comparison, this also catches two swapped columns and a lost or added NOT
        // NULL. On a mismatch Qt reports the differing sizes or the first index that differs,
        // which gives the column's position in the table.
        QCOMPARE(columnShapes(database.connection(), table), columns);
    }
};

// The moc include after this line has to stay: a Q_OBJECT class defined in a .cpp file gets its
// meta-object code that way, and without it the program does not link. Its name must follow the
// name of this source file, so renaming the file means changing the include as well.
TOLVANE_TEST_CLASS(SchemaNewDatabaseTest)
#include "schema_new_database_test.moc"
