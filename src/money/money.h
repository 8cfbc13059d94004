#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <optional>

namespace tolvane {

// Money is whole cents in signed 64-bit integers, rates are basis points
// (1 % = 100). Text typed by staff is read exactly, as decimal digits, never
// through floating point; arithmetic is checked, never wraps.

inline constexpr auto moneyOverflowSentence = u"The amount is too large to calculate.";

// The largest magnitude typed text may name, in hundredths (cents for amounts,
// basis points for rates): $999,999,999.99.
inline constexpr std::int64_t maximumTypedHundredths = 99'999'999'999;

// An amount typed by staff, in signed cents: surrounding blanks, an optional
// sign and an optional "$" (either order), digits with commas only between
// groups of three and a first group not starting with 0, at most one ".".
// Digits past the cents round half away from zero ("1.005" is 101). None for
// anything else ("12,50", "0,500", "1e3", "inf", "") or beyond the bound.
std::optional<std::int64_t> parseMoneyCents(QStringView text);

// A percentage typed by staff, in basis points ("7.245" is 725): the grammar of
// amounts without "$".
std::optional<std::int64_t> parseRateBasisPoints(QStringView text);

// "-$1234.56": a minus for a negative amount, "$", two decimals, no separators.
QString moneyText(std::int64_t cents);
// The same without "$" ("-1234.56"), as contract amounts are edited.
QString contractMoneyText(std::int64_t cents);
// A rate as a percentage with two decimals ("7.25" for 725).
QString rateText(std::int64_t basisPoints);

// The tax of one line: amount times rate over 10000, half away from zero
// (-1005 at 1000 is -101). Throws the overflow StateError.
std::int64_t lineTaxCents(std::int64_t amountCents, std::int64_t rateBasisPoints);

// Checked arithmetic on cents; an overflow throws a StateError with
// moneyOverflowSentence.
std::int64_t addCents(std::int64_t left, std::int64_t right);
std::int64_t subtractCents(std::int64_t left, std::int64_t right);

// The checked sum of cents(item) over the items (a member pointer serves).
template <typename Range, typename Cents> std::int64_t sumCents(const Range& items, Cents&& cents) {
    std::int64_t total = 0;
    for (const auto& item : items)
        total = addCents(total, std::invoke(cents, item));
    return total;
}

} // namespace tolvane
