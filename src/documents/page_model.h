#pragma once

#include "documents/text_style.h"

#include <QLineF>
#include <QPageLayout>
#include <QRectF>
#include <QString>

#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace tolvane {

// A run of text on one line; rect is where it lies (its measured width and
// line height), clip the area it is cut to.
struct PlacedText {
    QRectF rect;
    qreal ascent = 0;
    QString text;
    DocumentTextStyle style;
    std::optional<QRectF> clip;
};

// A filled and/or outlined rectangle; an invalid colour paints nothing.
struct PlacedBox {
    QRectF rect;
    QColor fill;
    QColor border;
    qreal borderWidth = 0;
    qreal cornerRadius = 0;
};

struct PlacedRule {
    QLineF line;
    QColor color;
    qreal width = 0;
};

using PlacedItem = std::variant<PlacedText, PlacedBox, PlacedRule>;

// Which part of a block lies on a page: [from, to) of its measured height.
// For a table, row is the body row (from 0) or -1 for the heading row; for
// other blocks it is -1.
struct PlacedPiece {
    int block = 0;
    int row = -1;
    qreal from = 0;
    qreal to = 0;
    QRectF rect;
};

struct LaidOutPage {
    // In painting order, header and footer included; page coordinates in
    // points from the page's top-left corner.
    std::vector<PlacedItem> items;
    std::vector<PlacedPiece> pieces;
};

// A document measured into pages, ready to paint on any device.
struct PageModel {
    QString title;
    QPageLayout page;
    std::vector<LaidOutPage> pages;
    // The column widths of each table, by block index.
    std::map<int, std::vector<qreal>> columnWidths;
};

} // namespace tolvane
