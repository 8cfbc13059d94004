#pragma once

#include <functional>

class QBoxLayout;
class QWidget;

namespace tolvane {

// Lays the box's items side by side while the watched widget is at least
// sideBySideWidth wide, and one above the other when it is narrower. The
// watcher lives as the watched widget's child. arranged, when given, hears
// every change of arrangement (true: side by side) and the first one.
void stackWhenNarrow(QWidget* watched, QBoxLayout* box, int sideBySideWidth,
                     std::function<void(bool sideBySide)> arranged = {});

} // namespace tolvane
