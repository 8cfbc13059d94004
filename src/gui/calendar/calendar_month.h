#pragma once

#include "scheduling/appointment.h"

#include <QDate>
#include <QString>

namespace tolvane {

// Appointments a day holds at its normal capacity: both periods together.
inline constexpr int dayCapacity = 2 * appointmentPeriodCapacity;

// How a month fills a grid of whole weeks starting on Sunday.
struct MonthLayout {
    // Empty cells before the 1st: its weekday counted from Sunday = 0.
    int leadingBlanks = 0;
    int days = 0;
    // Whole weeks of 7 cells; cells after the last day stay empty.
    int cellCount = 0;

    bool operator==(const MonthLayout&) const = default;
};
MonthLayout monthLayout(QDate anyDayOfMonth);

// The 1st of the month delta months away from the month of day.
QDate firstOfMonth(QDate day, int delta = 0);

// US English whatever the system's language: "December 2026" and
// "Tuesday, December 15, 2026".
QString monthTitleText(QDate month);
QString fullDateText(QDate day);

// The look of a day cell; the first matching fill wins, in this order.
enum class DayFill { today, selected, full, partlyBooked, openEmpty, plain };

struct DayCellView {
    // "3/8 used", or "--" while the month's counts are unknown.
    QString countText;
    DayFill fill = DayFill::plain;
    // Can still take a booking: counts known, not before today, not full.
    bool open = false;
    QString accessibleName;
};

// What the month's counts say about one day.
struct MonthCountsState {
    QDate today;
    QDate selected;
    bool loading = false;
    bool failed = false;
};
DayCellView dayCellView(QDate day, int used, const MonthCountsState& state);

} // namespace tolvane
