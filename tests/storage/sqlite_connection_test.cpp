#include "platform/errors.h"
#include "storage/instant.h"
#include "storage/sqlite_connection.h"
#include "support/scoped_user_folders.h"
#include "support/test_registry.h"

#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace tolvane;

class SqliteConnectionTest : public QObject {
    Q_OBJECT

private slots:
    void bindsValuesAsDataAndReadsColumnsByName() {
        test::ScopedUserFolders folders;
        SqliteConnection connection(folders.path(u"plain.db"_s));
        connection.execute("CREATE TABLE t (a TEXT, b INTEGER, c TEXT);");
        const QString hostile = u"x'); DROP TABLE t; --"_s;
        connection.execute("INSERT INTO t (a, b, c) VALUES (?, ?, ?);", {hostile, std::int64_t{-5}, nullptr});
        const auto row = connection.queryOne("SELECT c, b, a FROM t;", {}, [](const SqlRow& r) {
            return std::tuple(r.text("a"), r.integer("b"), r.optionalText("c"), r.toJson().dump());
        });
        QVERIFY(row);
        QCOMPARE(std::get<0>(*row), hostile);
        QCOMPARE(std::get<1>(*row), -5);
        QVERIFY(!std::get<2>(*row));
        QCOMPARE(QString::fromStdString(std::get<3>(*row)), u"{\"c\":null,\"b\":-5,\"a\":\"x'); DROP TABLE t; --\"}"_s);
        QVERIFY_THROWS_EXCEPTION(FormatError, connection.queryOne("SELECT a FROM t;", {}, [](const SqlRow& r) {
            return r.text("missing");
        }));
        QVERIFY_THROWS_EXCEPTION(InvalidArgument, connection.execute("SELECT ?;", {}));
    }

    // Each kind of read on one row: texts as stored, the engine's text of an
    // integer, timestamps in the written form and in any other, nulls only
    // where they are allowed, and columns asked for in any order.
    void readsEachKindOfColumnAndRefusesWhatItCannot() {
        test::ScopedUserFolders folders;
        SqliteConnection connection(folders.path(u"plain.db"_s));
        connection.execute(
            "CREATE TABLE t (first TEXT, empty TEXT, absent TEXT, number INTEGER, written TEXT,"
            " zoned TEXT, last TEXT);");
        connection.execute("INSERT INTO t VALUES (?, '', NULL, 42, ?, ?, ?);",
                           {u"Zoë 東京"_s, u"2025-03-05T14:07:09.120Z"_s,
                            u"2025-03-05T09:07:09+05:00"_s, u"end"_s});
        const auto read = [&](const std::function<void(const SqlRow&)>& check) {
            connection.forEachRow("SELECT * FROM t;", {}, check);
        };
        read([](const SqlRow& row) {
            QCOMPARE(row.text("last"), u"end"_s);
            QCOMPARE(row.text("first"), u"Zoë 東京"_s);
            QCOMPARE(row.optionalText("empty"), std::optional(QString()));
            QVERIFY(!row.optionalText("absent"));
            QCOMPARE(row.text("number"), u"42"_s);
            QCOMPARE(row.optionalInteger("number"), std::optional<std::int64_t>(42));
            QVERIFY(!row.optionalInteger("absent"));
            QCOMPARE(row.instant("written"), parseInstant(u"2025-03-05T14:07:09.120Z"_s));
            QCOMPARE(row.instant("zoned"), parseInstant(u"2025-03-05T04:07:09Z"_s));
            QVERIFY(!row.optionalInstant("absent"));
        });
        const std::vector<std::pair<std::function<void(const SqlRow&)>, QString>> refusals{
            {[](const SqlRow& row) { row.text("absent"); }, u"The column absent is null."_s},
            {[](const SqlRow& row) { row.instant("absent"); }, u"The column absent is null."_s},
            {[](const SqlRow& row) { row.integer("absent"); },
             u"The column absent does not hold an integer."_s},
            {[](const SqlRow& row) { row.integer("first"); },
             u"The column first does not hold an integer."_s},
            {[](const SqlRow& row) { row.instant("first"); }, u"Invalid date format: Zoë 東京"_s},
            {[](const SqlRow& row) { row.text("missing"); },
             u"The query has no column named missing."_s},
        };
        for (const auto& [reading, sentence] : refusals) {
            try {
                read(reading);
                QFAIL(qPrintable(u"No refusal: "_s + sentence));
            } catch (const FormatError& error) {
                QCOMPARE(error.displayText(), sentence);
            }
        }
    }

    // A cached statement is re-prepared by the engine after a schema change;
    // its column list must follow.
    void cachedStatementsSeeColumnsAddedLater() {
        test::ScopedUserFolders folders;
        SqliteConnection connection(folders.path(u"plain.db"_s));
        connection.execute("CREATE TABLE t (a TEXT);");
        connection.execute("INSERT INTO t (a) VALUES ('x');");
        const auto image = [&] {
            return connection.queryOne("SELECT * FROM t;", {}, [](const SqlRow& r) { return r.toJson().dump(); }).value();
        };
        QCOMPARE(image(), std::string("{\"a\":\"x\"}"));
        connection.execute("ALTER TABLE t ADD COLUMN b INTEGER NOT NULL DEFAULT 7;");
        QCOMPARE(image(), std::string("{\"a\":\"x\",\"b\":7}"));
    }

    void aStatementInUseCanRunAgainInsideItsOwnCallback() {
        test::ScopedUserFolders folders;
        SqliteConnection connection(folders.path(u"plain.db"_s));
        connection.execute("CREATE TABLE t (n INTEGER);");
        for (std::int64_t n : {1, 2}) connection.execute("INSERT INTO t (n) VALUES (?);", {n});
        std::int64_t sum = 0;
        connection.forEachRow("SELECT n FROM t ORDER BY n;", {}, [&](const SqlRow& outer) {
            connection.forEachRow("SELECT n FROM t ORDER BY n;", {}, [&](const SqlRow& inner) {
                sum += outer.integer("n") * inner.integer("n");
            });
        });
        QCOMPARE(sum, 9);
    }
};

TOLVANE_TEST_CLASS(SqliteConnectionTest)
#include "sqlite_connection_test.moc"
