#include "platform/errors.h"
#include "storage/sqlite_connection.h"
#include "support/scoped_user_folders.h"
#include "support/test_registry.h"

#include <QTest>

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
