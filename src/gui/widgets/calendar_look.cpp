#include "gui/widgets/calendar_look.h"

#include "gui/widgets/material_icons.h"
#include "gui/widgets/theme_colors.h"

#include <QCalendarWidget>
#include <QTextCharFormat>
#include <QToolButton>

namespace tolvane {

using namespace Qt::StringLiterals;

void applyCalendarLook(QCalendarWidget* calendar) {
    QTextCharFormat day;
    day.setForeground(theme::onSurface());
    for (int weekday = Qt::Monday; weekday <= Qt::Sunday; ++weekday)
        calendar->setWeekdayTextFormat(static_cast<Qt::DayOfWeek>(weekday), day);
    QTextCharFormat heading;
    heading.setForeground(theme::onSurfaceVariant());
    calendar->setHeaderTextFormat(heading);
    for (const auto& [name, glyph] : {std::pair{u"qt_calendar_prevmonth"_s, glyph::chevronLeft},
                                      std::pair{u"qt_calendar_nextmonth"_s, glyph::chevronRight}}) {
        if (auto* arrow = calendar->findChild<QToolButton*>(name))
            arrow->setIcon(materialIcon(glyph, theme::onPrimary()));
    }
}

} // namespace tolvane
