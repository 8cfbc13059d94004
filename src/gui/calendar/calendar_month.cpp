#include "gui/calendar/calendar_month.h"

#include "gui/calendar/calendar_texts.h"

#include <QLocale>

namespace tolvane {

using namespace Qt::StringLiterals;

namespace {

const QLocale& usEnglish() {
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

} // namespace

MonthLayout monthLayout(QDate anyDayOfMonth) {
    const QDate first = firstOfMonth(anyDayOfMonth);
    // Qt counts Monday = 1 to Sunday = 7.
    const int leading = first.dayOfWeek() % 7;
    const int days = first.daysInMonth();
    return {leading, days, (leading + days + 6) / 7 * 7};
}

QDate firstOfMonth(QDate day, int delta) {
    return QDate(day.year(), day.month(), 1).addMonths(delta);
}

QString monthTitleText(QDate month) {
    return usEnglish().toString(month, u"MMMM yyyy"_s);
}

QString fullDateText(QDate day) {
    return usEnglish().toString(day, u"dddd, MMMM d, yyyy"_s);
}

DayCellView dayCellView(QDate day, int used, const MonthCountsState& state) {
    DayCellView view;
    const bool known = !state.loading && !state.failed;
    view.countText = known ? QString::number(used) + u'/' + QString::number(dayCapacity) +
                                 QString::fromUtf16(usedSuffix)
                           : QString::fromUtf16(unknownCountText);
    const bool full = !state.loading && used >= dayCapacity;
    view.open = known && day >= state.today && !full;
    const bool partlyBooked = view.open && used > 0;
    if (day == state.today)
        view.fill = DayFill::today;
    else if (day == state.selected)
        view.fill = DayFill::selected;
    else if (full)
        view.fill = DayFill::full;
    else if (partlyBooked)
        view.fill = DayFill::partlyBooked;
    else if (view.open)
        view.fill = DayFill::openEmpty;
    view.accessibleName = fullDateText(day) + u", "_s + QString::number(used) +
                          QString::fromUtf16(ofText) + QString::number(dayCapacity) +
                          QString::fromUtf16(slotsUsedSuffix);
    if (view.open)
        view.accessibleName += QString::fromUtf16(availableOpeningsSuffix);
    return view;
}

} // namespace tolvane
