#pragma once

#include <QColor>
#include <QFont>

namespace tolvane {

// How a run of document text looks. Sizes are points; the layout works at 72
// units per inch, so a point is one unit.
struct DocumentTextStyle {
    qreal pointSize = 10;
    bool bold = false;
    QColor color = Qt::black;

    bool operator==(const DocumentTextStyle&) const = default;
};

// The documents' one typeface at the style's size, for a device of the given
// vertical resolution: painted through a transform of dpi/72, it comes out at
// the style's size in points.
QFont documentFont(const DocumentTextStyle& style, qreal deviceDpi = 72);

} // namespace tolvane
