/*
 * Checks storedInstant in two ways: against parseInstant on a table of texts, and against an
 * instant built by hand. The second is needed because two readers that made the same mistake would
 * still agree.
 */
#include "jobs/stored_instant.h"
#include "platform/errors.h"
#include "support/test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace std::chrono;

class StoredInstantTest : public QObject {
    Q_OBJECT

private slots:
    // The direct reading of the stored form must agree with the general
    // parser on every text, valid or not.
    void agreesWithTheGeneralParser_data() {
        // The rows state no expected outcome; parseInstant decides for each text whether it is
        // valid and what it means.
        QTest::addColumn<QString>("text");
        QTest::newRow("milliseconds") << u"2025-03-05T14:07:09.120Z"_s;
        QTest::newRow("microseconds") << u"2025-03-05T14:07:09.120456Z"_s;
        QTest::newRow("leap day") << u"2024-02-29T23:59:59.999Z"_s;
        QTest::newRow("early year") << u"0987-01-01T00:00:00.000Z"_s;
        QTest::newRow("offset") << u"2025-03-05T14:07:09.120+05:30"_s;
        QTest::newRow("no fraction") << u"2025-03-05T14:07:09Z"_s;
        QTest::newRow("no zone") << u"2025-03-05T14:07:09.120"_s;
        QTest::newRow("no such day") << u"2025-02-29T10:00:00.000Z"_s;
        QTest::newRow("hour 24") << u"2025-03-05T24:00:00.000Z"_s;
        QTest::newRow("letter in the fraction") << u"2025-03-05T14:07:09.1a0Z"_s;
        QTest::newRow("bare date") << u"2025-03-05"_s;
        QTest::newRow("empty") << QString();
    }
    void agreesWithTheGeneralParser() {
        QFETCH(QString, text);
        // Stays empty when the parser refuses the text, and storedInstant must then throw
        // FormatError too. Other exceptions are not caught and fail the test.
        std::optional<Instant> expected;
        try {
            expected = parseInstant(text);
        } catch (const FormatError&) {
        }
        if (expected)
            QCOMPARE(storedInstant(text), *expected);
        else
            QVERIFY_THROWS_EXCEPTION(FormatError, storedInstant(text));
    }

    void readsTheFractionAsWritten() {
        const Instant written = sys_days{2025y / 3 / 5} + 14h + 7min + 9s + 120456us;
        QCOMPARE(storedInstant(instantText(written)), written);
        // The missing digits count as zeros: .120 is 120000 microseconds, 456 fewer than the
        // .120456 in written.
        QCOMPARE(storedInstant(u"2025-03-05T14:07:09.120Z"_s), written - 456us);
    }
};

TOLVANE_TEST_CLASS(StoredInstantTest)
#include "stored_instant_test.moc"
