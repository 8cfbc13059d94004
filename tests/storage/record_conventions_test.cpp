#include "platform/errors.h"
#include "storage/acting_user.h"
#include "storage/calendar_date.h"
#include "storage/identifier.h"
#include "storage/instant.h"
#include "storage/origin_node.h"
#include "storage/transaction.h"
#include "storage/upsert.h"
#include "support/test_database.h"
#include "support/test_registry.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace std::chrono;

class RecordConventionsTest : public QObject {
    Q_OBJECT

private slots:
    void identifiersAreRandomVersion4Uuids() {
        static const QRegularExpression form(
            u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"_s);
        QSet<QString> seen;
        for (int i = 0; i < 200; ++i) {
            const QString id = newIdentifier();
            QVERIFY2(form.match(id).hasMatch(), qPrintable(id));
            seen.insert(id);
        }
        QCOMPARE(seen.size(), 200);
    }

    void instantTextWritesMilliseconds_data() {
        QTest::addColumn<qint64>("microsSinceEpoch");
        QTest::addColumn<QString>("text");
        QTest::newRow("milliseconds") << qint64(1741183629120000) << u"2025-03-05T14:07:09.120Z"_s;
        QTest::newRow("microseconds cut off")
            << qint64(1741183629120456) << u"2025-03-05T14:07:09.120Z"_s;
        QTest::newRow("last microsecond of a millisecond")
            << qint64(1741183629120999) << u"2025-03-05T14:07:09.120Z"_s;
        QTest::newRow("whole second") << qint64(1741183629000000) << u"2025-03-05T14:07:09.000Z"_s;
        QTest::newRow("before the epoch") << qint64(-1500) << u"1969-12-31T23:59:59.998Z"_s;
        QTest::newRow("leap day") << qint64(1709251199999000) << u"2024-02-29T23:59:59.999Z"_s;
        QTest::newRow("early year") << qint64(-31020451200000000) << u"0987-01-01T00:00:00.000Z"_s;
    }

    void instantTextWritesMilliseconds() {
        QFETCH(qint64, microsSinceEpoch);
        QFETCH(QString, text);
        const Instant instant{microseconds{microsSinceEpoch}};
        QCOMPARE(instantText(instant), text);
        QCOMPARE(parseInstant(text), floor<milliseconds>(instant));
    }

    // Stored instants are compared and sorted as text, so a later instant
    // never writes a smaller text.
    void textOrderIsTimeOrder_data() {
        QTest::addColumn<qint64>("earlier");
        QTest::addColumn<qint64>("later");
        QTest::newRow("within one millisecond")
            << qint64(1741183629120000) << qint64(1741183629120456);
        QTest::newRow("into the next millisecond")
            << qint64(1741183629120456) << qint64(1741183629121000);
        QTest::newRow("into the next second")
            << qint64(1741183629999999) << qint64(1741183630000000);
        QTest::newRow("into the next year") << qint64(1735689599999999) << qint64(1735689600000001);
    }

    void textOrderIsTimeOrder() {
        QFETCH(qint64, earlier);
        QFETCH(qint64, later);
        const QString earlierText = instantText(Instant{microseconds{earlier}});
        const QString laterText = instantText(Instant{microseconds{later}});
        QVERIFY2(earlierText <= laterText, qPrintable(earlierText + u" > "_s + laterText));
        QCOMPARE(earlierText == laterText, earlier / 1000 == later / 1000);
    }

    // Rows written by earlier releases carry microseconds.
    void longerStoredFractionsAreStillRead() {
        const Instant stored{microseconds{1741183629120456}};
        QCOMPARE(parseInstant(u"2025-03-05T14:07:09.120456Z"_s), stored);
        QCOMPARE(parseInstantUtf8("2025-03-05T14:07:09.120456Z"), stored);
    }

    void theSystemClockGivesMilliseconds() {
        for (int read = 0; read < 5; ++read) {
            const Instant now = SystemClock().now();
            QCOMPARE(now, floor<milliseconds>(now));
        }
    }

    void parsesOtherIsoForms_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("canonical");
        QTest::newRow("offset east")
            << u"2025-03-05T15:07:09.120+01:00"_s << u"2025-03-05T14:07:09.120Z"_s;
        QTest::newRow("offset west, no colon")
            << u"2025-03-05T09:07:09-0500"_s << u"2025-03-05T14:07:09.000Z"_s;
        QTest::newRow("nanoseconds")
            << u"2025-03-05T14:07:09.123456789Z"_s << u"2025-03-05T14:07:09.123Z"_s;
        QTest::newRow("no zone read as UTC")
            << u"2025-03-05T14:07:09.1"_s << u"2025-03-05T14:07:09.100Z"_s;
    }

    void parsesOtherIsoForms() {
        QFETCH(QString, text);
        QFETCH(QString, canonical);
        QCOMPARE(instantText(parseInstant(text)), canonical);
    }

    void refusesMalformedInstantsAndDates() {
        for (const QString& bad :
             {u"2025-03-05"_s, u"yesterday"_s, u""_s, u"2025-02-30T00:00:00Z"_s,
              u"2025-03-05T24:00:00Z"_s, u"2025-02-29T10:00:00.000Z"_s,
              u"2025-03-05T14:07:60.000Z"_s, u"2025-03-05T14:07:09.1a0Z"_s,
              // Beyond what the written form can hold once in UTC.
              u"9999-12-31T23:59-00:01"_s, u"0000-01-01T00:00+00:01"_s,
              // Digits of another script, offsets past a day.
              u"2025-01-01T0\u0665:00Z"_s, u"2025-03-05T14:07+24:00"_s,
              u"2025-03-05T14:07+05:60"_s})
            QVERIFY_THROWS_EXCEPTION(FormatError, parseInstant(bad));
        for (const QString& bad :
             {u"2025-3-5"_s, u"2025-02-30"_s, u""_s, u"2025/03/05"_s, u"2025-03-0a"_s,
              u"+025-03-05"_s, u"2025-03-05T00:00"_s, u"0000-01-01"_s, u"2025-13-01"_s})
            QVERIFY_THROWS_EXCEPTION(FormatError, parseDateText(bad));
    }

    void millisecondTimeRoundsDown() {
        QCOMPARE(millisecondTime(Instant{microseconds{1999}}), 1);
        QCOMPARE(millisecondTime(Instant{microseconds{-1}}), -1);
        QCOMPARE(instantFromMilliseconds(1741183629120),
                 parseInstant(u"2025-03-05T14:07:09.120Z"_s));
    }

    void datesUseTheirOwnFieldsAndReadBackAtLocalMidnight() {
        QCOMPARE(dateText(QDate(2025, 3, 5)), u"2025-03-05"_s);
        QCOMPARE(dateText(QDate(987, 1, 1)), u"0987-01-01"_s);
        const QDate date = parseDateText(u"2025-03-05"_s);
        QCOMPARE(date, QDate(2025, 3, 5));
        const QDateTime midnight = localMidnight(date);
        QCOMPARE(midnight.date(), date);
        QCOMPARE(midnight.time(), QTime(0, 0));
        QCOMPARE(midnight.timeSpec(), Qt::LocalTime);
    }

    void upsertNeverUpdatesKeysCreationOrCreators() {
        const std::string sql = upsertStatement(
            "invoice", {"invoice_id", "state", "created_by_user_id", "created_at", "updated_at"},
            {"invoice_id"}, {"created_by_user_id"});
        QCOMPARE(
            QString::fromStdString(sql),
            u"INSERT INTO invoice (invoice_id, state, created_by_user_id, created_at, updated_at) "
            u"VALUES (?, ?, ?, ?, ?) "
            "ON CONFLICT(invoice_id) DO UPDATE SET state = excluded.state, updated_at = excluded.updated_at;"_s);
        QCOMPARE(QString::fromStdString(upsertStatement("link", {"a", "b"}, {"a", "b"})),
                 u"INSERT INTO link (a, b) VALUES (?, ?) ON CONFLICT(a, b) DO NOTHING;"_s);
    }

    void originNodeIsCreatedOnceAndGoesWithARolledBackWrite() {
        test::TestDatabase db;
        QVERIFY_THROWS_EXCEPTION(InvalidArgument,
                                 runInTransaction(db.database(), [](SqliteConnection& connection) {
                                     originNodeId(connection);
                                     throw InvalidArgument(u"x"_s, u"y"_s);
                                 }));
        const auto rows = [&] {
            return db.count("SELECT count(*) AS value FROM application_metadata WHERE metadata_key "
                            "= 'event.origin_node_id';");
        };
        QCOMPARE(rows(), 0);
        const QString first =
            runInTransaction(db.database(), [](SqliteConnection& c) { return originNodeId(c); });
        QCOMPARE(originNodeId(db.connection()), first);
        QCOMPARE(rows(), 1);
    }

    void actingUserIsRequiredForAuthoredWrites() {
        ActingUser actor;
        QVERIFY_THROWS_EXCEPTION(StateError, actor.require());
        actor.set(QString());
        QVERIFY_THROWS_EXCEPTION(StateError, actor.require());
        actor.set(u"user-1"_s);
        QCOMPARE(actor.require(), u"user-1"_s);
        actor.clear();
        try {
            actor.require();
            QFAIL("expected a state error");
        } catch (const StateError& error) {
            QCOMPARE(error.sentence(), u"An authenticated user is required for job history."_s);
        }
    }
};

TOLVANE_TEST_CLASS(RecordConventionsTest)
#include "record_conventions_test.moc"
