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

// Text is measured and painted this many times its size, then scaled back:
// fonts come in whole pixels, so a 7.5-point text set as it is would be
// painted as wide as an 8-point one and an 8-point line measured a point and
// a half taller than its design.
inline constexpr qreal documentTextScale = 16;

// The documents' one typeface at documentTextScale times the style's size,
// for a device of the given vertical resolution: painted through a transform
// of dpi/72 and scaled back, it comes out at the style's size in points.
QFont documentFont(const DocumentTextStyle& style, qreal deviceDpi = 72);

} // namespace tolvane
