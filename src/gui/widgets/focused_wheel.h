#pragma once

class QWidget;

namespace tolvane {

// Lets a control that steps its value with the mouse wheel (a drop-down, a
// date field) take the wheel only while it has the keyboard focus, and never
// take the focus from the wheel: otherwise the wheel scrolls what is around it.
void takeWheelOnlyWhenFocused(QWidget* control);

} // namespace tolvane
