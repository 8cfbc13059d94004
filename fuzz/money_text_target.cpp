// Typed amounts and rates: whatever is accepted lies within the bound, and
// every value in the bound reads back from its own formatting.
#include "fuzz_check.h"
#include "money/money.h"

using namespace tolvane;

namespace {

void checkAmount(std::int64_t cents) {
    fuzzCheck(cents >= -maximumTypedHundredths && cents <= maximumTypedHundredths,
              "a parsed amount is within the bound", QString::number(cents));
    fuzzCheck(parseMoneyCents(moneyText(cents)) == cents, "an amount reads back from its text",
              moneyText(cents));
    fuzzCheck(parseMoneyCents(contractMoneyText(cents)) == cents,
              "an amount reads back from its contract text", contractMoneyText(cents));
}

void checkRate(std::int64_t basisPoints) {
    fuzzCheck(basisPoints >= -maximumTypedHundredths && basisPoints <= maximumTypedHundredths,
              "a parsed rate is within the bound", QString::number(basisPoints));
    fuzzCheck(parseRateBasisPoints(rateText(basisPoints)) == basisPoints,
              "a rate reads back from its text", rateText(basisPoints));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = fuzzText(data, size);
    if (const auto cents = parseMoneyCents(text))
        checkAmount(*cents);
    if (const auto basisPoints = parseRateBasisPoints(text))
        checkRate(*basisPoints);
    return 0;
}
