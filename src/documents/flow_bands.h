#pragma once

#include "documents/document_progress.h"
#include "documents/flow_blocks.h"
#include "documents/page_model.h"
#include "documents/text_measure.h"

#include <functional>
#include <vector>

namespace tolvane {

// Heights closer than this, in points, count as equal when fitting bands on a page.
inline constexpr qreal layoutTolerance = 0.001;

// A strip of the text width, measured before it is placed: a paragraph, a row
// of boxes, one table row. It is placed whole, or cut at one of its cuts when
// it is taller than what is left of a page.
struct Band {
    int block = 0;
    // The table body row (from 0), or -1.
    int row = -1;
    qreal height = 0;
    // Offsets from the top where it may be cut, ascending; empty: never cut.
    std::vector<qreal> cuts;
    bool keepWithNext = false;
    bool spacer = false;
    // Adds what the part [from, to) paints, with from at the given top-left.
    std::function<void(std::vector<PlacedItem>& items, QPointF topLeft, qreal from, qreal to)>
        paint;
};

// Fixed columns take their widths; weighted ones share what is left by weight
// (none of it when the fixed ones take it all).
std::vector<qreal> columnWidths(const std::vector<TableColumn>& columns, qreal width);

struct MeasuredBlocks {
    std::vector<Band> bands;
    std::map<int, std::vector<qreal>> columnWidths;
};

// The blocks measured against the text width, in order. Throws BuildCanceled.
MeasuredBlocks measureBlocks(const std::vector<FlowBlock>& blocks, qreal width,
                             const TextMeasure& measure, const ProgressReporter& progress);

// A text placed with its top-left corner at the point.
PlacedText placedText(const TextMeasure& measure, const StyledText& text, QPointF topLeft);

} // namespace tolvane
