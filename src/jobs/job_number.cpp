/*
 * Computes and checks the Luhn digit that ends a job number, and recovers the sequence in front of
 * it. The templates read characters through codeUnit, so both jobNumberSequence overloads share
 * one parser.
 */
#include "jobs/job_number.h"
#include "platform/code_unit.h"
#include "platform/errors.h"

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace tolvane {
namespace {

// The texts read here are UTF-16 or, straight from a row, Latin-1 bytes.
template <typename Text>
bool isAsciiDigits(Text text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](auto c) {
        return codeUnit(c) >= u'0' && codeUnit(c) <= u'9';
    });
}

template <typename Text>
bool hasCheckDigit(Text text) {
    if (text.size() < 2 || !isAsciiDigits(text))
        return false;
    int sum = 0;
    bool doubled = false;
    // Every second digit from the right is doubled, less 9 when that exceeds 9. For 1000017 the
    // sum is 7 + 2 + 0 + 0 + 0 + 0 + 1 = 10, which is valid.
    for (auto digit = text.rbegin(); digit != text.rend(); ++digit) {
        const int value = codeUnit(*digit) - u'0';
        sum += doubled ? (value * 2 > 9 ? value * 2 - 9 : value * 2) : value;
        doubled = !doubled;
    }
    return sum % 10 == 0;
}

template <typename Text>
std::optional<std::int64_t> sequenceOf(Text text) {
    if (!isAsciiDigits(text))
        return std::nullopt;
    const Text sequenceDigits =
        text.size() >= 7 && hasCheckDigit(text) ? text.first(text.size() - 1) : text;
    std::int64_t value = 0;
    for (const auto c : sequenceDigits) {
        const int digit = codeUnit(c) - u'0';
        // Tested before multiplying, since signed overflow is undefined. After 922337203685477580
        // a 7 still fits, giving the largest value, while an 8 is refused.
        if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

} // namespace

bool hasValidJobNumberCheckDigit(QStringView text) {
    return hasCheckDigit(text);
}

QString jobNumberWithCheckDigit(std::int64_t sequence) {
    if (sequence < 0)
        throw InvalidArgument(u"sequence"_s, QString::number(sequence));
    const QString digits = QString::number(sequence);
    // The check digit itself is not doubled, so just one of the ten candidates fits: 7 for
    // sequence 100001.
    for (char16_t checkDigit = u'0'; checkDigit <= u'9'; ++checkDigit) {
        const QString candidate = digits + QChar(checkDigit);
        if (hasValidJobNumberCheckDigit(candidate))
            return candidate;
    }
    throw StateError(QString::fromUtf16(checkDigitUnavailableSentence));
}

std::optional<std::int64_t> jobNumberSequence(QStringView text) {
    return sequenceOf(text);
}

std::optional<std::int64_t> jobNumberSequence(QLatin1StringView text) {
    return sequenceOf(text);
}

} // namespace tolvane
