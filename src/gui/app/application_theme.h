#pragma once

class QApplication;

namespace tolvane {

// The look every window of the program shares: Fusion with the seed-derived
// palette and control styles, English (United States) for every date and
// number format, and the icon font.
void applyApplicationTheme(QApplication& application);

} // namespace tolvane
