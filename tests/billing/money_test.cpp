#include "money/money.h"
#include "platform/errors.h"
#include "support/test_registry.h"

#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;
using namespace tolvane;

namespace {

constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t smallest = std::numeric_limits<std::int64_t>::min();

void verifyOverflow(const std::function<void()>& arithmetic) {
    try {
        arithmetic();
        QFAIL("the overflow passed");
    } catch (const StateError& error) {
        QCOMPARE(error.displayText(), u"Bad state: The amount is too large to calculate."_s);
    }
}

} // namespace

class MoneyTest : public QObject {
    Q_OBJECT

private slots:
    void parsesTypedAmountsExactly_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("plain") << u"12.34"_s << qint64(1234);
        QTest::newRow("whole dollars") << u"7"_s << qint64(700);
        QTest::newRow("one decimal") << u"7.5"_s << qint64(750);
        QTest::newRow("no whole part") << u".5"_s << qint64(50);
        QTest::newRow("trailing point") << u"5."_s << qint64(500);
        QTest::newRow("blanks around") << u"  7 "_s << qint64(700);
        QTest::newRow("leading zeros") << u"000012"_s << qint64(1200);
        QTest::newRow("zero before a point") << u"0.500"_s << qint64(50);
        QTest::newRow("ten in groups") << u"10,500"_s << qint64(1050000);
        QTest::newRow("sign, dollar, groups") << u"-$1,234.50"_s << qint64(-123450);
        QTest::newRow("dollar before sign") << u"$-12"_s << qint64(-1200);
        QTest::newRow("plus sign") << u"+$5"_s << qint64(500);
        QTest::newRow("many groups") << u"1,234,567.891"_s << qint64(123456789);
        QTest::newRow("half cent rounds up") << u"1.005"_s << qint64(101);
        QTest::newRow("half cent, not binary") << u"0.285"_s << qint64(29);
        QTest::newRow("half cent negative") << u"-1.005"_s << qint64(-101);
        QTest::newRow("below half a cent") << u"1.0049999"_s << qint64(100);
        QTest::newRow("nothing left") << u"0.004"_s << qint64(0);
        QTest::newRow("negative zero") << u"-0"_s << qint64(0);
        QTest::newRow("the bound") << u"$999,999,999.99"_s << qint64(99'999'999'999);
        QTest::newRow("rounds onto the bound") << u"999999999.994"_s << qint64(99'999'999'999);
        QTest::newRow("negative bound") << u"-999999999.99"_s << qint64(-99'999'999'999);
    }
    void parsesTypedAmountsExactly() {
        QFETCH(QString, text);
        QFETCH(qint64, cents);
        QCOMPARE(parseMoneyCents(text), std::optional<std::int64_t>(cents));
    }

    void refusesWhatIsNoAmount_data() {
        QTest::addColumn<QString>("text");
        for (const QString& text : {u""_s,           u"   "_s,
                                    u"12,50"_s,      u"1,23"_s,
                                    u"1234,567"_s,   u",123"_s,
                                    u"1,"_s,         u"1,234.5,6"_s,
                                    u"0,500"_s,      u"00,500"_s,
                                    u"01,500"_s,     u"$0,500.25"_s,
                                    u"-0,000,001"_s, u"1e3"_s,
                                    u"inf"_s,        u"nan"_s,
                                    u"0x10"_s,       u"1..2"_s,
                                    u"1.2.3"_s,      u"--5"_s,
                                    u"+-5"_s,        u"$$5"_s,
                                    u"5$"_s,         u"- 5"_s,
                                    u"12 34"_s,      u"$"_s,
                                    u"."_s,          u"-"_s,
                                    u"5%"_s,         u"\u0661\u0662"_s,
                                    u"\uff11"_s,     u"999999999.995"_s,
                                    u"1000000000"_s, u"99999999999999999999999999"_s})
            QTest::newRow(qPrintable(u"«%1»"_s.arg(text))) << text;
    }
    void refusesWhatIsNoAmount() {
        QFETCH(QString, text);
        QCOMPARE(parseMoneyCents(text), std::nullopt);
    }

    void parsesRatesInBasisPoints_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<std::int64_t>>("basisPoints");
        QTest::newRow("two decimals") << u"7.25"_s << std::optional<std::int64_t>(725);
        QTest::newRow("half rounds away") << u"7.245"_s << std::optional<std::int64_t>(725);
        QTest::newRow("eighth") << u"7.125"_s << std::optional<std::int64_t>(713);
        QTest::newRow("whole") << u"100"_s << std::optional<std::int64_t>(10000);
        QTest::newRow("zero") << u"0.00"_s << std::optional<std::int64_t>(0);
        QTest::newRow("negative") << u"-1"_s << std::optional<std::int64_t>(-100);
        QTest::newRow("dollar") << u"$7"_s << std::optional<std::int64_t>();
        QTest::newRow("percent sign") << u"7%"_s << std::optional<std::int64_t>();
        QTest::newRow("decimal comma") << u"7,25"_s << std::optional<std::int64_t>();
    }
    void parsesRatesInBasisPoints() {
        QFETCH(QString, text);
        QFETCH(std::optional<std::int64_t>, basisPoints);
        QCOMPARE(parseRateBasisPoints(text), basisPoints);
    }

    void formatsMoney_data() {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("money");
        QTest::addColumn<QString>("contract");
        QTest::newRow("zero") << qint64(0) << u"$0.00"_s << u"0.00"_s;
        QTest::newRow("cents") << qint64(5) << u"$0.05"_s << u"0.05"_s;
        QTest::newRow("negative cents") << qint64(-5) << u"-$0.05"_s << u"-0.05"_s;
        QTest::newRow("no separators") << qint64(-123456) << u"-$1234.56"_s << u"-1234.56"_s;
        QTest::newRow("large") << qint64(100'000'000'000) << u"$1000000000.00"_s
                               << u"1000000000.00"_s;
        QTest::newRow("largest") << qint64(largest) << u"$92233720368547758.07"_s
                                 << u"92233720368547758.07"_s;
        QTest::newRow("smallest") << qint64(smallest) << u"-$92233720368547758.08"_s
                                  << u"-92233720368547758.08"_s;
    }
    void formatsMoney() {
        QFETCH(qint64, cents);
        QFETCH(QString, money);
        QFETCH(QString, contract);
        QCOMPARE(moneyText(cents), money);
        QCOMPARE(contractMoneyText(cents), contract);
    }

    void formatsRates() {
        QCOMPARE(rateText(725), u"7.25"_s);
        QCOMPARE(rateText(0), u"0.00"_s);
        QCOMPARE(rateText(10000), u"100.00"_s);
    }

    void roundsLineTaxHalfAwayFromZero_data() {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<qint64>("rate");
        QTest::addColumn<qint64>("tax");
        QTest::newRow("half a cent") << qint64(5) << qint64(1000) << qint64(1);
        QTest::newRow("minus half a cent") << qint64(-5) << qint64(1000) << qint64(-1);
        QTest::newRow("below half") << qint64(4) << qint64(1000) << qint64(0);
        QTest::newRow("100.5") << qint64(1005) << qint64(1000) << qint64(101);
        QTest::newRow("-100.5") << qint64(-1005) << qint64(1000) << qint64(-101);
        QTest::newRow("-100.4") << qint64(-1004) << qint64(1000) << qint64(-100);
        QTest::newRow("72.5") << qint64(1000) << qint64(725) << qint64(73);
        QTest::newRow("just under half") << qint64(4999) << qint64(1) << qint64(0);
        QTest::newRow("exactly half") << qint64(5000) << qint64(1) << qint64(1);
        QTest::newRow("no rate") << qint64(123456) << qint64(0) << qint64(0);
        QTest::newRow("whole rate") << qint64(-123456) << qint64(10000) << qint64(-123456);
        // The product 9000000000000005000 has no exact double.
        QTest::newRow("half beyond double precision")
            << qint64(1'800'000'000'000'001'000) << qint64(5) << qint64(900'000'000'000'001);
    }
    void roundsLineTaxHalfAwayFromZero() {
        QFETCH(qint64, amount);
        QFETCH(qint64, rate);
        QFETCH(qint64, tax);
        QCOMPARE(lineTaxCents(amount, rate), tax);
    }

    void refusesOverflowInsteadOfWrapping() {
        verifyOverflow([] { lineTaxCents(largest, 2); });
        verifyOverflow([] { lineTaxCents(smallest, 10000); });
        verifyOverflow([] { lineTaxCents(largest / 9999, 10000); });
        verifyOverflow([] { addCents(largest, 1); });
        verifyOverflow([] { addCents(smallest, -1); });
        verifyOverflow([] { subtractCents(smallest, 1); });
        verifyOverflow([] { subtractCents(0, smallest); });
        verifyOverflow([] {
            sumCents(std::vector<std::int64_t>{largest - 1, 1, 1}, std::identity());
        });
        QCOMPARE(addCents(largest, -1), largest - 1);
        QCOMPARE(subtractCents(-1, smallest), largest);
        QCOMPARE(sumCents(std::vector<std::int64_t>{largest, smallest, 5}, std::identity()),
                 std::int64_t(4));
    }
};

TOLVANE_TEST_CLASS(MoneyTest)
#include "money_test.moc"
