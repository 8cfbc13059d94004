#include "gui/scheduling/history_dates.h"

#include <QDateTime>

namespace tolvane {

using namespace Qt::StringLiterals;

QString numericDateText(QDate day) {
    return u"%1/%2/%3"_s.arg(day.month()).arg(day.day()).arg(day.year());
}

QString historyTimestampText(Instant instant) {
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(millisecondTime(instant), Qt::LocalTime);
    const int hour = local.time().hour();
    const int clockHour = hour % 12 == 0 ? 12 : hour % 12;
    return u"%1 %2:%3 %4"_s.arg(numericDateText(local.date()))
        .arg(clockHour)
        .arg(local.time().minute(), 2, 10, QLatin1Char('0'))
        .arg(hour < 12 ? u"AM"_s : u"PM"_s);
}

} // namespace tolvane
