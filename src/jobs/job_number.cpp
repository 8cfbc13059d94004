#include "jobs/job_number.h"
#include "platform/errors.h"

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace tolvane {
namespace {

bool isAsciiDigits(QStringView text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

bool hasValidJobNumberCheckDigit(QStringView text) {
    if (text.size() < 2 || !isAsciiDigits(text))
        return false;
    int sum = 0;
    bool doubled = false;
    for (auto digit = text.rbegin(); digit != text.rend(); ++digit) {
        const int value = digit->unicode() - u'0';
        sum += doubled ? (value * 2 > 9 ? value * 2 - 9 : value * 2) : value;
        doubled = !doubled;
    }
    return sum % 10 == 0;
}

QString jobNumberWithCheckDigit(std::int64_t sequence) {
    if (sequence < 0)
        throw InvalidArgument(u"sequence"_s, QString::number(sequence));
    const QString digits = QString::number(sequence);
    for (char16_t checkDigit = u'0'; checkDigit <= u'9'; ++checkDigit) {
        const QString candidate = digits + QChar(checkDigit);
        if (hasValidJobNumberCheckDigit(candidate))
            return candidate;
    }
    throw StateError(QString::fromUtf16(checkDigitUnavailableSentence));
}

std::optional<std::int64_t> jobNumberSequence(QStringView text) {
    if (!isAsciiDigits(text))
        return std::nullopt;
    const QStringView sequenceDigits =
        text.size() >= 7 && hasValidJobNumberCheckDigit(text) ? text.first(text.size() - 1) : text;
    std::int64_t value = 0;
    for (const QChar c : sequenceDigits) {
        const int digit = c.unicode() - u'0';
        if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

} // namespace tolvane
