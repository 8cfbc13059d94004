#pragma once

#include "gui/calendar/calendar_month.h"

#include <QWidget>

#include <map>
#include <vector>

class QGridLayout;

namespace tolvane {

class DayCell;

// The weekday header and one cell per day of a month in weeks from Sunday.
// Each cell is a button named after its day number ("calendar-day-15"),
// announced with its date and slot use; pressing it selects the day.
class MonthGrid : public QWidget {
    Q_OBJECT

public:
    explicit MonthGrid(QWidget* parent = nullptr);

    // usedByDay: day of month -> appointments of both periods; absent days
    // hold none. While busy no day can be chosen.
    void showMonth(QDate month, const std::map<int, int>& usedByDay, const MonthCountsState& state,
                   bool busy);

signals:
    void daySelected(QDate day);

private:
    void buildCells(QDate month);

    QDate m_month;
    QWidget* m_days = nullptr;
    std::vector<DayCell*> m_cells;
};

} // namespace tolvane
