#include "platform/errors.h"
#include "storage/postgres_connection.h"
#include "storage/sqlite_connection.h"
#include "storage/transaction.h"
#include "support/scoped_user_folders.h"
#include "support/test_registry.h"
#include "throwaway_server.h"

#include <QTest>

#include <sqlcipher/sqlite3.h>

#include <climits>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;
using namespace tolvane;

namespace {

// Opens connections to one empty database of an engine.
class EngineUnderTest {
public:
    virtual ~EngineUnderTest() = default;
    virtual std::unique_ptr<DatabaseConnection> connect() = 0;
};

// An encrypted file in a temporary folder.
class FileEngine final : public EngineUnderTest {
public:
    std::unique_ptr<DatabaseConnection> connect() override {
        auto connection = std::make_unique<SqliteConnection>(m_folders.path(u"office.db"_s));
        connection->executeOnce("PRAGMA key = \"x'000102030405060708090a0b0c0d0e0f"
                                "101112131415161718191a1b1c1d1e1f'\";");
        return connection;
    }

private:
    test::ScopedUserFolders m_folders;
};

// The throwaway server the environment names, emptied for each case.
class ServerEngine final : public EngineUnderTest {
public:
    std::unique_ptr<DatabaseConnection> connect() override { return m_server.connect(); }

private:
    test::ThrowawayServer m_server;
};

std::int64_t countRows(DatabaseConnection& connection, std::string_view sql) {
    return connection.queryOne(sql, {}, [](const SqlRow& row) { return row.integer("n"); }).value();
}

} // namespace

// The same cases on the file engine and on a PostgreSQL server. The server
// rows run when the environment names a throwaway server (the
// storage_postgresql test entry starts one with pg_virtualenv).
class DatabaseConnectionTest : public QObject {
    Q_OBJECT

private:
    QString m_engineName;
    std::unique_ptr<EngineUnderTest> m_engine;
    std::unique_ptr<DatabaseConnection> m_connection;

    DatabaseConnection& db() { return *m_connection; }
    bool onServer() const { return m_engineName == u"postgresql"_s; }

private slots:
    void initTestCase_data() {
        QTest::addColumn<QString>("engine");
        QTest::newRow("file") << u"file"_s;
        QTest::newRow("postgresql") << u"postgresql"_s;
    }

    void init() {
        QFETCH_GLOBAL(QString, engine);
        m_engineName = engine;
        if (onServer()) {
            const QString unavailable = test::throwawayServerUnavailableReason();
            if (!unavailable.isEmpty())
                QSKIP(qPrintable(unavailable));
            m_engine = std::make_unique<ServerEngine>();
        } else {
            m_engine = std::make_unique<FileEngine>();
        }
        m_connection = m_engine->connect();
        db().execute("CREATE TABLE t (id BIGINT PRIMARY KEY, label TEXT, amount BIGINT);");
    }

    void cleanup() {
        m_connection.reset();
        m_engine.reset();
    }

    void textIsBoundAndReadAsIs_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("unicode") << u"Zoë 東京 🚐 Ünïcödé"_s;
        QTest::newRow("empty") << u""_s;
        QTest::newRow("quotes") << u"It's \"quoted\" \\ back\\slash"_s;
        QTest::newRow("question mark") << u"?"_s;
        QTest::newRow("sql") << u"x'); DROP TABLE t; --"_s;
        QTest::newRow("placeholder") << u"$1 $2"_s;
        QTest::newRow("lines") << u"first\nsecond\r\n\ttab"_s;
    }
    void textIsBoundAndReadAsIs() {
        QFETCH(QString, text);
        db().execute("INSERT INTO t (id, label) VALUES (?, ?);", {std::int64_t{1}, text});
        db().forEachRow("SELECT label FROM t WHERE label = ?;", {text}, [&](const SqlRow& row) {
            QCOMPARE(row.text("label"), text);
            QCOMPARE(row.utf8("label"), text.toUtf8());
            QCOMPARE(row.optionalText("label"), std::optional(text));
            QVERIFY(!row.isNull("label"));
            QCOMPARE(QString::fromStdString(row.toJson().dump()),
                     QString::fromStdString(
                         nlohmann::ordered_json{{"label", text.toStdString()}}.dump()));
        });
        QCOMPARE(countRows(db(), "SELECT count(*) AS n FROM t;"), 1);
        const auto echoed = db().queryOne("SELECT ? AS echoed;", {text},
                                          [](const SqlRow& row) { return row.text("echoed"); });
        QCOMPARE(echoed, std::optional(text));
    }

    void integersKeepAllSixtyFourBits_data() {
        QTest::addColumn<qint64>("number");
        QTest::newRow("min") << std::numeric_limits<qint64>::min();
        QTest::newRow("max") << std::numeric_limits<qint64>::max();
        QTest::newRow("zero") << qint64{0};
        QTest::newRow("minus one") << qint64{-1};
        QTest::newRow("past a double") << (qint64{1} << 53) + 1;
    }
    void integersKeepAllSixtyFourBits() {
        QFETCH(qint64, number);
        db().execute("INSERT INTO t (id, amount) VALUES (?, ?);",
                     {std::int64_t{1}, std::int64_t{number}});
        db().forEachRow(
            "SELECT amount FROM t WHERE amount = ?;", {std::int64_t{number}},
            [&](const SqlRow& row) {
                QCOMPARE(row.integer("amount"), number);
                QCOMPARE(row.optionalInteger("amount"), std::optional<std::int64_t>(number));
                QCOMPARE(row.text("amount"), QString::number(number));
                QCOMPARE(row.toJson().dump(), "{\"amount\":" + std::to_string(number) + "}");
            });
        QCOMPARE(countRows(db(), "SELECT count(*) AS n FROM t;"), 1);
        const auto echoed = db().queryOne("SELECT ? AS echoed;", {std::int64_t{number}},
                                          [](const SqlRow& row) { return row.integer("echoed"); });
        QCOMPARE(echoed, std::optional<std::int64_t>(number));
    }

    void nullsAreBoundAndReadOnlyWhereAllowed() {
        db().execute("INSERT INTO t (id, label, amount) VALUES (?, ?, ?);",
                     {std::int64_t{1}, nullptr, optionalInteger(std::nullopt)});
        db().forEachRow("SELECT amount, label, id FROM t;", {}, [](const SqlRow& row) {
            QVERIFY(row.isNull("label"));
            QVERIFY(row.isNull("amount"));
            QVERIFY(!row.optionalText("label"));
            QVERIFY(!row.optionalInteger("amount"));
            QVERIFY(!row.optionalInstant("label"));
            QCOMPARE(row.integer("id"), 1);
            QCOMPARE(row.toJson().dump(), std::string("{\"amount\":null,\"label\":null,\"id\":1}"));
            const std::vector<std::pair<std::function<void()>, QString>> refusals{
                {[&] { row.text("label"); }, u"The column label is null."_s},
                {[&] { row.utf8("label"); }, u"The column label is null."_s},
                {[&] { row.integer("amount"); }, u"The column amount does not hold an integer."_s},
                {[&] { row.integer("label"); }, u"The column label does not hold an integer."_s},
            };
            for (const auto& [reading, sentence] : refusals) {
                try {
                    reading();
                    QFAIL(qPrintable(u"No refusal: "_s + sentence));
                } catch (const FormatError& error) {
                    QCOMPARE(error.displayText(), sentence);
                }
            }
        });
        db().execute("INSERT INTO t (id, label) VALUES (2, 'text');");
        db().forEachRow("SELECT label FROM t WHERE id = 2;", {}, [](const SqlRow& row) {
            QVERIFY_THROWS_EXCEPTION(FormatError, row.integer("label"));
        });
    }

    // Columns are found by name in any order; a name the query lacks and a
    // wrong number of values are refused.
    void columnsAreReadByNameOnly() {
        db().execute("INSERT INTO t (id, label, amount) VALUES (7, 'seven', 70);");
        db().forEachRow("SELECT amount, id, label FROM t;", {}, [](const SqlRow& row) {
            QCOMPARE(row.text("label"), u"seven"_s);
            QCOMPARE(row.integer("id"), 7);
            QCOMPARE(row.integer("amount"), 70);
            QCOMPARE(row.text("label"), u"seven"_s);
            try {
                row.text("missing");
                QFAIL("a missing column was read");
            } catch (const FormatError& error) {
                QCOMPARE(error.displayText(), u"The query has no column named missing."_s);
            }
        });
        QVERIFY_THROWS_EXCEPTION(InvalidArgument, db().execute("SELECT ? AS a;", {}));
        QVERIFY_THROWS_EXCEPTION(InvalidArgument,
                                 db().execute("SELECT 1 AS a;", {std::int64_t{1}}));
    }

    // A `?` inside a literal, a quoted name or a comment is text, not a
    // parameter.
    void questionMarksOutsideParametersStayText() {
        const auto row =
            db().queryOne("SELECT '?' AS literal, 'it''s ?' AS doubled, ? AS bound, 2 AS \"why?\" "
                          "/* ? */ -- ?\n;",
                          {u"value"_s}, [](const SqlRow& r) {
                              return std::tuple(r.text("literal"), r.text("doubled"),
                                                r.text("bound"), r.integer("why?"));
                          });
        QVERIFY(row);
        QCOMPARE(std::get<0>(*row), u"?"_s);
        QCOMPARE(std::get<1>(*row), u"it's ?"_s);
        QCOMPARE(std::get<2>(*row), u"value"_s);
        QCOMPARE(std::get<3>(*row), 2);
    }

    void changesCountsTheRowsOfTheLastWrite() {
        for (std::int64_t id : {1, 2, 3})
            db().execute("INSERT INTO t (id, amount) VALUES (?, ?);", {id, id * 10});
        QCOMPARE(db().changes(), 1);
        db().execute("UPDATE t SET label = 'big' WHERE amount > ?;", {std::int64_t{15}});
        QCOMPARE(db().changes(), 2);
        // A read leaves the count of the last write.
        QCOMPARE(countRows(db(), "SELECT count(*) AS n FROM t;"), 3);
        QCOMPARE(db().changes(), 2);
        db().execute("DELETE FROM t WHERE amount > ?;", {std::int64_t{1000}});
        QCOMPARE(db().changes(), 0);
        db().execute("DELETE FROM t;");
        QCOMPARE(db().changes(), 3);
    }

    void constraintViolationsAreDatabaseErrors_data() {
        QTest::addColumn<QByteArray>("statement");
        QTest::addColumn<int>("fileCode");
        QTest::addColumn<QString>("serverState");
        QTest::newRow("unique") << QByteArray("INSERT INTO t (id) VALUES (1);")
                                << SQLITE_CONSTRAINT_PRIMARYKEY << u"23505"_s;
        QTest::newRow("not null") << QByteArray("INSERT INTO u (id, name) VALUES (2, NULL);")
                                  << SQLITE_CONSTRAINT_NOTNULL << u"23502"_s;
        QTest::newRow("check") << QByteArray("INSERT INTO u (id, name) VALUES (3, '');")
                               << SQLITE_CONSTRAINT_CHECK << u"23514"_s;
    }
    void constraintViolationsAreDatabaseErrors() {
        QFETCH(QByteArray, statement);
        QFETCH(int, fileCode);
        QFETCH(QString, serverState);
        db().execute("CREATE TABLE u (id BIGINT PRIMARY KEY, name TEXT NOT NULL "
                     "CHECK (length(name) > 0));");
        db().execute("INSERT INTO t (id) VALUES (1);");
        try {
            db().execute(statement.toStdString());
            QFAIL("the constraint let the row in");
        } catch (const DatabaseError& error) {
            QVERIFY(!error.message().isEmpty());
            if (onServer()) {
                QCOMPARE(error.sqlState(), serverState);
            } else {
                QCOMPARE(error.code(), fileCode);
                QVERIFY(error.sqlState().isEmpty());
            }
        }
        // The connection goes on working after the failure.
        QCOMPARE(countRows(db(), "SELECT count(*) AS n FROM t;"), 1);
    }

    void aTransactionCommitsAllOrNothing() {
        bool openInside = false;
        const int result = runInTransaction(db(), [&](DatabaseConnection& connection) {
            connection.execute("INSERT INTO t (id) VALUES (1);");
            openInside = connection.inTransaction();
            connection.execute("INSERT INTO t (id) VALUES (2);");
            return 7;
        });
        QCOMPARE(result, 7);
        QVERIFY(openInside);
        QVERIFY(!db().inTransaction());
        QCOMPARE(countRows(db(), "SELECT count(*) AS n FROM t;"), 2);

        try {
            runInTransaction(db(), [](DatabaseConnection& connection) {
                connection.execute("INSERT INTO t (id) VALUES (3);");
                throw InvalidArgument(u"amount"_s, u"-1"_s);
            });
            QFAIL("expected the body's error");
        } catch (const InvalidArgument& error) {
            QCOMPARE(error.displayText(), u"Invalid argument (amount): -1"_s);
        }
        // An engine failure midway takes the statements before it along.
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 runInTransaction(db(), [](DatabaseConnection& connection) {
                                     connection.execute("INSERT INTO t (id) VALUES (4);");
                                     connection.execute("INSERT INTO t (id) VALUES (1);");
                                 }));
        QVERIFY(!db().inTransaction());
        QCOMPARE(countRows(db(), "SELECT count(*) AS n FROM t;"), 2);
    }

    // Another desk changes the row a write transaction has read. The server
    // runs the body again on the new value, up to writeTransactionAttempts
    // times in all, waiting a little longer each time; the file
    // holds its write lock from the start, so the other desk is refused
    // instead and the body runs once.
    void anotherDesksWriteToTheSameRow_data() {
        QTest::addColumn<int>("otherDeskWrites");
        QTest::addColumn<int>("serverAttempts");
        QTest::addColumn<qint64>("serverAmount");
        QTest::addColumn<bool>("serverGivesUp");
        QTest::newRow("once") << 1 << 2 << qint64{11} << false;
        QTest::newRow("every time")
            << INT_MAX << writeTransactionAttempts << qint64{10 * writeTransactionAttempts} << true;
    }
    void anotherDesksWriteToTheSameRow() {
        QFETCH(int, otherDeskWrites);
        QFETCH(int, serverAttempts);
        QFETCH(qint64, serverAmount);
        QFETCH(bool, serverGivesUp);
        db().execute("INSERT INTO t (id, amount) VALUES (1, 0);");
        const auto otherDesk = m_engine->connect();
        int attempts = 0;
        int otherDeskRefusals = 0;
        const auto addOne = [&](DatabaseConnection& connection) {
            ++attempts;
            const std::int64_t amount =
                connection
                    .queryOne("SELECT amount FROM t WHERE id = 1;", {},
                              [](const SqlRow& row) { return row.integer("amount"); })
                    .value();
            if (attempts <= otherDeskWrites) {
                try {
                    otherDesk->execute("UPDATE t SET amount = amount + 10 WHERE id = 1;");
                } catch (const DatabaseError& error) {
                    QCOMPARE(error.code(), SQLITE_BUSY);
                    ++otherDeskRefusals;
                }
            }
            connection.execute("UPDATE t SET amount = ? WHERE id = 1;", {amount + 1});
        };
        bool gaveUp = false;
        try {
            runInTransaction(db(), addOne);
        } catch (const StateError& error) {
            QCOMPARE(error.sentence(),
                     u"Other desks kept changing the same records, so this change was not "
                     "saved. Try again."_s);
            gaveUp = true;
        } catch (const DatabaseError& error) {
            QFAIL(qPrintable(u"The transaction failed: "_s + error.message()));
        }
        QVERIFY(!db().inTransaction());
        const std::int64_t amount = countRows(db(), "SELECT amount AS n FROM t WHERE id = 1;");
        if (onServer()) {
            QCOMPARE(attempts, serverAttempts);
            QCOMPARE(gaveUp, serverGivesUp);
            QCOMPARE(otherDeskRefusals, 0);
            QCOMPARE(amount, serverAmount);
        } else {
            QCOMPARE(attempts, 1);
            QVERIFY(!gaveUp);
            QCOMPARE(otherDeskRefusals, 1);
            QCOMPARE(amount, 1);
        }
    }

    void aStatementCanRunAgainInsideItsOwnCallback() {
        for (std::int64_t id : {1, 2})
            db().execute("INSERT INTO t (id, amount) VALUES (?, ?);", {id, id});
        std::int64_t sum = 0;
        db().forEachRow("SELECT amount FROM t ORDER BY id;", {}, [&](const SqlRow& outer) {
            db().forEachRow("SELECT amount FROM t ORDER BY id;", {}, [&](const SqlRow& inner) {
                sum += outer.integer("amount") * inner.integer("amount");
            });
        });
        QCOMPARE(sum, 9);
    }

    // A query kept prepared follows a table that gains a column.
    void cachedQueriesSeeColumnsAddedLater() {
        db().execute("INSERT INTO t (id, label) VALUES (1, 'x');");
        const auto image = [&] {
            return db()
                .queryOne("SELECT * FROM t;", {}, [](const SqlRow& r) { return r.toJson().dump(); })
                .value();
        };
        QCOMPARE(image(), std::string("{\"id\":1,\"label\":\"x\",\"amount\":null}"));
        db().execute("ALTER TABLE t ADD COLUMN extra BIGINT NOT NULL DEFAULT 7;");
        QCOMPARE(image(), std::string("{\"id\":1,\"label\":\"x\",\"amount\":null,\"extra\":7}"));
    }

    // The server stops while a connection is open: statements fail with a
    // sentence until it is back, then the same connection works again.
    void aServerThatGoesAwayIsReachedAgain() {
        if (!onServer())
            QSKIP("A file has no server to lose.");
        if (qEnvironmentVariableIsEmpty("PGVERSION"))
            QSKIP("Stopping the server needs the throwaway cluster of pg_virtualenv.");
        const char* count = "SELECT count(*) AS n FROM t WHERE amount = ?;";
        db().execute("INSERT INTO t (id, amount) VALUES (1, 5);");
        QCOMPARE(db().queryOne(count, {std::int64_t{5}},
                               [](const SqlRow& row) { return row.integer("n"); }),
                 std::optional<std::int64_t>(1));

        QVERIFY(test::controlThrowawayServer(u"stop"_s));
        // Later cases need the server, whatever happens here.
        struct Restart {
            ~Restart() {
                if (!started)
                    test::controlThrowawayServer(u"start"_s);
            }
            bool started = false;
        } restart;
        for (int tries = 0; tries < 2; ++tries) {
            try {
                db().execute(count, {std::int64_t{5}});
                QFAIL("a statement ran on a stopped server");
            } catch (const DatabaseError& error) {
                QCOMPARE(error.message(),
                         u"The database server cannot be reached. Try again when it is running."_s);
                QCOMPARE(error.sqlState(), u"08006"_s);
            }
        }
        QVERIFY(!db().inTransaction());

        QVERIFY(test::controlThrowawayServer(u"start"_s));
        restart.started = true;
        try {
            // The query prepared before the stop runs again.
            QCOMPARE(db().queryOne(count, {std::int64_t{5}},
                                   [](const SqlRow& row) { return row.integer("n"); }),
                     std::optional<std::int64_t>(1));
        } catch (const DatabaseError& error) {
            QFAIL(qPrintable(u"The server was not reached again: "_s + error.message()));
        }
        runInTransaction(db(), [](DatabaseConnection& connection) {
            connection.execute("INSERT INTO t (id, amount) VALUES (2, 5);");
        });
        QCOMPARE(countRows(db(), "SELECT count(*) AS n FROM t;"), 2);
    }
};

TOLVANE_TEST_CLASS(DatabaseConnectionTest)

// What is handed to libpq, judged without a server.
class PostgresSettingsTest : public QObject {
    Q_OBJECT

private slots:
    void anUnencryptedServerElsewhereIsRefused_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("sslMode");
        QTest::addColumn<QString>("caFile");
        QTest::addColumn<bool>("allowInsecure");
        QTest::addColumn<QString>("environmentHost");
        // The sslmode handed to libpq, or empty when the settings are refused.
        QTest::addColumn<QString>("expectedMode");
        const QString none;
        const QString ca = u"/etc/tolvane/office-ca.pem"_s;
        QTest::newRow("remote, no mode")
            << u"db.example.com"_s << none << none << false << none << none;
        QTest::newRow("remote, disable")
            << u"db.example.com"_s << u"disable"_s << none << false << none << none;
        QTest::newRow("remote, allow")
            << u"db.example.com"_s << u"allow"_s << none << false << none << none;
        QTest::newRow("remote, prefer")
            << u"db.example.com"_s << u"prefer"_s << none << false << none << none;
        QTest::newRow("remote address")
            << u"203.0.113.7"_s << none << none << false << none << none;
        QTest::newRow("one remote in a list")
            << u"localhost,db.example.com"_s << none << none << false << none << none;
        QTest::newRow("empty host, remote PGHOST")
            << none << none << none << false << u"db.example.com"_s << none;
        QTest::newRow("remote, require")
            << u"db.example.com"_s << u"require"_s << none << false << none << u"require"_s;
        QTest::newRow("remote, CA file")
            << u"db.example.com"_s << none << ca << false << none << u"verify-full"_s;
        QTest::newRow("CA file over a weaker mode")
            << u"db.example.com"_s << u"disable"_s << ca << false << none << u"verify-full"_s;
        QTest::newRow("remote, insecure allowed")
            << u"db.example.com"_s << none << none << true << none << u"prefer"_s;
        QTest::newRow("localhost")
            << u"localhost"_s << none << none << false << none << u"prefer"_s;
        QTest::newRow("loopback v4")
            << u"127.0.0.1"_s << u"disable"_s << none << false << none << u"disable"_s;
        QTest::newRow("loopback v6") << u"::1"_s << none << none << false << none << u"prefer"_s;
        QTest::newRow("socket folder")
            << u"/var/run/postgresql"_s << none << none << false << none << u"prefer"_s;
        QTest::newRow("local CA file")
            << u"localhost"_s << u"require"_s << ca << false << none << u"verify-full"_s;
    }
    void anUnencryptedServerElsewhereIsRefused() {
        QFETCH(QString, host);
        QFETCH(QString, sslMode);
        QFETCH(QString, caFile);
        QFETCH(bool, allowInsecure);
        QFETCH(QString, environmentHost);
        QFETCH(QString, expectedMode);
        test::ScopedUserFolders folders;
        folders.setVariable("PGHOST", environmentHost.isEmpty() ? std::nullopt
                                                                : std::optional(environmentHost));
        folders.setVariable("PGHOSTADDR", std::nullopt);
        PostgresSettings settings;
        settings.host = host;
        settings.databaseName = u"office' host=evil.example.com"_s;
        settings.user = u"desk"_s;
        settings.password = u"pa ss'word"_s;
        settings.sslMode = sslMode;
        settings.caFile = caFile;
        settings.allowInsecureRemote = allowInsecure;
        if (expectedMode.isEmpty()) {
            for (const auto& attempt : std::vector<std::function<void()>>{
                     [&] { postgresConnectionKeywords(settings); },
                     // Refused before any name lookup or connection.
                     [&] { PostgresConnection connection(settings); }}) {
                try {
                    attempt();
                    QFAIL("an unencrypted remote server was accepted");
                } catch (const StateError& error) {
                    QCOMPARE(error.sentence(), u"The database server is on another computer and "
                                               "the connection to it would not be encrypted."_s);
                }
            }
            return;
        }
        const auto keywords = postgresConnectionKeywords(settings);
        const auto valueOf = [&](const char* keyword) -> std::optional<QByteArray> {
            std::optional<QByteArray> found;
            for (const auto& [name, value] : keywords) {
                if (name == keyword) {
                    if (found)
                        return QByteArray("twice");
                    found = value;
                }
            }
            return found;
        };
        QCOMPARE(valueOf("sslmode"), std::optional(expectedMode.toUtf8()));
        QCOMPARE(valueOf("sslrootcert"),
                 caFile.isEmpty() ? std::nullopt : std::optional(caFile.toUtf8()));
        QCOMPARE(valueOf("host"), host.isEmpty() ? std::nullopt : std::optional(host.toUtf8()));
        // Each value stays whole in its own keyword.
        QCOMPARE(valueOf("dbname"), std::optional(QByteArray("office' host=evil.example.com")));
        QCOMPARE(valueOf("password"), std::optional(QByteArray("pa ss'word")));
        QCOMPARE(valueOf("client_encoding"), std::optional(QByteArray("UTF8")));
    }

    void placeholdersAreNumberedOutsideTextOnly_data() {
        QTest::addColumn<QByteArray>("sql");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<int>("count");
        QTest::newRow("plain") << QByteArray("SELECT a FROM t WHERE a = ? AND b = ?;")
                               << QByteArray("SELECT a FROM t WHERE a = $1 AND b = $2;") << 2;
        QTest::newRow("literal") << QByteArray("SELECT '?', 'it''s ?' || ?")
                                 << QByteArray("SELECT '?', 'it''s ?' || $1") << 1;
        QTest::newRow("escape string")
            << QByteArray("SELECT E'\\'?', ?") << QByteArray("SELECT E'\\'?', $1") << 1;
        QTest::newRow("quoted name") << QByteArray("SELECT \"a?\"\"b\" FROM t WHERE c = ?")
                                     << QByteArray("SELECT \"a?\"\"b\" FROM t WHERE c = $1") << 1;
        QTest::newRow("comments") << QByteArray("SELECT ? -- what?\n, /* a /* ? */ ? */ ?")
                                  << QByteArray("SELECT $1 -- what?\n, /* a /* ? */ ? */ $2") << 2;
        QTest::newRow("dollar quoted") << QByteArray("SELECT $$?$$, $tag$ '? $$ $tag$, ?")
                                       << QByteArray("SELECT $$?$$, $tag$ '? $$ $tag$, $1") << 1;
        QTest::newRow("unterminated literal")
            << QByteArray("SELECT ?, 'open ?") << QByteArray("SELECT $1, 'open ?") << 1;
        QTest::newRow("ten and more") << QByteArray("?,?,?,?,?,?,?,?,?,?,?")
                                      << QByteArray("$1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11") << 11;
    }
    void placeholdersAreNumberedOutsideTextOnly() {
        QFETCH(QByteArray, sql);
        QFETCH(QByteArray, expected);
        QFETCH(int, count);
        int found = -1;
        QCOMPARE(QByteArray::fromStdString(postgresPlaceholders(sql.toStdString(), found)),
                 expected);
        QCOMPARE(found, count);
    }
};

TOLVANE_TEST_CLASS(PostgresSettingsTest)
#include "database_connection_test.moc"
