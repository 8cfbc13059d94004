#include "storage/instant.h"
#include "platform/code_unit.h"
#include "platform/errors.h"

#include <QRegularExpression>

#include <optional>

using namespace Qt::StringLiterals;
using namespace std::chrono;

namespace tolvane {

QString instantText(Instant instant) {
    const auto day = floor<days>(instant);
    const year_month_day date{day};
    const hh_mm_ss<milliseconds> time{floor<milliseconds>(instant) - day};
    return u"%1-%2-%3T%4:%5:%6.%7Z"_s.arg(int(date.year()), 4, 10, QLatin1Char('0'))
        .arg(unsigned(date.month()), 2, 10, QLatin1Char('0'))
        .arg(unsigned(date.day()), 2, 10, QLatin1Char('0'))
        .arg(time.hours().count(), 2, 10, QLatin1Char('0'))
        .arg(time.minutes().count(), 2, 10, QLatin1Char('0'))
        .arg(time.seconds().count(), 2, 10, QLatin1Char('0'))
        .arg(time.subseconds().count(), 3, 10, QLatin1Char('0'));
}

namespace {

// The value of count ASCII digits from position from, or -1.
template <typename Text> int digitsAt(Text text, qsizetype from, qsizetype count) {
    int value = 0;
    for (qsizetype index = from; index < from + count; ++index) {
        const char16_t c = codeUnit(text[index]);
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The form instantText writes, and the microsecond form earlier releases
// stored, read without a regular expression: rows are read by the hundred
// thousand and nearly all hold one of them. The text is UTF-16 or, straight
// from a row, UTF-8.
template <typename Text> std::optional<Instant> writtenInstant(Text text) {
    const qsizetype size = text.size();
    if (size != 24 && size != 27)
        return std::nullopt;
    const auto at = [&](qsizetype index) { return codeUnit(text[index]); };
    if (at(4) != u'-' || at(7) != u'-' || at(10) != u'T' || at(13) != u':' || at(16) != u':' ||
        at(19) != u'.' || at(size - 1) != u'Z')
        return std::nullopt;
    const int yearValue = digitsAt(text, 0, 4);
    const int monthValue = digitsAt(text, 5, 2);
    const int dayValue = digitsAt(text, 8, 2);
    const int hour = digitsAt(text, 11, 2);
    const int minute = digitsAt(text, 14, 2);
    const int second = digitsAt(text, 17, 2);
    const int fraction = digitsAt(text, 20, size - 21);
    if (yearValue < 0 || monthValue < 0 || dayValue < 0 || hour < 0 || minute < 0 || second < 0 ||
        fraction < 0)
        return std::nullopt;
    const year_month_day date{year{yearValue}, month{unsigned(monthValue)},
                              day{unsigned(dayValue)}};
    if (!date.ok() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const microseconds sub{size == 24 ? fraction * 1000 : fraction};
    return sys_days{date} + hours{hour} + minutes{minute} + seconds{second} + sub;
}

} // namespace

Instant parseInstant(const QString& text) {
    if (const auto written = writtenInstant(QStringView(text)))
        return *written;
    // ASCII digits only: \d would also take digits of other scripts, which
    // the number conversions below do not read.
    static const QRegularExpression pattern(
        uR"(^([0-9]{4})-([0-9]{2})-([0-9]{2})[T ]([0-9]{2}):([0-9]{2})(?::([0-9]{2})(?:[.,]([0-9]{1,9}))?)?(Z|z|[+-][0-9]{2}:?[0-9]{2})?$)"_s);
    const auto match = pattern.match(text.trimmed());
    const auto fail = [&]() -> Instant { throw FormatError(u"Invalid date format: "_s + text); };
    if (!match.hasMatch())
        return fail();
    const year_month_day date{year{match.captured(1).toInt()}, month{match.captured(2).toUInt()},
                              day{match.captured(3).toUInt()}};
    const int hour = match.captured(4).toInt();
    const int minute = match.captured(5).toInt();
    const int second = match.captured(6).isEmpty() ? 0 : match.captured(6).toInt();
    if (!date.ok() || hour > 23 || minute > 59 || second > 59)
        return fail();
    const QString fraction = (match.captured(7) + u"000000"_s).left(6);
    Instant instant = sys_days{date} + hours{hour} + minutes{minute} + seconds{second} +
                      microseconds{fraction.toLongLong()};
    const QString zone = match.captured(8);
    if (!zone.isEmpty() && zone.toUpper() != u"Z"_s) {
        const QString digits = QString(zone).remove(u':');
        const int sign = digits.startsWith(u'-') ? -1 : 1;
        const int offsetHours = digits.mid(1, 2).toInt();
        const int offsetMinutes = digits.mid(3, 2).toInt();
        if (offsetHours > 23 || offsetMinutes > 59)
            return fail();
        instant -= minutes{sign * (offsetHours * 60 + offsetMinutes)};
    }
    // Only what instantText can write back: years 0000 to 9999 in UTC.
    const int utcYear = int(year_month_day{floor<days>(instant)}.year());
    if (utcYear < 0 || utcYear > 9999)
        return fail();
    return instant;
}

Instant parseInstantUtf8(QByteArrayView utf8) {
    if (const auto written = writtenInstant(utf8))
        return *written;
    return parseInstant(QString::fromUtf8(utf8));
}

std::int64_t millisecondTime(Instant instant) {
    return floor<milliseconds>(instant).time_since_epoch().count();
}

Instant instantFromMilliseconds(std::int64_t value) {
    return Instant{duration_cast<microseconds>(milliseconds{value})};
}

Instant SystemClock::now() const {
    return floor<milliseconds>(system_clock::now());
}

} // namespace tolvane
