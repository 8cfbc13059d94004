#include "storage/calendar_date.h"
#include "platform/errors.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tolvane {

QString dateText(QDate date) {
    return u"%1-%2-%3"_s.arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QDate parseDateText(const QString& text) {
    static const QRegularExpression pattern(uR"(^(\d{4})-(\d{2})-(\d{2})$)"_s);
    const auto match = pattern.match(text);
    const QDate date =
        match.hasMatch()
            ? QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt())
            : QDate();
    if (!date.isValid())
        throw FormatError(u"Invalid date format: "_s + text);
    return date;
}

QDateTime localMidnight(QDate date) {
    return date.startOfDay(Qt::LocalTime);
}

Instant localMidnightInstant(QDate date) {
    return instantFromMilliseconds(localMidnight(date).toMSecsSinceEpoch());
}

} // namespace tolvane
