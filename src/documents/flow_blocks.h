#pragma once

#include "documents/text_style.h"

#include <QColor>
#include <QMarginsF>
#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <variant>
#include <vector>

namespace tolvane {

// The blocks a document is made of, top to bottom. They are measured into
// pages first (flow_layout.h), then painted (page_painter.h).

struct StyledText {
    QString text;
    DocumentTextStyle style;
};

// A paragraph across the text width, wrapped; it moves whole to the next page
// unless it is taller than a page, when it is cut between lines.
struct TextBlock {
    StyledText text;
    Qt::Alignment alignment = Qt::AlignLeft;
    // Kept on the page of the block after it (a heading).
    bool keepWithNext = false;
};

// Empty space; dropped where a page ends or begins.
struct SpacerBlock {
    qreal height = 0;
};

// One line with a text at the left and another at the right end.
struct TextRowBlock {
    StyledText left;
    StyledText right;
    bool keepWithNext = false;
};

struct SummaryBox {
    QString label;
    QString value;
};

struct SummaryBoxStyle {
    QColor fill;
    QColor border;
    qreal borderWidth = 1;
    qreal cornerRadius = 0;
    QMarginsF padding;
    DocumentTextStyle label;
    qreal labelGap = 0;
    DocumentTextStyle value;
};

// Boxes of equal width side by side across the text width. A label is cut at
// its box's edge; a value is kept whole (TextMeasure::whole), the row growing
// when a value takes more lines.
struct SummaryBoxRowBlock {
    std::vector<SummaryBox> boxes;
    qreal gap = 0;
    SummaryBoxStyle style;
};

// A column takes a fixed width, or (with a weight) a share by weight of the
// width the fixed columns leave.
struct TableColumn {
    QString title;
    qreal width = 0;
    qreal weight = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
    // A figure: in a table of clipped cells it is never cut, but set smaller
    // or broken over lines (TextMeasure::whole).
    bool whole = false;
};

enum class CellText {
    // One line, cut at the cell's edge.
    clipped,
    // Broken into as many lines as it needs; a row taller than a page is cut
    // between lines.
    wrapped
};

struct TableStyle {
    DocumentTextStyle heading;
    QColor headingFill;
    DocumentTextStyle body;
    // Body rows alternate between these fills, starting with the first; an
    // invalid colour paints nothing.
    QColor bodyFill;
    QColor alternateBodyFill;
    QColor border;
    qreal borderWidth = 1;
    QMarginsF cellPadding;
    CellText cellText = CellText::clipped;
};

// A table across the text width with a heading row; it continues on the next
// page where it does not fit (the heading row is not repeated).
struct TableBlock {
    std::vector<TableColumn> columns;
    // One text per column in every row.
    std::vector<QStringList> rows;
    TableStyle style;
};

struct AmountLine {
    QString label;
    QString amount;
    bool bold = false;
    // A rule is drawn across the block above this line.
    bool ruleAbove = false;
};

// Labels with amounts at their right end, in a block of the given width at the
// right of the text area; kept on one page.
struct AmountLinesBlock {
    qreal width = 0;
    std::vector<AmountLine> lines;
    DocumentTextStyle style;
    QColor ruleColor;
    qreal ruleGap = 0;
};

using FlowBlock = std::variant<TextBlock, SpacerBlock, TextRowBlock, SummaryBoxRowBlock, TableBlock,
                               AmountLinesBlock>;

// The lines at the top of every page: one column at the left, one
// right-aligned column at the right.
struct PageHeader {
    std::vector<StyledText> left;
    std::vector<StyledText> right;
    // Space between the header and the body on every page.
    qreal gapBelow = 0;
};

struct FlowDocument {
    QString title;
    // Page size, orientation and the margins the text keeps to.
    QPageLayout page;
    PageHeader header;
    // "Page i of n", right-aligned at the foot of every page.
    DocumentTextStyle footer;
    // Extra space at the top of the body on pages after the first, where the
    // flow continues straight under the header.
    qreal continuationGap = 0;
    std::vector<FlowBlock> blocks;
};

} // namespace tolvane
