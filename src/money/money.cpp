#include "money/money.h"
#include "platform/errors.h"

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace tolvane {
namespace {

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool allDigits(QStringView text) {
    return std::all_of(text.begin(), text.end(), isDigit);
}

// Digits alone, or a first group of one to three digits followed by groups of
// exactly three, each after a comma. A first group that starts with 0
// ("0,500") is a decimal comma, not a thousands separator.
bool wellGrouped(QStringView whole) {
    if (!whole.contains(u','))
        return allDigits(whole);
    const qsizetype firstComma = whole.indexOf(u',');
    if (firstComma < 1 || firstComma > 3 || whole.front() == u'0' ||
        (whole.size() - firstComma) % 4 != 0)
        return false;
    for (qsizetype index = 0; index < whole.size(); ++index) {
        const bool commaPlace = index >= firstComma && (index - firstComma) % 4 == 0;
        if (commaPlace ? whole[index] != u',' : !isDigit(whole[index]))
            return false;
    }
    return true;
}

// Signed hundredths of the decimal number the text names, rounded half away
// from zero on the digits past the second decimal.
std::optional<std::int64_t> parseHundredths(QStringView text, bool dollarAllowed) {
    text = text.trimmed();
    bool negative = false;
    bool signSeen = false;
    bool dollarSeen = false;
    while (!text.isEmpty()) {
        const QChar c = text.front();
        if ((c == u'-' || c == u'+') && !signSeen) {
            negative = c == u'-';
            signSeen = true;
        } else if (c == u'$' && dollarAllowed && !dollarSeen) {
            dollarSeen = true;
        } else {
            break;
        }
        text = text.sliced(1);
    }
    const qsizetype point = text.indexOf(u'.');
    const QStringView whole = point < 0 ? text : text.first(point);
    const QStringView fraction = point < 0 ? QStringView() : text.sliced(point + 1);
    if ((whole.isEmpty() && fraction.isEmpty()) || !wellGrouped(whole) || !allDigits(fraction))
        return std::nullopt;

    constexpr std::int64_t wholeLimit = maximumTypedHundredths / 100;
    std::int64_t units = 0;
    for (const QChar c : whole) {
        if (c == u',')
            continue;
        units = units * 10 + (c.unicode() - u'0');
        if (units > wholeLimit)
            return std::nullopt;
    }
    const auto fractionDigit = [&](qsizetype index) {
        return index < fraction.size() ? fraction[index].unicode() - u'0' : 0;
    };
    std::int64_t hundredths = units * 100 + fractionDigit(0) * 10 + fractionDigit(1);
    if (fractionDigit(2) >= 5)
        ++hundredths;
    if (hundredths > maximumTypedHundredths)
        return std::nullopt;
    return negative ? -hundredths : hundredths;
}

constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t smallest = std::numeric_limits<std::int64_t>::min();

[[noreturn]] void overflow() {
    throw StateError(QString::fromUtf16(moneyOverflowSentence));
}

// Checked by division first, so no compiler's built-ins are needed.
std::int64_t multiplyChecked(std::int64_t left, std::int64_t right) {
    const bool overflows =
        left > 0 ? (right > 0 ? left > largest / right : right < smallest / left)
                 : (right > 0 ? left < smallest / right : left != 0 && right < largest / left);
    if (overflows)
        overflow();
    return left * right;
}

// Hundredths as "1234.56", with a leading minus when negative.
QString hundredthsText(std::int64_t value, QStringView unitSign) {
    // The magnitude in unsigned arithmetic, so the most negative value has one.
    const auto magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    return u"%1%2%3.%4"_s.arg(value < 0 ? u"-"_s : QString())
        .arg(unitSign)
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

std::optional<std::int64_t> parseMoneyCents(QStringView text) {
    return parseHundredths(text, true);
}

std::optional<std::int64_t> parseRateBasisPoints(QStringView text) {
    return parseHundredths(text, false);
}

QString moneyText(std::int64_t cents) {
    return hundredthsText(cents, u"$");
}

QString contractMoneyText(std::int64_t cents) {
    return hundredthsText(cents, {});
}

QString rateText(std::int64_t basisPoints) {
    return hundredthsText(basisPoints, {});
}

std::int64_t lineTaxCents(std::int64_t amountCents, std::int64_t rateBasisPoints) {
    const std::int64_t product = multiplyChecked(amountCents, rateBasisPoints);
    std::int64_t tax = product / 10000;
    const std::int64_t remainder = product % 10000;
    if (remainder >= 5000)
        ++tax;
    else if (remainder <= -5000)
        --tax;
    return tax;
}

std::int64_t addCents(std::int64_t left, std::int64_t right) {
    if ((right > 0 && left > largest - right) || (right < 0 && left < smallest - right))
        overflow();
    return left + right;
}

std::int64_t subtractCents(std::int64_t left, std::int64_t right) {
    if ((right < 0 && left > largest + right) || (right > 0 && left < smallest + right))
        overflow();
    return left - right;
}

} // namespace tolvane
