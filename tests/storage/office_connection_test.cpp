/*
 * Follows an office's database server from the saved settings to a working connection. The first
 * class needs no server: it takes OfficeServerSettings through their JSON file and into
 * PostgresSettings, and checks the sentences made from client error messages. The second runs
 * checkOfficeServer and OfficeDatabase against a ThrowawayServer and is skipped when there is
 * none. Both use stateErrorOf to turn a refusal into a string, so accepted and refused cases are
 * compared in the same way.
 */
#include "platform/errors.h"
#include "storage/office_connection_check.h"
#include "storage/office_database.h"
#include "storage/office_server_settings.h"
#include "storage/postgres_schema.h"
#include "support/test_registry.h"
#include "throwaway_server.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tolvane;

namespace {

// A valid starting point that tests copy and then spoil in one or two fields, so that a refusal
// can be traced to the changed field.
OfficeServerSettings officeOnThisComputer() {
    return OfficeServerSettings{
        .host = u"localhost"_s,
        .port = 5433,
        .databaseName = u"office"_s,
        .user = u"desk"_s,
        .caFile = {},
        .thisComputerOnly = true,
        .inUse = true,
    };
}

// The throwaway server's own database as an office reaches it.
OfficeServerSettings officeOf(const PostgresSettings& server) {
    // The password is not part of these settings, so callers pass it to postgresSettingsFor
    // separately. With thisComputerOnly set and no CA file, the connection runs without TLS, which
    // is accepted only for a server on this computer.
    return OfficeServerSettings{
        .host = server.host,
        .port = server.port,
        .databaseName = server.databaseName,
        .user = server.user,
        .caFile = {},
        .thisComputerOnly = true,
        .inUse = true,
    };
}

// Returns the sentence of a StateError, or an empty string when the work succeeds. Other exception
// types are not caught: they escape and fail the test, so they cannot pass for a refusal.
QString stateErrorOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const StateError& error) {
        return error.sentence();
    }
    return {};
}

} // namespace

// What a desk keeps about its office, and how that becomes a connection.
class OfficeServerSettingsTest : public QObject {
    Q_OBJECT

private slots:
    void settingsSurviveTheFileAndDamageIsReported() {
        QTemporaryDir folder;
        const QString file = folder.filePath(u"tolvane-office-server.json"_s);
        // A file that does not exist is a normal state and gives no settings; it is not an error,
        // unlike the damaged files below.
        QCOMPARE(readOfficeServerSettings(file), std::nullopt);

        OfficeServerSettings settings = officeOnThisComputer();
        // The space and the accented letter check that a path outside plain ASCII comes back from
        // the file unchanged.
        settings.caFile = u"/etc/office/ca \u00e9.crt"_s;
        writeOfficeServerSettings(file, settings);
        QCOMPARE(readOfficeServerSettings(file), settings);
        settings.inUse = false;
        writeOfficeServerSettings(file, settings);
        QCOMPARE(readOfficeServerSettings(file), settings);
        // The second write went over an existing file, and no file with the .new suffix may remain
        // beside it afterwards.
        QVERIFY(!QFile::exists(file + u".new"_s));

        // Three kinds of damage: JSON that breaks off, an object with most fields missing, and
        // valid JSON that is an array instead of an object. Each must throw; returning nullopt
        // would make a damaged file look like one that was never written.
        for (const QByteArray& damaged :
             {QByteArray("{\"host\": "), QByteArray("{\"host\": \"a\"}"), QByteArray("[]")}) {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(damaged);
            // Closing writes out the buffered bytes; without it the read below could find an empty
            // file.
            out.close();
            QVERIFY_THROWS_EXCEPTION(FormatError, readOfficeServerSettings(file));
        }
    }

    void connectionSettingsRequireTlsOrThisComputer_data() {
        // An empty refusal marks a row that must be accepted, and sslMode matters only for those.
        // A server on this computer may go without TLS, while a CA file leads to verify-full,
        // which checks the certificate and the host name.
        QTest::addColumn<OfficeServerSettings>("settings");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("sslMode");

        const OfficeServerSettings local = officeOnThisComputer();
        QTest::newRow("this computer only") << local << QString() << u"disable"_s;
        OfficeServerSettings withCa = local;
        withCa.host = u"db.office.example"_s;
        withCa.caFile = u"/etc/office/ca.crt"_s;
        withCa.thisComputerOnly = false;
        QTest::newRow("CA certificate") << withCa << QString() << u"verify-full"_s;
        OfficeServerSettings neither = withCa;
        neither.caFile.clear();
        QTest::newRow("neither")
            << neither
            << u"Choose the server's CA certificate file, or choose This computer only for a "
               u"server on this computer."_s
            << QString();
        const QString fieldsMissing = u"Enter the server's host, port, database and user name."_s;
        OfficeServerSettings noHost = local;
        // Blanks alone count as no host, so the value has to be trimmed before it is tested.
        noHost.host = u"  "_s;
        QTest::newRow("no host") << noHost << fieldsMissing << QString();
        OfficeServerSettings noUser = local;
        noUser.user.clear();
        QTest::newRow("no user") << noUser << fieldsMissing << QString();
        OfficeServerSettings badPort = local;
        // Port numbers end at 65535, so 70000 gets the same sentence as a field left empty.
        badPort.port = 70000;
        QTest::newRow("port out of range") << badPort << fieldsMissing << QString();
    }

    void connectionSettingsRequireTlsOrThisComputer() {
        QFETCH(OfficeServerSettings, settings);
        QFETCH(QString, refusal);
        QFETCH(QString, sslMode);
        PostgresSettings server;
        // After a refusal the assignment never happened and server still holds its defaults, which
        // is why the test returns before looking at it.
        QCOMPARE(stateErrorOf([&] { server = postgresSettingsFor(settings, u"pw"_s); }), refusal);
        if (!refusal.isEmpty())
            return;
        QCOMPARE(server.sslMode, sslMode);
        QCOMPARE(server.password, u"pw"_s);
        QCOMPARE(server.caFile, settings.caFile);
        // Holds for both accepted rows: choosing This computer only must not also permit an
        // unencrypted connection to another computer.
        QVERIFY(!server.allowInsecureRemote);
    }

    // A server elsewhere is never reached without TLS, whatever was typed.
    void thisComputerOnlyRefusesAnotherComputer() {
        OfficeServerSettings settings = officeOnThisComputer();
        settings.host = u"192.0.2.10"_s;
        // Both calls run inside the lambda, so the test holds whichever of them refuses. The host
        // is not this computer although thisComputerOnly is set, and the flag alone must not be
        // believed.
        QCOMPARE(
            stateErrorOf([&] { postgresConnectionKeywords(postgresSettingsFor(settings, {})); }),
            u"The database server is on another computer and the connection to it would not "
            u"be encrypted."_s);
    }

    void failedConnectionsAreSaidInOneSentence_data() {
        QTest::addColumn<QString>("clientMessage");
        QTest::addColumn<QString>("sentence");
        const QString password = u"The server refused the user name or password."_s;
        const QString certificate =
            u"The server's certificate does not match the CA certificate or the server's name."_s;
        // Similar messages must be told apart. This one and the last row share the opening about
        // the connection to the server, and the unknown role and unknown database both end in
        // "does not exist", so neither part is enough to decide. A wrong password and an unknown
        // role give the same sentence.
        QTest::newRow("wrong password")
            << u"connection to server at \"localhost\" (::1), port 5432 failed: FATAL:  password "
               u"authentication failed for user \"desk\""_s
            << password;
        QTest::newRow("no password") << u"fe_sendauth: no password supplied"_s << password;
        QTest::newRow("unknown role") << u"FATAL:  role \"desk\" does not exist"_s << password;
        QTest::newRow("unknown database") << u"FATAL:  database \"office\" does not exist"_s
                                          << u"The server has no database of that name."_s;
        QTest::newRow("host name")
            << u"server certificate for \"db.example\" does not match host name \"db\""_s
            << certificate;
        QTest::newRow("unknown CA") << u"SSL error: certificate verify failed"_s << certificate;
        QTest::newRow("nothing listens")
            << u"connection to server at \"127.0.0.1\", port 1 failed: Connection refused"_s
            << u"The database server cannot be reached. Try again when it is running."_s;
    }

    void failedConnectionsAreSaidInOneSentence() {
        QFETCH(QString, clientMessage);
        QFETCH(QString, sentence);
        QCOMPARE(officeConnectionFailureSentence(clientMessage), sentence);
    }
};

// Checking an office's server before a desk uses it, on a throwaway server.
class OfficeConnectionCheckTest : public QObject {
    Q_OBJECT

private slots:
    // Skipped case by case: a skip in initTestCase would end the classes
    // that run after this one in the same program.
    void init() {
        // QTest calls init before each test function and each data row. An empty reason means the
        // server can be used.
        if (const QString reason = test::throwawayServerUnavailableReason(); !reason.isEmpty())
            QSKIP(qPrintable(reason));
    }

    void aFailedCheckSaysWhatIsWrong_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("wrong password")
            << u"password"_s << u"The server refused the user name or password."_s;
        QTest::newRow("unknown user")
            << u"user"_s << u"The server refused the user name or password."_s;
        QTest::newRow("unknown database")
            << u"database"_s << u"The server has no database of that name."_s;
        QTest::newRow("nothing listens")
            << u"port"_s
            << u"The database server cannot be reached. Try again when it is running."_s;
    }

    void aFailedCheckSaysWhatIsWrong() {
        QFETCH(QString, change);
        QFETCH(QString, sentence);
        const test::ThrowawayServer server;
        PostgresSettings settings = server.settings();
        // Each row spoils one setting and leaves the others valid. The last branch takes any other
        // word, so a new kind of change needs its own branch before it.
        if (change == u"password"_s)
            settings.password = u"not the password"_s;
        else if (change == u"user"_s)
            settings.user = u"nobody_here"_s;
        else if (change == u"database"_s)
            settings.databaseName = u"no_such_office"_s;
        else
            settings.port = 1;
        QCOMPARE(stateErrorOf([&] { checkOfficeServer(settings); }), sentence);
    }

    // Empty, then set up: the check writes nothing, and the desk's connection
    // refuses an empty database until it is set up.
    void anEmptyOfficeIsFoundAndRefusedUntilSetUp() {
        const test::ThrowawayServer server;
        const PostgresSettings settings =
            postgresSettingsFor(officeOf(server.settings()), server.settings().password);
        // Asked twice on purpose: if the first check had created anything, the second would no
        // longer find the database empty.
        QCOMPARE(checkOfficeServer(settings), OfficeDatabaseState::empty);
        QCOMPARE(checkOfficeServer(settings), OfficeDatabaseState::empty);

        // Constructing the object must not throw, even on an empty database; the refusal comes
        // when connection() is called.
        OfficeDatabase office(settings);
        QCOMPARE(stateErrorOf([&] { office.connection(); }),
                 u"The office database is empty: it holds no business yet."_s);

        // The schema is set up over a separate connection while office stays alive. The same
        // object must then succeed, so an earlier refusal may not be remembered.
        openPostgresSchema(*server.connect());
        QCOMPARE(checkOfficeServer(settings), OfficeDatabaseState::ready);
        DatabaseConnection& connection = office.connection();
        // Compares addresses: a second call has to hand out the same connection, not open another.
        QCOMPARE(&office.connection(), &connection);
        // Setting up the schema must also put rows into local_role, not just create the table. A
        // missing result counts as 0 and fails.
        QCOMPARE(connection
                         .queryOne("SELECT count(*) AS n FROM local_role;", {},
                                   [](const SqlRow& row) { return row.integer("n"); })
                         .value_or(0) > 0,
                 true);
    }

    // The workspace's banner follows what the desk's statements find.
    void reachabilityFollowsTheServerGoingAndComingBack() {
        const test::ThrowawayServer server;
        openPostgresSchema(*server.connect());
        // Declared before office because the callback keeps a reference to it: locals are
        // destroyed in reverse order, so the list outlives its user.
        std::vector<bool> told;
        OfficeDatabase office(
            postgresSettingsFor(officeOf(server.settings()), server.settings().password),
            [&told](bool reachable) { told.push_back(reachable); });
        office.connection().execute("SELECT 1;");
        // The first success is not reported. The callback tells of changes, and the server counts
        // as reachable from the start.
        QCOMPARE(told, std::vector<bool>{});

        QVERIFY(test::controlThrowawayServer(u"stop"_s));
        // Two failures in a row may add only one false, so the callback does not repeat a state it
        // has already told.
        for (int attempt = 0; attempt < 2; ++attempt)
            QVERIFY_THROWS_EXCEPTION(DatabaseError, office.connection().execute("SELECT 1;"));
        QCOMPARE(told, std::vector<bool>{false});

        QVERIFY(test::controlThrowawayServer(u"start"_s));
        // No new OfficeDatabase is made: the existing one has to reconnect by itself, and the
        // first statement that works again reports true.
        office.connection().execute("SELECT 1;");
        QCOMPARE(told, (std::vector<bool>{false, true}));
    }

    void aDatabaseOfOtherTablesIsRefused() {
        const test::ThrowawayServer server;
        // One foreign table is enough. The database is then neither empty nor ready, and the check
        // refuses it instead of returning a state.
        server.connect()->execute("CREATE TABLE somebody_elses (id integer);");
        QCOMPARE(stateErrorOf([&] { checkOfficeServer(server.settings()); }),
                 u"The database on the server holds tables that are not those of Tolvane "
                 u"Services."_s);
    }
};

Q_DECLARE_METATYPE(tolvane::OfficeServerSettings)

TOLVANE_TEST_CLASS(OfficeServerSettingsTest)
TOLVANE_TEST_CLASS(OfficeConnectionCheckTest)
#include "office_connection_test.moc"
