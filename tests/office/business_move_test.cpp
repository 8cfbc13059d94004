/*
 * Tests moveBusinessToOffice, which copies a business from a desk's file database into an empty
 * office database on a server. Each case fills the file through MoveFixture, runs the move and
 * compares the two databases, or the office before and after. A finished move must carry over
 * every row and leave an office that can go on working. A refused, canceled or failed one must
 * leave the office as it was.
 */
#include "office_desk.h"

#include "jobs/jobs_fixture.h"
#include "jobs/office_test_database.h"
#include "storage/business_move.h"
#include "storage/postgres_schema.h"
#include "support/test_registry.h"

#include <QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

namespace {

// A desk's business on its file, with every kind of row, and an empty office
// database to move it into.
struct MoveFixture {
    // Both repositories act as the same user, set before any case writes through them.
    MoveFixture() {
        desk.setActingUser(QString::fromUtf16(actingUserId));
        office.setActingUser(QString::fromUtf16(actingUserId));
    }

    void writeBusiness() { writeSmallBusiness(file.database(), clock); }

    // Every row of the table on each engine, as sorted JSON images.
    static QStringList images(DatabaseConnection& connection, std::string_view sql) {
        // Without an ORDER BY the two engines may return rows in different orders. Sorting the
        // images makes the comparison independent of that, while repeated rows still count.
        QStringList rows;
        connection.forEachRow(sql, {}, [&](const SqlRow& row) {
            rows << QString::fromStdString(row.toJson().dump());
        });
        rows.sort();
        return rows;
    }

    // Members are built in this order and destroyed in reverse, so each database and the clock
    // must stay above the repositories that are constructed from them.
    TestDatabase file;
    FixedClock clock;
    SqlCipherCustomerJobRepository desk{file.database(), clock};
    OfficeTestDatabase officeDatabase;
    SqlCipherCustomerJobRepository office{officeDatabase, clock};
};

// Adds up the rows of the business tables only, not the derived ones, which is the total the move
// is expected to report. A table name cannot be a bound parameter, so it is joined into the
// statement.
std::int64_t rowsOfBusiness(DatabaseConnection& connection) {
    std::int64_t rows = 0;
    for (const std::string_view table : businessTables)
        rows += connection
                    .queryOne("SELECT count(*) AS n FROM " + std::string(table) + ";", {},
                              [](const SqlRow& row) { return row.integer("n"); })
                    .value_or(0);
    return rows;
}

} // namespace

class BusinessMoveTest : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this before each test function and data row, and a skip here keeps the body,
    // with its MoveFixture, from running.
    void init() {
        if (!storesOnServer())
            QSKIP("Moving a business needs an office server.");
    }

    void everyRowArrivesAsTheFileHoldsIt() {
        MoveFixture fixture;
        fixture.writeBusiness();
        DatabaseConnection& file = fixture.file.connection();
        DatabaseConnection& office = fixture.officeDatabase.connection();
        // Taken before the move, to show afterwards that moving only reads the file.
        const QString before = fixture.file.contents();

        // Starting at -1 makes the checks below fail if progress is never reported, as a row count
        // cannot be negative.
        std::int64_t lastCopied = -1;
        std::int64_t lastTotal = -1;
        const BusinessMoveResult result =
            moveBusinessToOffice(file, office, [&](std::int64_t copied, std::int64_t total) {
                lastCopied = copied;
                lastTotal = total;
                // Returning true lets the move go on; aCancelLeavesTheOfficeEmpty covers false.
                return true;
            });

        QVERIFY(!result.canceled);
        QCOMPARE(fixture.file.contents(), before);
        QCOMPARE(lastTotal, rowsOfBusiness(file));
        QCOMPARE(lastCopied, lastTotal);
        QCOMPARE(result.rowsCopied, lastTotal);
        for (const std::string_view table : businessTables) {
            // The file's columns; the server may add one it numbers itself.
            QStringList columns;
            file.forEachRow("SELECT name FROM pragma_table_info(?);", {QString::fromUtf8(table)},
                            [&](const SqlRow& row) { columns << row.text("name"); });
            const std::string all = "SELECT " + columns.join(u", "_s).toStdString() + " FROM " +
                                    std::string(table) + ";";
            const QStringList fileRows = MoveFixture::images(file, all);
            // Two empty tables would compare equal and prove nothing, so the small business must
            // put at least one row in each table.
            QVERIFY2(!fileRows.isEmpty(), table.data());
            QCOMPARE(MoveFixture::images(office, all), fileRows);
        }
        // The derived rows, as the file keeps them; search keys are numbered
        // by each engine itself.
        for (const std::string_view sql :
             {"SELECT job_id, job_text, service_text, billing_text FROM job_search_text;",
              "SELECT job_id FROM job_search_key;", "SELECT * FROM invoice_open_balance;",
              "SELECT * FROM job_ledger_total;"}) {
            const QStringList fileRows = MoveFixture::images(file, sql);
            QVERIFY2(!fileRows.isEmpty(), sql.data());
            QCOMPARE(MoveFixture::images(office, sql), fileRows);
        }
        // The audit keeps the order it was written in, for the report of a
        // past day.
        const auto auditOrder = [](DatabaseConnection& connection, std::string_view sql) {
            return connection.queryAll(sql, {},
                                       [](const SqlRow& row) { return row.text("audit_id"); });
        };
        const auto fileAudit =
            auditOrder(file, "SELECT audit_id FROM accounting_audit ORDER BY rowid;");
        // With only a row or two, a wrong order could pass by chance.
        QVERIFY(fileAudit.size() > 3);
        // The file is read by its rowid and the office by write_order, so the move has to insert
        // the audit rows in the file's order.
        QCOMPARE(auditOrder(office, "SELECT audit_id FROM accounting_audit ORDER BY write_order;"),
                 fileAudit);
        QCOMPARE(result.officeBooks, result.fileBooks);
        QCOMPARE(result.fileBooks.size(), std::size_t{2});
        // 12000 + 870 - 5000 leaves 7870 cents, the same open amount the payment further down
        // starts from.
        QCOMPARE(result.fileBooks[0].ledgerCents, std::int64_t{12000 + 870 - 5000});
        QVERIFY(result.fileBooks[1].openCents > 0);
        // The result lists the derived tables as well, although rowsCopied counts only the rows of
        // the business tables.
        QCOMPARE(result.tables.size(), businessTables.size() + derivedTables.size());

        // The office's stores carry on with the moved business.
        const auto found = fixture.office.searchJobs(u"frigid{aire}"_s,
                                                     JobAddressSearchScope::service, std::nullopt);
        QCOMPARE(found.size(), std::size_t{1});
        QCOMPARE(found.front().job.job_id, u"j-agency"_s);
        // Selecting a constant gives one image per matching row, so the size of the list is the
        // number of invoices still open.
        const std::int64_t openBefore =
            MoveFixture::images(office, "SELECT 1 FROM invoice_open_balance WHERE open_cents > 0;")
                .size();
        // Paying 2000 of the open 7870 leaves 5870. The invoice stays open, so the count of open
        // invoices must not change; a second balance row for it would raise the count. If the
        // balance row were missing, the -1 fallback would fail the comparison.
        fixture.office.postPayment(BillingAccount::customer, 2000, u"j-home"_s, u"CHK 13"_s);
        QCOMPARE(office
                     .queryOne("SELECT open_cents FROM invoice_open_balance i JOIN invoice v ON "
                               "v.invoice_id = i.invoice_id WHERE v.job_id = 'j-home';",
                               {}, [](const SqlRow& row) { return row.integer("open_cents"); })
                     .value_or(-1),
                 std::int64_t{12000 + 870 - 5000 - 2000});
        QCOMPARE(
            MoveFixture::images(office, "SELECT 1 FROM invoice_open_balance WHERE open_cents > 0;")
                .size(),
            openBefore);
    }

    void anOfficeHoldingABusinessIsRefusedAndLeftAsItWas() {
        MoveFixture fixture;
        fixture.writeBusiness();
        // One job is enough to make the office count as holding a business.
        fixture.office.createJobBundle(
            newCustomerBundle(ada, home, jobRecord(u"j-office"_s, ada, u"1000033"_s, home)));
        const QStringList before = fixture.officeDatabase.dump();

        try {
            moveBusinessToOffice(fixture.file.connection(), fixture.officeDatabase.connection());
            // QFAIL leaves the test here, so the dump is compared only after the move has thrown.
            QFAIL("the move went ahead");
        } catch (const StateError& error) {
            QCOMPARE(error.sentence(), QString::fromUtf16(officeNotEmptySentence));
        }
        QCOMPARE(fixture.officeDatabase.dump(), before);
    }

    void aCancelLeavesTheOfficeEmpty_data() {
        QTest::addColumn<std::int64_t>("cancelAfter");
        QTest::newRow("before any row") << std::int64_t{0};
        QTest::newRow("part-way") << std::int64_t{10};
    }

    // The callback asks to stop once the copied count reaches cancelAfter. With 0 the first report
    // already cancels, since 0 < 0 is false; with 10 the move runs on until at least ten rows are
    // copied.
    void aCancelLeavesTheOfficeEmpty() {
        QFETCH(std::int64_t, cancelAfter);
        MoveFixture fixture;
        fixture.writeBusiness();
        const QStringList empty = fixture.officeDatabase.dump();

        std::int64_t seen = -1;
        std::int64_t rowsInAll = 0;
        const BusinessMoveResult result =
            moveBusinessToOffice(fixture.file.connection(), fixture.officeDatabase.connection(),
                                 [&](std::int64_t copied, std::int64_t total) {
                                     seen = copied;
                                     rowsInAll = total;
                                     return copied < cancelAfter;
                                 });

        QVERIFY(result.canceled);
        // Fails if the callback was never called, because seen would still be -1.
        QVERIFY(seen >= cancelAfter);
        // The stop has to come while rows remain, so the small business must hold more rows than
        // the largest cancelAfter.
        QVERIFY(seen < rowsInAll);
        QCOMPARE(fixture.officeDatabase.dump(), empty);
        // Nothing stays behind that would refuse the next move.
        QVERIFY(
            !moveBusinessToOffice(fixture.file.connection(), fixture.officeDatabase.connection())
                 .canceled);
    }

    void aRowTheServerRefusesLeavesTheOfficeEmpty() {
        MoveFixture fixture;
        fixture.writeBusiness();
        DatabaseConnection& office = fixture.officeDatabase.connection();
        // Stands for a row the server will not take, late in the move.
        office.execute("CREATE FUNCTION refuse_allocation() RETURNS trigger LANGUAGE plpgsql AS "
                       "$$ BEGIN RAISE EXCEPTION 'allocation refused here'; END; $$;");
        // A row trigger fires only when an allocation is inserted, so the move gets as far as that
        // table before it fails.
        office.execute("CREATE TRIGGER refuse_allocation BEFORE INSERT ON payment_allocation "
                       "FOR EACH ROW EXECUTE FUNCTION refuse_allocation();");
        // Taken once the function and trigger exist, so any difference later comes from the move
        // alone.
        const QStringList empty = fixture.officeDatabase.dump();

        try {
            moveBusinessToOffice(fixture.file.connection(), office);
            QFAIL("the move went ahead");
        } catch (const StateError& error) {
            // The sentence must name the table, pass on the server's own message and say that
            // nothing was moved.
            QVERIFY2(error.sentence().contains(u"payment_allocation"_s),
                     qPrintable(error.sentence()));
            QVERIFY2(error.sentence().contains(u"allocation refused here"_s),
                     qPrintable(error.sentence()));
            QVERIFY2(error.sentence().contains(u"nothing was moved"_s),
                     qPrintable(error.sentence()));
        }
        QCOMPARE(fixture.officeDatabase.dump(), empty);
    }
};

TOLVANE_TEST_CLASS(BusinessMoveTest)

#include "business_move_test.moc"
