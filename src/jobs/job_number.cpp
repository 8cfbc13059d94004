#include "jobs/job_number.h"
#include "platform/errors.h"

#include <algorithm>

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
    bool fits = false;
    const qlonglong value = sequenceDigits.toLongLong(&fits);
    if (!fits)
        return std::nullopt;
    return value;
}

} // namespace tolvane
