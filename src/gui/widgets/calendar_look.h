#pragma once

class QCalendarWidget;

namespace tolvane {

// Gives a calendar the program's colours: weekends like other days instead of
// red, headings in the secondary text colour and the month arrows drawn from
// the icon font instead of the toolkit's stock icons.
void applyCalendarLook(QCalendarWidget* calendar);

} // namespace tolvane
