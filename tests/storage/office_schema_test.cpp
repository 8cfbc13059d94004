/*
 * Runs one set of test functions against an office database on two engines, the encrypted file and
 * a throwaway PostgreSQL server, and checks that both hold the same schema, refuse the same
 * statements and derive the same rows. A global data row picks the engine; init() builds a fresh
 * database behind OfficeSchemaUnderTest and cleanup() drops it, so a test may wreck its database
 * freely. Tests of server-only behaviour skip on the file row. The helpers ahead of the test class
 * turn query results into string lists, and the recomputed... functions derive the expected search
 * text, totals and balances in C++ for comparison with the stored ones.
 */
#include "platform/errors.h"
#include "storage/postgres_schema.h"
#include "storage/schema_migration.h"
#include "storage/sql_dialect.h"
#include "support/test_database.h"
#include "support/test_registry.h"
#include "throwaway_server.h"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <exception>
#include <map>
#include <thread>

using namespace Qt::StringLiterals;
using namespace tolvane;

namespace {

// One office database at the current schema: the encrypted file a desk keeps,
// or the schema created on the throwaway server.
class OfficeSchemaUnderTest {
public:
    // The fixture deletes the engine it made through a pointer to this base, so the destructor has
    // to be virtual for the server or file behind it to be released.
    virtual ~OfficeSchemaUnderTest() = default;
    virtual DatabaseConnection& connection() = 0;
};

class FileOfficeSchema final : public OfficeSchemaUnderTest {
public:
    // Hands out a reference into m_database, valid until cleanup() destroys this object.
    DatabaseConnection& connection() override { return m_database.connection(); }

private:
    test::TestDatabase m_database;
};

class ServerOfficeSchema final : public OfficeSchemaUnderTest {
public:
    // The schema is created here, in the constructor, so a failure to open it surfaces in init()
    // before a test body starts.
    ServerOfficeSchema()
        : m_connection(m_server.connect()) {
        openPostgresSchema(*m_connection);
    }
    DatabaseConnection& connection() override { return *m_connection; }
    // A second session on the same server and database, for tests that need two desks. It does not
    // open the schema itself; the caller decides when to do that. The returned connection must be
    // gone before this object is, since the server belongs to it.
    std::unique_ptr<PostgresConnection> connectAgain() const { return m_server.connect(); }

private:
    // Declared before the connection on purpose: members are built in this order and destroyed in
    // reverse, so the server exists before m_connection is made from it and outlives it at the
    // end.
    test::ThrowawayServer m_server;
    std::unique_ptr<PostgresConnection> m_connection;
};

std::int64_t officeCountOf(DatabaseConnection& connection, std::string_view sql) {
    // The query has to name its result column "n" and yield a row. There is no fallback for an
    // empty result, so callers use count(*) or read a table that is known to hold a row.
    return connection.queryOne(sql, {}, [](const SqlRow& row) { return row.integer("n"); }).value();
}

QStringList officeTextsOf(DatabaseConnection& connection, std::string_view sql,
                          const SqlParams& params = {}) {
    QStringList texts;
    // Reads the column named "t", which is why the queries passed in alias their single output
    // with AS t. The list keeps the order of the rows, so a query whose result is compared needs
    // its own ORDER BY.
    connection.forEachRow(sql, params, [&](const SqlRow& row) { texts << row.text("t"); });
    return texts;
}

// Each row of the query as its JSON image.
QStringList officeImagesOf(DatabaseConnection& connection, std::string_view sql) {
    QStringList images;
    // The keys of the image come in the order of the selected columns, and the images are compared
    // as strings. An expected image therefore has to list its keys in the same order as the SELECT
    // or, for SELECT *, as the table.
    connection.forEachRow(
        sql, {}, [&](const SqlRow& row) { images << QString::fromStdString(row.toJson().dump()); });
    return images;
}

void executeEach(DatabaseConnection& connection, const std::vector<std::string_view>& statements) {
    // No transaction is opened around the list, so when a statement throws, those before it stay
    // applied and those after it do not run.
    for (const std::string_view statement : statements)
        connection.execute(statement);
}

// An account, a customer with two addresses, a job with a history row and its
// audit, ledger entries, a draft invoice and an issued one with a line each,
// and an accounting audit row; one statement each, as the server takes them.
const std::vector<std::string_view> officeSeedRows{
    "INSERT INTO local_user (user_id, login_name, display_name, role, account_mode, enabled, "
    "password_salt, password_hash, extension_granted) VALUES ('u1', 'Ada', 'Ada', 'employee', "
    "'local', 1, 's', 'h', 0);",
    "INSERT INTO address (address_id, address_line_1, city, state, postal_code, created_at, "
    "updated_at) VALUES ('a1', '1 Main St', 'Springfield', 'IL', '62701', 'x', 'x'), ('a2', "
    "'2 Oak Ave', 'Springfield', 'IL', '62702', 'x', 'x');",
    "INSERT INTO customer (customer_id, first_name, last_name, created_at, updated_at, "
    "billing_address_id) VALUES ('c1', 'Ann', 'Lee', 'x', 'x', 'a1');",
    "INSERT INTO job (job_id, customer_id, job_number, service_address_1, service_city, "
    "service_state, service_postal_code, created_at, updated_at, service_address_id) VALUES "
    "('j1', 'c1', 'J-100', '1 Main St', 'Springfield', 'IL', '62701', 'x', 'x', 'a1');",
    "INSERT INTO job_event (event_id, job_id, status, occurred_at, created_at, updated_at, "
    "order_time_ms, created_by_user_id, updated_by_user_id) VALUES ('e1', 'j1', 'Scheduled', "
    "'x', 'x', 'x', 1735689600000, 'u1', 'u1');",
    "INSERT INTO job_event_audit (audit_id, event_id, job_id, action, actor_user_id, "
    "action_time_ms, origin_node_id) VALUES ('ja1', 'e1', 'j1', 'created', 'u1', 1735689600000, "
    "'n1');",
    "INSERT INTO billing_entry (entry_id, job_id, entry_date, account, category, amount_cents, "
    "created_at, updated_at) VALUES ('b1', 'j1', '2025-01-01', 'customer', 'Labor', 1000, 'x', "
    "'x'), ('b2', 'j1', '2025-01-01', 'customer', 'Parts', 500, 'x', 'x'), ('b3', 'j1', "
    "'2025-01-01', 'customer', 'Trip', 200, 'x', 'x');",
    "INSERT INTO invoice (invoice_id, job_id, account, payer_key, state, subtotal_cents, "
    "tax_cents, total_cents, recipient_name, created_by_user_id, created_at, updated_at) VALUES "
    "('d1', 'j1', 'customer', 'customer:c1', 'draft', 1000, 0, 1000, 'Ann Lee', 'u1', 'x', 'x'), "
    "('i1', 'j1', 'customer', 'customer:c1', 'draft', 500, 0, 500, 'Ann Lee', 'u1', 'x', 'x');",
    "INSERT INTO invoice_line (line_id, invoice_id, source_entry_id, position, category, "
    "amount_cents, taxable, tax_cents) VALUES ('l1', 'd1', 'b1', 1, 'Labor', 1000, 0, 0), ('l2', "
    "'i1', 'b2', 1, 'Parts', 500, 0, 0);",
    "UPDATE invoice SET state = 'issued', invoice_number = 'INV-1', issue_date = '2025-01-02', "
    "issued_by_user_id = 'u1', issued_at = 'x' WHERE invoice_id = 'i1';",
    "INSERT INTO accounting_audit (audit_id, record_type, record_id, action, actor_user_id, "
    "action_time_ms, origin_node_id) VALUES ('aa1', 'invoice', 'i1', 'issued', 'u1', "
    "1735776000000, 'n1');",
};

// The search text of every job, built here from the job and customer rows.
QStringList recomputedSearchRows(DatabaseConnection& connection) {
    QStringList rows;
    // Reads only the source tables, not job_search_text, so the result is independent of whatever
    // keeps that table current. The order by job_id matches the query it is compared with.
    connection.forEachRow(
        "SELECT j.*, c.first_name, c.last_name, c.primary_phone, c.secondary_phone, c.email FROM "
        "job j JOIN customer c ON c.customer_id = j.customer_id ORDER BY j.job_id;",
        {}, [&](const SqlRow& row) {
            // Joins the columns with newlines and keeps empty values, so positions stay fixed.
            // With service_address_1 '1 Main St' and empty second and third address lines, the
            // service text is '1 Main St', two empty lines, then the city, state and postal code.
            // The order of the column names is part of the expected text.
            const auto joined = [&](std::initializer_list<std::string_view> columns) {
                QStringList values;
                for (const std::string_view column : columns)
                    values << row.text(column);
                return values.join(u'\n').toStdString();
            };
            // An ordered_json keeps its keys as inserted; a plain json would sort them and put
            // billing_text first, and the dump would no longer equal the image of the selected
            // row.
            const nlohmann::ordered_json image{
                {"job_id", row.text("job_id").toStdString()},
                {"job_text", joined({"contract_source", "contract_id", "contract_authorization",
                                     "appliance_type", "appliance_brand", "appliance_model",
                                     "appliance_serial_number", "reported_problem", "first_name",
                                     "last_name", "primary_phone", "secondary_phone", "email"})},
                {"service_text",
                 joined({"service_address_1", "service_address_2", "service_address_3",
                         "service_city", "service_state", "service_postal_code"})},
                {"billing_text",
                 joined({"billing_address_1", "billing_address_2", "billing_address_3",
                         "billing_city", "billing_state", "billing_postal_code"})}};
            rows << QString::fromStdString(image.dump());
        });
    return rows;
}

bool endsWithFoldingAscii(const QString& text, const QString& suffix) {
    // QByteArray::toLower() changes the bytes of ASCII letters only, unlike QString::toLower(),
    // which folds other letters too. 'REFUND' and 'Customer payment' thus match their suffixes,
    // while 'Service call' matches neither.
    const QByteArray folded = text.toUtf8().toLower();
    return folded.endsWith(suffix.toUtf8().toLower());
}

// Each job's ledger totals, summed here from its entries; payments and
// refunds (whatever the case of the ASCII letters) are no revenue.
QStringList recomputedLedgerTotals(DatabaseConnection& connection) {
    // The zeros matter: byJob[...] creates an entry on first use and the sums are added straight
    // onto it.
    struct Totals {
        std::int64_t revenue = 0;
        std::int64_t cost = 0;
        std::int64_t balance = 0;
    };
    // Keyed by job, so the rows come out sorted by job_id like the stored ones. A job without
    // ledger entries gets no row at all, which means the stored table may not keep a zero row for
    // it either, for instance when its last entry is moved to another job.
    std::map<QString, Totals> byJob;
    connection.forEachRow("SELECT job_id, category, amount_cents, cost_cents FROM billing_entry;",
                          {}, [&](const SqlRow& row) {
                              Totals& totals = byJob[row.text("job_id")];
                              const QString category = row.text("category");
                              // Only revenue leaves out payments and refunds; cost and balance
                              // take in every entry. With Labor 1000, 'Customer payment' -500 and
                              // 'REFUND' 200 on one job, revenue is 1000 and the balance is 700.
                              if (!endsWithFoldingAscii(category, u"payment"_s) &&
                                  !endsWithFoldingAscii(category, u"refund"_s))
                                  totals.revenue += row.integer("amount_cents");
                              totals.cost += row.integer("cost_cents");
                              totals.balance += row.integer("amount_cents");
                          });
    QStringList rows;
    // The key order follows the columns of job_ledger_total, because the test compares these dumps
    // with images of SELECT * on that table.
    for (const auto& [jobId, totals] : byJob)
        rows << QString::fromStdString(nlohmann::ordered_json{
            {"job_id", jobId.toStdString()},
            {"revenue_cents", totals.revenue},
            {"cost_cents", totals.cost},
            {"balance_cents",
             totals.balance}}.dump());
    return rows;
}

// What each issued invoice still owes: its total less the allocations of
// posted payments.
QStringList recomputedOpenBalances(DatabaseConnection& connection) {
    // Sums per invoice are gathered first, so that the second query can walk the issued invoices
    // and look up what was paid on each.
    std::map<QString, std::int64_t> paid;
    connection.forEachRow("SELECT a.invoice_id, a.amount_cents, p.state FROM payment_allocation a "
                          "JOIN account_payment p ON p.payment_id = a.payment_id;",
                          {}, [&](const SqlRow& row) {
                              // Allocations of a payment in another state, such as 'voided', are
                              // passed over. Voiding a payment therefore raises the open balance
                              // again although its allocation rows stay.
                              if (row.text("state") == u"posted"_s)
                                  paid[row.text("invoice_id")] += row.integer("amount_cents");
                          });
    QStringList rows;
    connection.forEachRow(
        "SELECT invoice_id, payer_key, account, issue_date, invoice_number, total_cents FROM "
        "invoice WHERE state = 'issued' ORDER BY invoice_id;",
        {}, [&](const SqlRow& row) {
            const QString invoiceId = row.text("invoice_id");
            // An invoice without posted allocations is not yet in the map; paid[invoiceId] then
            // adds it with 0 and the full total stays open. A total of 1000 with allocations of
            // 400 and 100 from posted payments gives open_cents 500. A settled invoice keeps its
            // row, with 0.
            rows << QString::fromStdString(
                nlohmann::ordered_json{{"invoice_id", invoiceId.toStdString()},
                                       {"payer_key", row.text("payer_key").toStdString()},
                                       {"account", row.text("account").toStdString()},
                                       {"issue_date", row.text("issue_date").toStdString()},
                                       {"invoice_number", row.text("invoice_number").toStdString()},
                                       {"open_cents", row.integer("total_cents") - paid[invoiceId]}}
                    .dump());
        });
    return rows;
}

} // namespace

// The schema an office keeps on its PostgreSQL server against the file's:
// created whole at the current version, and refusing and deriving as the
// file does. The server rows run when the environment names a throwaway
// server (the storage_postgresql test entry starts one with pg_virtualenv).
class OfficeSchemaTest : public QObject {
    Q_OBJECT

private:
    // Copied from the global data row in init(), before the engine is built, because onServer()
    // reads it to decide which one to make.
    QString m_engineName;
    std::unique_ptr<OfficeSchemaUnderTest> m_schema;

    // Usable only between a completed init() and cleanup(); m_schema is null outside that span.
    DatabaseConnection& db() { return m_schema->connection(); }
    bool onServer() const { return m_engineName == u"postgresql"_s; }
    // The cast is unchecked and holds only when onServer() is true. A test that calls this has to
    // skip on the file row first.
    ServerOfficeSchema& server() { return static_cast<ServerOfficeSchema&>(*m_schema); }

    // A single integer the query yields in its column "n".
    std::int64_t count(std::string_view sql) { return officeCountOf(db(), sql); }

    // What the server's catalog holds of this schema: every object with its
    // number, which a dropped and created object would not keep, and the
    // version row with the transaction that wrote it.
    QStringList serverCatalog() {
        // xmin changes with every new version of a row, so rewriting schema_version with the same
        // number would still show up. The filter on tgisinternal drops the triggers PostgreSQL
        // makes for its own constraints. Sorting the combined result makes two snapshots
        // comparable as plain lists.
        return officeTextsOf(
                   db(),
                   "SELECT c.relkind::text || ' ' || c.relname || ' ' || c.oid::text AS t FROM "
                   "pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = "
                   "current_schema() UNION ALL SELECT 'function ' || p.proname || ' ' || "
                   "p.oid::text FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                   "WHERE n.nspname = current_schema() UNION ALL SELECT 'trigger ' || t.tgname || "
                   "' ' || t.oid::text FROM pg_trigger t WHERE NOT t.tgisinternal ORDER BY 1;") +
               officeTextsOf(db(),
                             "SELECT version::text || ' ' || xmin::text AS t FROM schema_version;");
    }

    // The relations of the schema with their numbers, and the stored version
    // where there is one.
    QStringList serverRelationsAndVersion() {
        QStringList state = officeTextsOf(
            db(), "SELECT c.relname || ' ' || c.oid::text AS t FROM pg_class c JOIN pg_namespace "
                  "n ON n.oid = c.relnamespace WHERE n.nspname = current_schema() ORDER BY 1;");
        // Asks the catalog before reading the version, because a test may have replaced the schema
        // with one that has no schema_version table, and selecting from it would then raise an
        // error instead of giving a state to compare.
        if (count("SELECT count(*) AS n FROM pg_tables WHERE schemaname = current_schema() AND "
                  "tablename = 'schema_version';") == 1)
            state += officeTextsOf(db(), "SELECT 'version ' || version AS t FROM schema_version;");
        return state;
    }

private slots:
    void initTestCase_data() {
        // Global data: Qt Test runs each test function once for every row here, multiplied by the
        // function's own data rows. The column name is what QFETCH_GLOBAL in init() asks for.
        QTest::addColumn<QString>("engine");
        QTest::newRow("file") << u"file"_s;
        QTest::newRow("postgresql") << u"postgresql"_s;
    }

    // Qt Test calls this before each test row, not once per function, so every row starts from a
    // newly created database at the current schema.
    void init() {
        QFETCH_GLOBAL(QString, engine);
        m_engineName = engine;
        if (onServer()) {
            // An empty reason means a server can be started. Otherwise QSKIP leaves init() before
            // m_schema is set, and the test body is not run for this row.
            const QString unavailable = test::throwawayServerUnavailableReason();
            if (!unavailable.isEmpty())
                QSKIP(qPrintable(unavailable));
            m_schema = std::make_unique<ServerOfficeSchema>();
        } else {
            m_schema = std::make_unique<FileOfficeSchema>();
        }
    }

    // Releases the engine right after each row. Resetting a pointer that is already empty does
    // nothing, so a row skipped in init() needs no special case.
    void cleanup() { m_schema.reset(); }

    // Every table of the file is on the server with the same columns in the
    // same order, the same types and the same null rules, and the same
    // indexes and triggers stand beside them.
    void serverSchemaHasTheFilesTablesIndexesAndTriggers() {
        if (!onServer())
            QSKIP("The file's schema is built by its own migration.");
        // On the server row a file database is opened as well, since the file's schema is the
        // reference here. Nothing is listed by hand, so a table added to the file alone makes this
        // test fail.
        test::TestDatabase file;
        SqliteConnection& fileDb = file.connection();
        DatabaseConnection& serverDb = db();

        // The underscores are escaped because LIKE would otherwise take them as any character. The
        // second pattern drops the helper tables that stand behind the full-text table, while
        // job_search_text itself has no trailing underscore and stays in the list.
        const QStringList fileTables = officeTextsOf(
            fileDb, "SELECT name AS t FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE "
                    "'sqlite\\_%' ESCAPE '\\' AND name NOT LIKE 'job\\_search\\_text\\_%' ESCAPE "
                    "'\\' ORDER BY name;");
        QStringList serverTables = officeTextsOf(
            serverDb, "SELECT tablename AS t FROM pg_tables WHERE schemaname = current_schema() "
                      "ORDER BY tablename;");
        // removeOne() returns false when the name is not there, so this line also checks that the
        // table exists. The file has no table of that name to pair it with.
        QVERIFY(serverTables.removeOne(u"schema_version"_s));
        QCOMPARE(serverTables, fileTables);

        for (const QString& table : fileTables) {
            QStringList fileColumns;
            fileDb.forEachRow("SELECT name, type, \"notnull\" FROM pragma_table_info(?);", {table},
                              [&](const SqlRow& row) {
                                  // The full-text table declares no types: all its values are
                                  // text.
                                  const QString type =
                                      row.text("type").isEmpty() ? u"TEXT"_s : row.text("type");
                                  // Both sides are brought to one spelling, such as 'search_key
                                  // INTEGER NOT NULL', so that name, type and null rule are
                                  // compared in a single string.
                                  fileColumns
                                      << row.text("name") + u' ' + type +
                                             (row.integer("notnull") ? u" NOT NULL"_s : QString());
                              });
            QStringList serverColumns;
            // Ordering by ordinal_position gives the declared column order, which is part of what
            // is compared: code that reads SELECT * must see the same sequence on both engines.
            serverDb.forEachRow(
                "SELECT column_name, data_type, is_nullable, collation_name FROM "
                "information_schema.columns WHERE table_schema = current_schema() AND table_name "
                "= ? ORDER BY ordinal_position;",
                {table}, [&](const SqlRow& row) {
                    // With the type limited to these two, the mapping below can be a plain
                    // either-or. Without the check, a column declared as integer or boolean would
                    // be reported as TEXT.
                    const QString type = row.text("data_type");
                    QVERIFY2(type == u"bigint"_s || type == u"text"_s, qPrintable(type));
                    // Byte order and ASCII-only case folding, as on the file.
                    if (type == u"text"_s)
                        QCOMPARE(row.optionalText("collation_name"), std::optional(u"C"_s));
                    serverColumns << row.text("column_name") + u' ' +
                                         (type == u"bigint"_s ? u"INTEGER"_s : u"TEXT"_s) +
                                         (row.text("is_nullable") == u"NO"_s ? u" NOT NULL"_s
                                                                             : QString());
                });
            // The file's full-text table keeps its key as the rowid and declares
            // no types or null rules; its values are never null.
            if (table == u"job_search_text"_s) {
                // takeFirst() checks the key column and removes it in one go; left in place it
                // would shift every later column against the file's list, which does not contain
                // it.
                QCOMPARE(serverColumns.takeFirst(), u"search_key INTEGER NOT NULL"_s);
                for (QString& column : fileColumns)
                    column += u" NOT NULL"_s;
            }
            // The server keeps the audit's write order, the file's rowid, in a
            // column of its own.
            if (table == u"accounting_audit"_s)
                QCOMPARE(serverColumns.takeLast(), u"write_order INTEGER NOT NULL"_s);
            // The file's INTEGER PRIMARY KEY is the rowid, never null.
            if (table == u"job_search_key"_s)
                fileColumns.first() += u" NOT NULL"_s;
            // The adjustments for single tables have to come before this line. They cover the
            // known differences one by one, so any other deviation in a column still fails here.
            QCOMPARE(serverColumns, fileColumns);
        }

        // The file's automatic indexes of its keys and unique columns are the
        // server's constraint indexes; the case-insensitive unique job number
        // is an index of its own there, and the search text has trigrams.
        const QStringList fileIndexes = officeTextsOf(
            fileDb, "SELECT name AS t FROM sqlite_schema WHERE type = 'index' AND sql IS NOT NULL "
                    "ORDER BY name;");
        // Indexes that belong to a constraint are left out through pg_constraint, as the file's
        // automatic ones are left out through their null sql. Both lists are sorted by name.
        QStringList serverIndexes = officeTextsOf(
            serverDb, "SELECT i.relname AS t FROM pg_index x JOIN pg_class i ON i.oid = "
                      "x.indexrelid JOIN pg_namespace n ON n.oid = i.relnamespace WHERE n.nspname "
                      "= current_schema() AND NOT EXISTS (SELECT 1 FROM pg_constraint k WHERE "
                      "k.conindid = x.indexrelid) ORDER BY 1;");
        // These two exist on the server alone. Removing them by name also proves that they are
        // there; a further index on one side only would fail the comparison that follows.
        QVERIFY(serverIndexes.removeOne(u"job_job_number"_s));
        QVERIFY(serverIndexes.removeOne(u"job_search_text_trigrams"_s));
        QCOMPARE(serverIndexes, fileIndexes);

        // The server alone tells the other desks of changes.
        QCOMPARE(officeTextsOf(serverDb, "SELECT tgname::text AS t FROM pg_trigger WHERE NOT "
                                         "tgisinternal AND tgname NOT LIKE '%\\_notify\\_change' "
                                         "ORDER BY 1;"),
                 officeTextsOf(fileDb, "SELECT name AS t FROM sqlite_schema WHERE type = 'trigger' "
                                       "ORDER BY name;"));
        // The role rows come with the schema rather than from a test, so both engines must start
        // with the same set.
        QCOMPARE(
            officeTextsOf(serverDb, "SELECT role_name AS t FROM local_role ORDER BY role_name;"),
            officeTextsOf(fileDb, "SELECT role_name AS t FROM local_role ORDER BY role_name;"));
    }

    void serverSchemaIsAtTheCurrentVersionAndOpensAgainUnchanged() {
        if (!onServer())
            QSKIP("The file's schema is built by its own migration.");
        // The constant, not a literal, so that raising the schema version does not need a change
        // here. The next line makes sure there is a single version row, since a second one would
        // make the stored version ambiguous.
        QCOMPARE(count("SELECT version AS n FROM schema_version;"), currentSchemaVersion);
        QCOMPARE(count("SELECT count(*) AS n FROM schema_version;"), 1);
        const QStringList before = serverCatalog();
        // Guards the comparison at the end: if the catalog query found next to nothing, two
        // near-empty lists would agree and prove nothing.
        QVERIFY(before.size() > 100);

        // Opens once more on the connection that made the schema and once on a new one, since a
        // second desk arrives without any state from the first.
        openPostgresSchema(db());
        const auto otherDesk = server().connectAgain();
        openPostgresSchema(*otherDesk);
        // Finding the schema already there must end any transaction just as creating it does. One
        // left open would hold its locks and keep the desk's later writes from being committed.
        QVERIFY(!db().inTransaction());
        QVERIFY(!otherDesk->inTransaction());
        QCOMPARE(serverCatalog(), before);
    }

    // Two desks open the same empty database at once: one creates the
    // schema, the other waits and then finds it.
    void desksOpeningAnEmptyDatabaseAtOnceCreateItOnce() {
        if (!onServer())
            QSKIP("The file's schema is built by its own migration.");
        // init() has already created the schema, so it is thrown away first to get back to an
        // empty database. The empty public schema has to be put back because new tables need a
        // schema to go into.
        db().execute("DROP SCHEMA public CASCADE;");
        db().execute("CREATE SCHEMA public;");
        // This desk holds the creation lock until both others wait for it, so
        // both have found the database empty before either creates anything.
        db().execute("BEGIN;");
        // A transaction-level advisory lock has no unlock call; the COMMIT further down releases
        // it. It must use the same key as the schema creation, or the other desks would not wait.
        db().execute("SELECT pg_advisory_xact_lock(?);", {schemaCreationLockKey});
        // One connection per desk, opened here on the test's thread. An advisory lock is held by a
        // session, so desks that shared one would not block each other.
        std::vector<std::unique_ptr<PostgresConnection>> desks;
        desks.push_back(server().connectAgain());
        desks.push_back(server().connectAgain());
        // Sized before the threads start: each thread writes its own slot and the list is read
        // only after the joins, so it needs no lock of its own.
        std::vector<std::exception_ptr> failures(desks.size());
        std::vector<std::thread> threads;
        // The index is captured by value because the loop changes it while threads are starting.
        // The other captures are references to locals, which stay alive until the threads are
        // joined below.
        for (std::size_t index = 0; index < desks.size(); ++index)
            threads.emplace_back([&, index] {
                // An exception that leaves a thread's function ends the whole process, so it is
                // stored here and rethrown later on the test's own thread.
                try {
                    openPostgresSchema(*desks[index]);
                } catch (...) {
                    failures[index] = std::current_exception();
                }
            });
        // A session of its own does the watching, outside the transaction that holds the lock.
        // Counting only locks not yet granted leaves out the one this test holds.
        const auto observer = server().connectAgain();
        const auto waiting = [&] {
            return officeCountOf(
                *observer, "SELECT count(*) AS n FROM pg_locks WHERE locktype = 'advisory' AND "
                           "NOT granted;");
        };
        QElapsedTimer timer;
        timer.start();
        // Polls every 20 ms for at most 20 seconds, so a desk that fails early or does not take
        // the lock leads to a failed check rather than an endless wait.
        while (waiting() < 2 && timer.elapsed() < 20000)
            QTest::qWait(20);
        // The count is kept and checked only after the joins. A failed QCOMPARE returns from the
        // function, and destroying threads that are still joinable would end the process; without
        // the COMMIT the joins themselves would not return.
        const std::int64_t waited = waiting();
        db().execute("COMMIT;");
        for (std::thread& thread : threads)
            thread.join();
        QCOMPARE(waited, 2);
        // Rethrowing gives the desk's own error text in the test report. Exceptions that are not a
        // TolvaneError are not caught here and go on to the test framework.
        for (const std::exception_ptr& failure : failures) {
            try {
                if (failure)
                    std::rethrow_exception(failure);
            } catch (const TolvaneError& error) {
                QFAIL(qPrintable(u"A desk's open failed: "_s + error.displayText()));
            }
        }
        // One version row and six roles: had both desks run the creation, the starting rows would
        // have been written twice or one desk would have failed above.
        QCOMPARE(count("SELECT count(*) AS n FROM schema_version;"), 1);
        QCOMPARE(count("SELECT count(*) AS n FROM local_role;"), 6);
    }

    void serverRefusesADatabaseItDidNotMake_data() {
        // Statements that spoil a good database, run one after the other, and the sentence a desk
        // must then be shown.
        QTest::addColumn<QStringList>("change");
        QTest::addColumn<QString>("sentence");
        const QString newer =
            u"The database comes from a newer version of Tolvane Services and cannot be opened "
            u"here."_s;
        const QString foreign =
            u"The database on the server holds tables that are not those of Tolvane Services."_s;
        // The versions are computed from currentSchemaVersion, one above and one below, so these
        // rows keep their meaning when the schema moves on.
        QTest::newRow("a newer version")
            << QStringList{u"UPDATE schema_version SET version = %1;"_s.arg(currentSchemaVersion +
                                                                            1)}
            << newer;
        QTest::newRow("no version row") << QStringList{u"DELETE FROM schema_version;"_s} << foreign;
        // A lower version gets the sentence for foreign tables, not that for a newer version: the
        // server's schema is expected to be refused here, not upgraded.
        QTest::newRow("an older version")
            << QStringList{u"UPDATE schema_version SET version = %1;"_s.arg(currentSchemaVersion -
                                                                            1)}
            << foreign;
        QTest::newRow("another program's tables")
            << QStringList{u"DROP SCHEMA public CASCADE;"_s, u"CREATE SCHEMA public;"_s,
                           u"CREATE TABLE ledger (id BIGINT PRIMARY KEY);"_s}
            << foreign;
    }
    void serverRefusesADatabaseItDidNotMake() {
        if (!onServer())
            QSKIP("The file's schema is built by its own migration.");
        QFETCH(QStringList, change);
        QFETCH(QString, sentence);
        // Each statement runs outside an explicit transaction and is committed at once, so the
        // separate connection below sees the changed database.
        for (const QString& statement : change)
            db().execute(statement.toStdString());
        // Taken after the change and before the attempt to open, so the final comparison shows
        // what the refused open did and not what the test did.
        const QStringList before = serverRelationsAndVersion();
        try {
            // The new connection is a temporary that lives until the end of this statement, so it
            // is closed before the state is read again. Only a StateError is accepted as the
            // refusal; an error from a failing SQL statement would not be caught here.
            openPostgresSchema(*server().connectAgain());
            QFAIL("the database was opened");
        } catch (const StateError& error) {
            QCOMPARE(error.sentence(), sentence);
        }
        QCOMPARE(serverRelationsAndVersion(), before);
    }

    // A word is looked up in the search text through its trigram index, and
    // matches with the case of ASCII letters ignored but no other.
    void searchTextIsFoundThroughItsTrigrams() {
        if (!onServer())
            QSKIP("The file searches its full-text table with MATCH.");
        executeEach(db(), officeSeedRows);
        // Changes the job after it was stored, so the searches below also depend on
        // job_search_text following an update. The brand mixes an accented capital with plain
        // ASCII letters for the case checks.
        db().execute("UPDATE job SET appliance_brand = 'Électrolux Whirlpool' WHERE job_id = "
                     "'j1';");
        // Whether the index can serve the search, not what a planner would
        // choose for a table this small.
        db().execute("SET enable_seqscan = off;");
        // EXPLAIN returns its plan as rows of one text column named QUERY PLAN, one line each.
        // They are joined before searching so that the index may be named on any line.
        QStringList plan;
        db().forEachRow("EXPLAIN SELECT job_id FROM job_search_text WHERE job_text ILIKE "
                        "'%whirl%' OR service_text ILIKE '%whirl%';",
                        {}, [&](const SqlRow& row) { plan << row.text("QUERY PLAN"); });
        QVERIFY2(plan.join(u'\n').contains(u"Bitmap Index Scan on job_search_text_trigrams"_s),
                 qPrintable(plan.join(u'\n')));
        // The word is bound as a parameter and wrapped in wildcards by the statement. A percent
        // sign or underscore in it would act as a wildcard too; the words used here have none.
        const auto found = [&](const QString& word) {
            return officeTextsOf(db(),
                                 "SELECT job_id AS t FROM job_search_text WHERE job_text "
                                 "ILIKE '%' || ? || '%';",
                                 {word});
        };
        // The first word differs from the stored one in ASCII case alone and is found. The last
        // differs in ASCII case as well, but also in its accented first letter, and that alone
        // must keep it from matching.
        QCOMPARE(found(u"WHIRLPOOL"_s), QStringList{u"j1"_s});
        QCOMPARE(found(u"Électrolux"_s), QStringList{u"j1"_s});
        QCOMPARE(found(u"éLECTROLUX"_s), QStringList());
    }

    // A creation that fails midway leaves the database as empty as it was,
    // and a later open on the same connection creates the schema.
    void aFailedCreationLeavesNothingBehind() {
        if (!onServer())
            QSKIP("The file's schema is built by its own migration.");
        // Starts again from an empty database, because an open that finds the current schema would
        // not reach the creation this test wants to break.
        db().execute("DROP SCHEMA public CASCADE;");
        db().execute("CREATE SCHEMA public;");
        // Not a table, so the database still counts as empty; the creation
        // then meets it late, when it defines its own function of that name.
        db().execute("CREATE FUNCTION refuse_row_change() RETURNS trigger LANGUAGE plpgsql AS "
                     "$$ BEGIN RETURN NULL; END; $$;");
        try {
            // QFAIL after it is reached only if the open succeeds. The SQLSTATE expected below is
            // PostgreSQL's duplicate_function, which shows that the creation failed on the planted
            // function and not on something earlier.
            openPostgresSchema(db());
            QFAIL("the schema was created over a function of the same name");
        } catch (const DatabaseError& error) {
            QCOMPARE(error.sqlState(), u"42723"_s);
        }
        // The failed open has to roll back by itself. A connection left in a failed transaction
        // rejects every statement up to the rollback, so the count below and the second open would
        // fail as well.
        QVERIFY(!db().inTransaction());
        // pg_class covers tables, indexes and sequences alike, so 0 means that everything created
        // before the clash is gone. The planted function is not a relation and does not count.
        QCOMPARE(count("SELECT count(*) AS n FROM pg_class c JOIN pg_namespace n ON n.oid = "
                       "c.relnamespace WHERE n.nspname = current_schema();"),
                 0);
        // The function was created outside the failed transaction and so survived its rollback;
        // the second attempt would meet it again if it stayed.
        db().execute("DROP FUNCTION refuse_row_change();");
        openPostgresSchema(db());
        QCOMPARE(count("SELECT version AS n FROM schema_version;"), currentSchemaVersion);
    }

    // The same statement meets the same refusal on both engines, and leaves
    // the table as it was.
    void businessRulesRefuseAlike_data() {
        // The second column names the table whose rows are compared before and after the
        // statement, the third the exact message expected from both engines.
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("message");
        const QString ordering = u"job event ordering and authorship required"_s;
        const QString historyAudit = u"job event audit is append-only"_s;
        const QString issued = u"issued invoice is immutable"_s;
        const QString issuedLines = u"issued invoice lines are immutable"_s;
        const QString accountingAudit = u"accounting audit is append-only"_s;
        const QString history = u"job_event"_s;
        const QString lines = u"invoice_line"_s;

        // The column is simply left out and so is null. The other values are valid, so that the
        // refusal can be put down to the order time alone; the next rows do the same for the
        // authors.
        QTest::newRow("history row without order time")
            << u"INSERT INTO job_event (event_id, job_id, status, occurred_at, created_at, "
               u"updated_at, created_by_user_id, updated_by_user_id) VALUES ('e2', 'j1', 'x', "
               u"'x', 'x', 'x', 'u1', 'u1');"_s
            << history << ordering;
        QTest::newRow("history row without creator")
            << u"INSERT INTO job_event (event_id, job_id, status, occurred_at, created_at, "
               u"updated_at, order_time_ms, updated_by_user_id) VALUES ('e2', 'j1', 'x', 'x', "
               u"'x', 'x', 5, 'u1');"_s
            << history << ordering;
        // An empty string counts as no author, just like null. A rule that tested for null alone
        // would let this row in.
        QTest::newRow("history row with empty updater")
            << u"INSERT INTO job_event (event_id, job_id, status, occurred_at, created_at, "
               u"updated_at, order_time_ms, created_by_user_id, updated_by_user_id) VALUES ('e2', "
               u"'j1', 'x', 'x', 'x', 'x', 5, 'u1', '');"_s
            << history << ordering;
        QTest::newRow("history row losing its order time")
            << u"UPDATE job_event SET order_time_ms = NULL;"_s << history << ordering;
        QTest::newRow("history row losing its creator")
            << u"UPDATE job_event SET created_by_user_id = '';"_s << history << ordering;
        // Changes another column in the same update, which must not carry the lost author through.
        QTest::newRow("history row losing its updater")
            << u"UPDATE job_event SET comment = 'late', updated_by_user_id = NULL;"_s << history
            << ordering;
        QTest::newRow("history audit update") << u"UPDATE job_event_audit SET after_json = '{}';"_s
                                              << u"job_event_audit"_s << historyAudit;
        QTest::newRow("history audit delete")
            << u"DELETE FROM job_event_audit;"_s << u"job_event_audit"_s << historyAudit;
        // i1 is the invoice the seed rows turned into an issued one; d1 stays a draft and is the
        // counterpart in the rows below.
        QTest::newRow("issued invoice update")
            << u"UPDATE invoice SET recipient_name = 'Someone' WHERE invoice_id = 'i1';"_s
            << u"invoice"_s << issued;
        QTest::newRow("issued invoice delete")
            << u"DELETE FROM invoice WHERE invoice_id = 'i1';"_s << u"invoice"_s << issued;
        // Touches the draft d1 and the issued i1 in one statement. The refusal of one row must
        // undo the whole statement, so the draft has to keep its old updated_at as well.
        QTest::newRow("every invoice updated")
            << u"UPDATE invoice SET updated_at = 'y';"_s << u"invoice"_s << issued;
        // Ledger entry b3 is not used by any seeded line and position 2 is free on i1, so the
        // state of the invoice is what stands in the way.
        QTest::newRow("line added to issued invoice")
            << u"INSERT INTO invoice_line (line_id, invoice_id, source_entry_id, position, "
               u"category, amount_cents, taxable, tax_cents) VALUES ('l3', 'i1', 'b3', 2, 'Trip', "
               u"200, 0, 0);"_s
            << lines << issuedLines;
        QTest::newRow("line of issued invoice changed")
            << u"UPDATE invoice_line SET amount_cents = 1 WHERE line_id = 'l2';"_s << lines
            << issuedLines;
        QTest::newRow("line of issued invoice deleted")
            << u"DELETE FROM invoice_line WHERE line_id = 'l2';"_s << lines << issuedLines;
        // l1 belongs to the draft before the update and to the issued invoice after it, so the
        // rule has to look at the new invoice. The next row is the reverse case, where only the
        // old invoice is issued.
        QTest::newRow("line moved into issued invoice")
            << u"UPDATE invoice_line SET invoice_id = 'i1', position = 2 WHERE line_id = 'l1';"_s
            << lines << issuedLines;
        QTest::newRow("line moved out of issued invoice")
            << u"UPDATE invoice_line SET invoice_id = 'd1', position = 2 WHERE line_id = 'l2';"_s
            << lines << issuedLines;
        QTest::newRow("accounting audit update")
            << u"UPDATE accounting_audit SET action = 'voided';"_s << u"accounting_audit"_s
            << accountingAudit;
        QTest::newRow("accounting audit delete")
            << u"DELETE FROM accounting_audit;"_s << u"accounting_audit"_s << accountingAudit;
    }
    void businessRulesRefuseAlike() {
        QFETCH(QString, statement);
        QFETCH(QString, table);
        QFETCH(QString, message);
        executeEach(db(), officeSeedRows);
        // A table name cannot be bound as a parameter, so it is put into the text; it comes from
        // the data rows above. Sorting by the first column keeps the two snapshots in one order.
        const std::string rows = "SELECT * FROM " + table.toStdString() + " ORDER BY 1;";
        const QStringList before = officeImagesOf(db(), rows);
        try {
            // Runs outside a transaction, so on the server the failed statement is rolled back
            // alone and the table can be read again right away.
            db().execute(statement.toStdString());
            QFAIL("the statement was accepted");
        } catch (const DatabaseError& error) {
            // Compares the whole message, so the server's text must equal the file's word for
            // word. The SQLSTATE checked after it, 23000, is the general code for an integrity
            // constraint violation.
            QCOMPARE(error.message(), message);
            if (onServer())
                QCOMPARE(error.sqlState(), u"23000"_s);
        }
        QCOMPARE(officeImagesOf(db(), rows), before);
    }

    // What the rules allow goes through on both engines: the server's
    // trigger functions let the row through unchanged.
    void businessRulesLetAllowedChangesThrough() {
        executeEach(db(), officeSeedRows);
        // Later statements build on earlier ones: e2 must exist before it is updated, and l3 is
        // added to the draft, changed and deleted. The seed has no account 'u2', yet it is taken
        // as updater, so the rule asks for an author but does not look the account up.
        executeEach(
            db(),
            {"INSERT INTO job_event (event_id, job_id, status, occurred_at, created_at, "
             "updated_at, order_time_ms, created_by_user_id, updated_by_user_id) VALUES ('e2', "
             "'j1', 'Completed', 'x', 'x', 'x', 5, 'u1', 'u1');",
             "UPDATE job_event SET comment = 'done', updated_by_user_id = 'u2' WHERE event_id = "
             "'e2';",
             "DELETE FROM job_event WHERE event_id = 'e1';",
             "INSERT INTO invoice_line (line_id, invoice_id, source_entry_id, position, category, "
             "amount_cents, taxable, tax_cents) VALUES ('l3', 'd1', 'b3', 2, 'Trip', 200, 0, 0);",
             "UPDATE invoice_line SET amount_cents = 150 WHERE line_id = 'l3';",
             "DELETE FROM invoice_line WHERE line_id = 'l3';",
             "UPDATE invoice SET recipient_name = 'Ann B. Lee' WHERE invoice_id = 'd1';",
             "INSERT INTO job_event_audit (audit_id, event_id, job_id, action, actor_user_id, "
             "action_time_ms, origin_node_id) VALUES ('ja2', 'e2', 'j1', 'updated', 'u2', 6, "
             "'n1');"});
        // Only e2 is left, with both changed columns, which shows that the update was stored and
        // the deletion of e1 took place.
        QCOMPARE(
            officeImagesOf(db(), "SELECT event_id, comment, updated_by_user_id FROM job_event;"),
            QStringList{u"{\"event_id\":\"e2\",\"comment\":\"done\",\"updated_by_user_id\":"
                        u"\"u2\"}"_s});
        // The two rows are ja1 from the seed and ja2 added above. Deleting the history row e1 has
        // left its audit row ja1 in place.
        QCOMPARE(count("SELECT count(*) AS n FROM job_event_audit;"), 2);
        // A draft becomes issued in one update; deleting a draft takes its
        // lines along.
        db().execute("UPDATE invoice SET state = 'issued', invoice_number = 'INV-2', issue_date = "
                     "'2025-01-03', issued_by_user_id = 'u1', issued_at = 'x' WHERE invoice_id = "
                     "'d1';");
        // i1 from the seed and d1 from the update above. The update changes a draft into an issued
        // invoice, so the rule must judge the state before the change, not the one after it.
        QCOMPARE(count("SELECT count(*) AS n FROM invoice WHERE state = 'issued';"), 2);
        // l3 and ledger entry b3 can be used again because the first l3 was deleted above. The
        // invoice goes while it is still a draft, which is what allows its line to be removed with
        // it.
        executeEach(db(),
                    {"INSERT INTO invoice (invoice_id, job_id, account, payer_key, state, "
                     "subtotal_cents, tax_cents, total_cents, recipient_name, created_by_user_id, "
                     "created_at, updated_at) VALUES ('d2', 'j1', 'customer', 'customer:c1', "
                     "'draft', 200, 0, 200, 'Ann Lee', 'u1', 'x', 'x');",
                     "INSERT INTO invoice_line (line_id, invoice_id, source_entry_id, position, "
                     "category, amount_cents, taxable, tax_cents) VALUES ('l3', 'd2', 'b3', 1, "
                     "'Trip', 200, 0, 0);",
                     "DELETE FROM invoice WHERE invoice_id = 'd2';"});
        // l3 is gone along with d2, while the lines of the two remaining invoices are untouched.
        QCOMPARE(officeTextsOf(db(), "SELECT line_id AS t FROM invoice_line ORDER BY line_id;"),
                 (QStringList{u"l1"_s, u"l2"_s}));
    }

    // Case-insensitive keys fold the ASCII letters only, and text sorts
    // byte by byte, on both engines.
    void caseFoldingIsAsciiOnly_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("accepted");
        // Builds an insert in which only the id and the login vary, so a refusal can only come
        // from these. The two-argument form of arg() fills both places in one pass.
        const auto user = [](const QString& id, const QString& login) {
            return u"INSERT INTO local_user (user_id, login_name, display_name, role, "
                   u"account_mode, enabled, password_salt, password_hash, extension_granted) "
                   u"VALUES ('%1', '%2', 'x', 'employee', 'local', 1, 's', 'h', 0);"_s.arg(id,
                                                                                           login);
        };
        const auto job = [](const QString& id, const QString& number) {
            return u"INSERT INTO job (job_id, customer_id, job_number, service_address_1, "
                   u"service_city, service_state, service_postal_code, created_at, updated_at) "
                   u"VALUES ('%1', 'c1', '%2', 'x', 'x', 'x', 'x', 'x', 'x');"_s.arg(id, number);
        };
        // Clashes with 'Ada' from the seed rows: the two differ in the case of ASCII letters
        // alone. The next row meets 'ÉVE', added in the test body, and differs from it only in the
        // accented letter, so it must be accepted.
        QTest::newRow("login differing in ASCII case") << user(u"u2"_s, u"aDA"_s) << false;
        QTest::newRow("login differing in a non-ASCII letter's case")
            << user(u"u2"_s, u"éVE"_s) << true;
        QTest::newRow("job number differing in ASCII case") << job(u"j2"_s, u"j-100"_s) << false;
        QTest::newRow("job number differing in a non-ASCII letter's case")
            << job(u"j2"_s, u"Ö-7"_s) << true;
    }
    void caseFoldingIsAsciiOnly() {
        QFETCH(QString, statement);
        QFETCH(bool, accepted);
        executeEach(db(), officeSeedRows);
        // Adds the non-ASCII counterparts the data rows are set against: 'ÉVE' for 'éVE' and 'ö-7'
        // for 'Ö-7'. The login 'bob' in lower case is there for the sort order checked at the end.
        executeEach(db(),
                    {"INSERT INTO local_user (user_id, login_name, display_name, role, "
                     "account_mode, enabled, password_salt, password_hash, extension_granted) "
                     "VALUES ('u9', 'ÉVE', 'x', 'employee', 'local', 1, 's', 'h', 0), ('u8', "
                     "'bob', 'x', 'employee', 'local', 1, 's', 'h', 0);",
                     "INSERT INTO job (job_id, customer_id, job_number, service_address_1, "
                     "service_city, service_state, service_postal_code, created_at, updated_at) "
                     "VALUES ('j9', 'c1', 'ö-7', 'x', 'x', 'x', 'x', 'x', 'x');"});
        // Both outcomes run through the same block: a statement that passes must have been
        // expected to, and one that throws must not. The code 23505 is PostgreSQL's
        // unique_violation, so a refusal for another reason does not count.
        try {
            db().execute(statement.toStdString());
            QVERIFY2(accepted, "the duplicate was accepted");
        } catch (const DatabaseError& error) {
            QVERIFY2(!accepted, qPrintable(error.message()));
            if (onServer())
                QCOMPARE(error.sqlState(), u"23505"_s);
            else
                QVERIFY2(error.message().startsWith(u"UNIQUE constraint failed"_s),
                         qPrintable(error.message()));
        }
        // In UTF-8, 'A' is 0x41, 'b' is 0x62, 'É' is 0xC3 0x89 and 'é' is 0xC3 0xA9, which gives
        // this order. Sorting by a language's rules would place the accented names elsewhere.
        QStringList expected{u"Ada"_s, u"bob"_s, u"ÉVE"_s};
        // Only the accepted login adds a row to this list; the job number rows leave local_user
        // alone.
        if (accepted && statement.contains(u"local_user"_s))
            expected << u"éVE"_s;
        QCOMPARE(officeTextsOf(db(), "SELECT login_name AS t FROM local_user ORDER BY login_name;"),
                 expected);
    }

    // After each kind of write the stored search text, ledger totals and
    // open balances are what the rows give, computed here.
    void derivedRowsFollowEveryWrite() {
        // The groups build on each other and must keep their order: a later one changes rows an
        // earlier one stored. A new kind of write belongs where its rows exist, and the totals at
        // the end of the test have to be worked out again with it.
        const std::vector<std::pair<const char*, std::vector<std::string_view>>> writes{
            {"customers and jobs",
             {"INSERT INTO local_user (user_id, login_name, display_name, role, account_mode, "
              "enabled, password_salt, password_hash, extension_granted) VALUES ('u1', 'Ada', "
              "'Ada', 'employee', 'local', 1, 's', 'h', 0);",
              "INSERT INTO customer (customer_id, first_name, last_name, primary_phone, email, "
              "created_at, updated_at) VALUES ('c1', 'Ann', 'Lee', '555-0100', 'ann@example.com', "
              "'x', 'x'), ('c2', 'Bo', 'Ek', '', '', 'x', 'x');",
              "INSERT INTO job (job_id, customer_id, job_number, service_address_1, "
              "service_city, service_state, service_postal_code, appliance_brand, "
              "reported_problem, billing_address_1, billing_city, created_at, updated_at) VALUES "
              "('j1', 'c1', 'J-1', '1 Main St', 'Springfield', 'IL', '62701', 'Whirlpool', 'No "
              "spin', '9 Bank Rd', 'Chicago', 'x', 'x'), ('j2', 'c1', 'J-2', '2 Oak Ave', "
              "'Springfield', 'IL', '62702', 'Bosch', 'Leaks', '', '', 'x', 'x'), ('j3', 'c2', "
              "'J-3', '3 Elm Ct', 'Peoria', 'IL', '61602', 'Miele', 'Noise', '', '', 'x', 'x');"}},
            {"a customer renamed",
             {"UPDATE customer SET last_name = 'Lee-Park', email = 'ann@park.example' WHERE "
              "customer_id = 'c1';"}},
            {"a job moved to another customer and changed",
             {"UPDATE job SET customer_id = 'c2', appliance_brand = 'LG', service_city = "
              "'Normal' WHERE job_id = 'j2';"}},
            {"a job changed outside the searched columns",
             {"UPDATE job SET notes = 'Gate code 12', current_status = 3 WHERE job_id = 'j1';"}},
            {"a job deleted", {"DELETE FROM job WHERE job_id = 'j3';"}},
            {"ledger entries",
             {"INSERT INTO billing_entry (entry_id, job_id, entry_date, account, category, "
              "amount_cents, cost_cents, created_at, updated_at) VALUES ('b1', 'j1', "
              "'2025-01-01', 'customer', 'Labor', 1000, 300, 'x', 'x'), ('b2', 'j1', "
              "'2025-01-01', 'customer', 'Customer payment', -500, 0, 'x', 'x'), ('b3', 'j1', "
              "'2025-01-01', 'agency', 'REFUND', 200, 0, 'x', 'x'), ('b4', 'j2', '2025-01-01', "
              "'customer', 'Parts', 700, 450, 'x', 'x');"}},
            {"ledger entries changed, moved and deleted",
             {"UPDATE billing_entry SET amount_cents = 1250 WHERE entry_id = 'b1';",
              "UPDATE billing_entry SET job_id = 'j1' WHERE entry_id = 'b4';",
              "UPDATE billing_entry SET category = 'Service call' WHERE entry_id = 'b3';",
              "DELETE FROM billing_entry WHERE entry_id = 'b2';"}},
            {"invoices stored issued and issued later",
             {"INSERT INTO invoice (invoice_id, job_id, account, payer_key, state, "
              "invoice_number, issue_date, subtotal_cents, tax_cents, total_cents, "
              "recipient_name, created_by_user_id, issued_by_user_id, created_at, updated_at, "
              "issued_at) VALUES ('i1', 'j1', 'customer', 'customer:c1', 'issued', 'INV-1', "
              "'2025-01-02', 1000, 0, 1000, 'Ann Lee', 'u1', 'u1', 'x', 'x', 'x');",
              "INSERT INTO invoice (invoice_id, job_id, account, payer_key, state, "
              "subtotal_cents, tax_cents, total_cents, recipient_name, created_by_user_id, "
              "created_at, updated_at) VALUES ('i2', 'j1', 'customer', 'customer:c1', 'draft', "
              "700, 0, 700, 'Ann Lee', 'u1', 'x', 'x'), ('i3', 'j2', 'customer', 'customer:c2', "
              "'draft', 50, 0, 50, 'Bo Ek', 'u1', 'x', 'x');",
              "UPDATE invoice SET state = 'issued', invoice_number = 'INV-2', issue_date = "
              "'2025-01-03', issued_by_user_id = 'u1', issued_at = 'x' WHERE invoice_id = "
              "'i2';"}},
            {"a payment allocated",
             {"INSERT INTO billing_entry (entry_id, job_id, entry_date, account, category, "
              "amount_cents, created_at, updated_at) VALUES ('b5', 'j1', '2025-01-04', "
              "'customer', 'Payment', -400, 'x', 'x'), ('b6', 'j1', '2025-01-04', 'customer', "
              "'Payment', -200, 'x', 'x'), ('b7', 'j2', '2025-01-04', 'customer', 'Payment', "
              "-100, 'x', 'x');",
              "INSERT INTO account_payment (payment_id, payer_key, account, amount_cents, "
              "unapplied_cents, state, created_by_user_id, created_at) VALUES ('p1', "
              "'customer:c1', 'customer', 600, 0, 'posted', 'u1', 'x'), ('p2', 'customer:c1', "
              "'customer', 100, 0, 'posted', 'u1', 'x');",
              "INSERT INTO payment_allocation (allocation_id, payment_id, invoice_id, "
              "amount_cents, generated_entry_id, created_at) VALUES ('pa1', 'p1', 'i1', 400, "
              "'b5', 'x'), ('pa2', 'p1', 'i2', 200, 'b6', 'x'), ('pa3', 'p2', 'i1', 100, 'b7', "
              "'x');"}},
            {"allocations changed and moved",
             {"UPDATE payment_allocation SET amount_cents = 300 WHERE allocation_id = 'pa1';",
              "UPDATE payment_allocation SET invoice_id = 'i2' WHERE allocation_id = 'pa3';"}},
            {"a payment voided",
             {"UPDATE account_payment SET state = 'voided', voided_by_user_id = 'u1', voided_at "
              "= 'x' WHERE payment_id = 'p1';"}},
            {"an allocation deleted",
             {"DELETE FROM payment_allocation WHERE allocation_id = 'pa3';"}},
        };
        // Everything derived is checked after each group, not only at the end, so an error that a
        // later write would cover up is still seen, and the label names the write that caused it.
        for (const auto& [what, statements] : writes) {
            executeEach(db(), statements);
            const QByteArray step = QByteArray("after ") + what;
            // The columns are named in the order in which recomputedSearchRows() builds its keys,
            // since the two lists are compared as text.
            const QStringList searchRows =
                officeImagesOf(db(), "SELECT job_id, job_text, service_text, billing_text FROM "
                                     "job_search_text ORDER BY job_id;");
            QVERIFY2(searchRows == recomputedSearchRows(db()),
                     (step + ": " + searchRows.join(u'\n').toUtf8()).constData());
            // Each search row must pair with the job_search_key row of the same key and the same
            // job, so the joined count equals the number of search rows. The key column has a
            // different name on each engine, hence the lookup in the dialect.
            QVERIFY2(count("SELECT count(*) AS n FROM job_search_text t JOIN job_search_key k ON "
                           "k.search_key = t." +
                           std::string(sqlDialect(db().engine()).searchKey) +
                           " AND k.job_id = t.job_id;") == searchRows.size(),
                     step.constData());
            // A stale row fails this as much as a wrong sum. After b4 moves to j1, j2 has no
            // entries, the recomputed list has no row for it, and the stored table must have
            // dropped its row too.
            QVERIFY2(officeImagesOf(db(), "SELECT * FROM job_ledger_total ORDER BY job_id;") ==
                         recomputedLedgerTotals(db()),
                     step.constData());
            // Drafts must not appear here. For i1 with a total of 1000 the open amount goes from
            // 1000 to 500 when 400 and 100 are allocated, to 700 when the first becomes 300 and
            // the second moves to i2, and back to 1000 when payment p1 is voided.
            QVERIFY2(
                officeImagesOf(db(), "SELECT * FROM invoice_open_balance ORDER BY invoice_id;") ==
                    recomputedOpenBalances(db()),
                step.constData());
        }
        // The writes reached every derived table, so the comparisons above
        // compared something.
        QCOMPARE(count("SELECT count(*) AS n FROM job_search_text;"), 2);
        // For j1 the entries left are 1250, 700 and 200, giving revenue 2150, and costs of 300 and
        // 450, giving 750; the payments of 400 and 200 bring the balance to 1550. For j2 only the
        // payment of 100 is left, so revenue is 0 and the balance -100.
        QCOMPARE(officeImagesOf(db(), "SELECT * FROM job_ledger_total ORDER BY job_id;"),
                 (QStringList{u"{\"job_id\":\"j1\",\"revenue_cents\":2150,\"cost_cents\":750,"
                              u"\"balance_cents\":1550}"_s,
                              u"{\"job_id\":\"j2\",\"revenue_cents\":0,\"cost_cents\":0,"
                              u"\"balance_cents\":-100}"_s}));
        // With p1 voided and the allocation of p2 deleted, nothing posted is left against either
        // invoice, so both owe their full totals again. The draft i3 has no row.
        QCOMPARE(officeTextsOf(db(), "SELECT invoice_id || ' ' || open_cents AS t FROM "
                                     "invoice_open_balance ORDER BY invoice_id;"),
                 (QStringList{u"i1 1000"_s, u"i2 700"_s}));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included here, after
// the class definition it refers to.
TOLVANE_TEST_CLASS(OfficeSchemaTest)
#include "office_schema_test.moc"
