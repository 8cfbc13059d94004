/*
 * Writes and reads dates as YYYY-MM-DD text, where no time zone plays a part, and converts between
 * dates and instants, where the local time zone decides the day.
 */
#include "storage/calendar_date.h"
#include "platform/errors.h"

using namespace Qt::StringLiterals;

namespace tolvane {

// The fifth of March 2024 becomes 2024-03-05.
QString dateText(QDate date) {
    return u"%1-%2-%3"_s.arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QDate parseDateText(const QString& text) {
    // The one written form, read directly: calendars and day lists parse a
    // date per row.
    const auto digits = [&](qsizetype from, qsizetype count) {
        int value = 0;
        for (qsizetype index = from; index < from + count; ++index) {
            const char16_t digit = text[index].unicode();
            // Signs and spaces are refused too, so +024 is no year.
            if (digit < u'0' || digit > u'9')
                return -1;
            value = value * 10 + (digit - u'0');
        }
        return value;
    };
    QDate date;
    if (text.size() == 10 && text[4] == u'-' && text[7] == u'-') {
        const int year = digits(0, 4);
        const int month = digits(5, 2);
        const int day = digits(8, 2);
        if (year >= 0 && month >= 0 && day >= 0)
            date = QDate(year, month, day);
    }
    // Catches both a wrong form, which left the date null, and an impossible day such as
    // 2023-02-30.
    if (!date.isValid())
        throw FormatError(u"Invalid date format: "_s + text);
    return date;
}

QDate localCalendarDate(Instant instant) {
    return QDateTime::fromMSecsSinceEpoch(millisecondTime(instant), Qt::LocalTime).date();
}

QDateTime localMidnight(QDate date) {
    // Where a clock change skips midnight, this is the day's first valid time.
    return date.startOfDay(Qt::LocalTime);
}

Instant localMidnightInstant(QDate date) {
    return instantFromMilliseconds(localMidnight(date).toMSecsSinceEpoch());
}

} // namespace tolvane
