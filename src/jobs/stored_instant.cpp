/*
 * Reads timestamps of two fixed lengths by character position and leaves every other text to
 * parseInstant, so a rejection in the quick reader is not yet an error.
 */
#include "jobs/stored_instant.h"

#include <optional>

using namespace std::chrono;

namespace tolvane {
namespace {

// The value of count ASCII digits from position from, or -1.
int digitsAt(QStringView text, qsizetype from, qsizetype count) {
    int value = 0;
    for (qsizetype index = from; index < from + count; ++index) {
        const char16_t c = text[index].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// YYYY-MM-DDTHH:MM:SS.mmmZ or YYYY-MM-DDTHH:MM:SS.mmmuuuZ, else nothing.
std::optional<Instant> instantTextValue(QStringView text) {
    const qsizetype size = text.size();
    // Checked first, because the fixed positions read below exist only at these lengths. They
    // leave 3 or 6 digits for the fraction.
    if (size != 24 && size != 27)
        return std::nullopt;
    if (text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' ||
        text[16] != u':' || text[19] != u'.' || text[size - 1] != u'Z')
        return std::nullopt;
    const int yearValue = digitsAt(text, 0, 4);
    const int monthValue = digitsAt(text, 5, 2);
    const int dayValue = digitsAt(text, 8, 2);
    const int hour = digitsAt(text, 11, 2);
    const int minute = digitsAt(text, 14, 2);
    const int second = digitsAt(text, 17, 2);
    const int fraction = digitsAt(text, 20, size - 21);
    if (yearValue < 0 || monthValue < 0 || dayValue < 0 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59 || fraction < 0)
        return std::nullopt;
    const year_month_day date{year{yearValue}, month{unsigned(monthValue)},
                              day{unsigned(dayValue)}};
    // Catches what the digit checks let through, such as month 13 or 30 February.
    if (!date.ok())
        return std::nullopt;
    // Three digits are milliseconds: .250 becomes 250000 microseconds, the same as .250000 in the
    // longer form.
    const microseconds sub{size == 24 ? fraction * 1000 : fraction};
    return sys_days{date} + hours{hour} + minutes{minute} + seconds{second} + sub;
}

} // namespace

Instant storedInstant(const QString& text) {
    if (const auto value = instantTextValue(text))
        return *value;
    return parseInstant(text);
}

} // namespace tolvane
