#pragma once

#include <QString>

class QFontMetrics;

namespace tolvane {

// Stored text for one painted line: line breaks become blanks (a text of
// several lines would spill over the rows around it), and what does not fit
// the width ends in "…".
QString elidedLine(const QFontMetrics& metrics, const QString& text, int width);

} // namespace tolvane
