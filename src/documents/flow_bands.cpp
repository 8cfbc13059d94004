#include "documents/flow_bands.h"

#include <algorithm>
#include <numeric>

namespace tolvane {

namespace {

// How many table rows are measured between two progress reports.
constexpr std::size_t rowsPerReport = 256;

// Lines of equal height: cuts between them, offset by the space above.
std::vector<qreal> lineCuts(qreal above, int lineCount, qreal lineHeight) {
    std::vector<qreal> cuts;
    for (int line = 1; line < lineCount; ++line)
        cuts.push_back(above + line * lineHeight);
    return cuts;
}

bool lineInPart(qreal top, qreal lineHeight, qreal from, qreal to) {
    return top >= from - layoutTolerance && top + lineHeight <= to + layoutTolerance;
}

qreal alignedLeft(Qt::Alignment alignment, qreal left, qreal right, qreal textWidth) {
    if (alignment & Qt::AlignRight)
        return right - textWidth;
    if (alignment & Qt::AlignHCenter)
        return left + (right - left - textWidth) / 2;
    return left;
}

Band textBand(const TextBlock& block, qreal width, const TextMeasure& measure) {
    const QStringList lines = measure.wrap(block.text.style, block.text.text, width);
    const qreal lineHeight = measure.lineHeight(block.text.style);
    Band band;
    band.height = lines.size() * lineHeight;
    band.cuts = lineCuts(0, int(lines.size()), lineHeight);
    band.keepWithNext = block.keepWithNext;
    band.paint = [lines, lineHeight, width, block,
                  &measure](std::vector<PlacedItem>& items, QPointF topLeft, qreal from, qreal to) {
        for (int index = 0; index < lines.size(); ++index) {
            const qreal top = index * lineHeight;
            if (!lineInPart(top, lineHeight, from, to))
                continue;
            const qreal textWidth = measure.width(block.text.style, lines[index]);
            const qreal left =
                alignedLeft(block.alignment, topLeft.x(), topLeft.x() + width, textWidth);
            items.push_back(placedText(measure, {lines[index], block.text.style},
                                       QPointF(left, topLeft.y() + top - from)));
        }
    };
    return band;
}

Band textRowBand(const TextRowBlock& block, qreal width, const TextMeasure& measure) {
    // The two texts share a baseline.
    const qreal baseline =
        std::max(measure.ascent(block.left.style), measure.ascent(block.right.style));
    const qreal leftTop = baseline - measure.ascent(block.left.style);
    const qreal rightTop = baseline - measure.ascent(block.right.style);
    Band band;
    band.height = std::max(leftTop + measure.lineHeight(block.left.style),
                           rightTop + measure.lineHeight(block.right.style));
    band.keepWithNext = block.keepWithNext;
    band.paint = [block, width, leftTop, rightTop, &measure](std::vector<PlacedItem>& items,
                                                             QPointF topLeft, qreal, qreal) {
        items.push_back(placedText(measure, block.left, topLeft + QPointF(0, leftTop)));
        const qreal rightWidth = measure.width(block.right.style, block.right.text);
        items.push_back(
            placedText(measure, block.right, topLeft + QPointF(width - rightWidth, rightTop)));
    };
    return band;
}

// Lines set in a style, placed from a top offset.
struct CellLines {
    QStringList lines;
    DocumentTextStyle style;
    qreal top = 0;
};

// A whole text's lines; one set smaller shares the baseline of a line in the
// style it was made for.
CellLines wholeLines(const TextMeasure& measure, const DocumentTextStyle& style,
                     const QString& text, qreal width) {
    WholeText whole = measure.whole(style, text, width);
    const qreal top =
        whole.lines.size() == 1 ? measure.ascent(style) - measure.ascent(whole.style) : 0;
    return {std::move(whole.lines), whole.style, top};
}

qreal linesHeight(const TextMeasure& measure, const CellLines& cell) {
    return cell.top + cell.lines.size() * measure.lineHeight(cell.style);
}

Band summaryBoxBand(const SummaryBoxRowBlock& block, qreal width, const TextMeasure& measure) {
    const SummaryBoxStyle& style = block.style;
    const qreal labelHeight = measure.lineHeight(style.label);
    const qreal count = qreal(block.boxes.size());
    const qreal boxWidth = count > 0 ? (width - block.gap * (count - 1)) / count : 0;
    const qreal innerWidth = boxWidth - style.padding.left() - style.padding.right();
    std::vector<CellLines> values;
    qreal valueHeight = measure.lineHeight(style.value);
    for (const SummaryBox& box : block.boxes) {
        values.push_back(wholeLines(measure, style.value, box.value, innerWidth));
        valueHeight = std::max(valueHeight, linesHeight(measure, values.back()));
    }
    Band band;
    band.height =
        style.padding.top() + labelHeight + style.labelGap + valueHeight + style.padding.bottom();
    band.paint = [block, values = std::move(values), boxWidth, labelHeight, height = band.height,
                  &measure](std::vector<PlacedItem>& items, QPointF topLeft, qreal, qreal) {
        const SummaryBoxStyle& style = block.style;
        qreal left = topLeft.x();
        for (std::size_t index = 0; index < block.boxes.size(); ++index) {
            const QRectF rect(left, topLeft.y(), boxWidth, height);
            items.push_back(
                PlacedBox{rect, style.fill, style.border, style.borderWidth, style.cornerRadius});
            const QRectF inner = rect.marginsRemoved(style.padding);
            PlacedText label =
                placedText(measure, {block.boxes[index].label, style.label}, inner.topLeft());
            label.clip = inner;
            items.push_back(label);
            const CellLines& value = values[index];
            qreal top = inner.top() + labelHeight + style.labelGap + value.top;
            for (const QString& line : value.lines) {
                items.push_back(
                    placedText(measure, {line, value.style}, QPointF(inner.left(), top)));
                top += measure.lineHeight(value.style);
            }
            left += boxWidth + block.gap;
        }
    };
    return band;
}

// One table row (or the heading row) with its cells' lines.
Band tableRowBand(int row, const QStringList& cells, const TableBlock& table,
                  const std::vector<qreal>& widths, const TextMeasure& measure) {
    const TableStyle& style = table.style;
    const bool heading = row < 0;
    const DocumentTextStyle& text = heading ? style.heading : style.body;
    const qreal padding = style.cellPadding.left() + style.cellPadding.right();
    const bool clipped = style.cellText == CellText::clipped;
    std::vector<CellLines> cellLines;
    int lineCount = 1;
    qreal contentHeight = measure.lineHeight(text);
    for (std::size_t column = 0; column < widths.size(); ++column) {
        const QString cell = column < std::size_t(cells.size()) ? cells[int(column)] : QString();
        const qreal innerWidth = std::max<qreal>(widths[column] - padding, 1);
        if (clipped && table.columns[column].whole) {
            cellLines.push_back(wholeLines(measure, text, cell, innerWidth));
        } else {
            cellLines.push_back(
                {clipped ? QStringList{singleLine(cell)} : measure.wrap(text, cell, innerWidth),
                 text});
            lineCount = std::max(lineCount, int(cellLines.back().lines.size()));
        }
        contentHeight = std::max(contentHeight, linesHeight(measure, cellLines.back()));
    }
    const qreal lineHeight = measure.lineHeight(text);
    Band band;
    band.row = row;
    band.height = style.cellPadding.top() + contentHeight + style.cellPadding.bottom();
    // Cuts fall between lines of the table's own text; a row that a whole
    // figure made taller is a few lines tall and placed whole.
    band.cuts = lineCuts(style.cellPadding.top(), lineCount, lineHeight);
    band.keepWithNext = heading;
    const QColor fill = heading                             ? style.headingFill
                        : row % 2 == 0                      ? style.bodyFill
                        : style.alternateBodyFill.isValid() ? style.alternateBodyFill
                                                            : style.bodyFill;
    band.paint = [cellLines = std::move(cellLines), &table, widths, fill,
                  &measure](std::vector<PlacedItem>& items, QPointF topLeft, qreal from, qreal to) {
        const TableStyle& style = table.style;
        qreal left = topLeft.x();
        for (std::size_t column = 0; column < widths.size(); ++column) {
            const QRectF cell(left, topLeft.y(), widths[column], to - from);
            items.push_back(PlacedBox{cell, fill, style.border, style.borderWidth, 0});
            const qreal innerLeft = left + style.cellPadding.left();
            const qreal innerRight = left + widths[column] - style.cellPadding.right();
            const CellLines& lines = cellLines[column];
            const qreal lineHeight = measure.lineHeight(lines.style);
            const bool cut = style.cellText == CellText::clipped && !table.columns[column].whole;
            for (int index = 0; index < lines.lines.size(); ++index) {
                const qreal top = style.cellPadding.top() + lines.top + index * lineHeight;
                if (!lineInPart(top, lineHeight, from, to))
                    continue;
                const qreal textWidth = measure.width(lines.style, lines.lines[index]);
                const qreal textLeft =
                    alignedLeft(table.columns[column].alignment, innerLeft, innerRight, textWidth);
                PlacedText placed = placedText(measure, {lines.lines[index], lines.style},
                                               QPointF(textLeft, topLeft.y() + top - from));
                if (cut)
                    placed.clip =
                        QRectF(innerLeft, cell.top(), innerRight - innerLeft, cell.height());
                items.push_back(std::move(placed));
            }
            left += widths[column];
        }
    };
    return band;
}

Band amountLinesBand(const AmountLinesBlock& block, qreal width, const TextMeasure& measure) {
    DocumentTextStyle bold = block.style;
    bold.bold = true;
    Band band;
    for (const AmountLine& line : block.lines)
        band.height += (line.ruleAbove ? 2 * block.ruleGap : 0) +
                       measure.lineHeight(line.bold ? bold : block.style);
    band.paint = [block, bold, width, &measure](std::vector<PlacedItem>& items, QPointF topLeft,
                                                qreal, qreal) {
        const qreal right = topLeft.x() + width;
        const qreal left = right - block.width;
        qreal top = topLeft.y();
        for (const AmountLine& line : block.lines) {
            if (line.ruleAbove) {
                top += block.ruleGap;
                items.push_back(PlacedRule{QLineF(left, top, right, top), block.ruleColor, 0.75});
                top += block.ruleGap;
            }
            const DocumentTextStyle& style = line.bold ? bold : block.style;
            items.push_back(placedText(measure, {line.label, style}, QPointF(left, top)));
            const qreal amountWidth = measure.width(style, line.amount);
            items.push_back(
                placedText(measure, {line.amount, style}, QPointF(right - amountWidth, top)));
            top += measure.lineHeight(style);
        }
    };
    return band;
}

} // namespace

std::vector<qreal> columnWidths(const std::vector<TableColumn>& columns, qreal width) {
    qreal fixed = 0;
    qreal weights = 0;
    for (const TableColumn& column : columns) {
        if (column.weight > 0)
            weights += column.weight;
        else
            fixed += column.width;
    }
    const qreal shared = std::max<qreal>(width - fixed, 0);
    std::vector<qreal> widths;
    for (const TableColumn& column : columns)
        widths.push_back(column.weight > 0 ? shared * column.weight / weights : column.width);
    return widths;
}

PlacedText placedText(const TextMeasure& measure, const StyledText& text, QPointF topLeft) {
    return PlacedText{QRectF(topLeft, QSizeF(measure.width(text.style, text.text),
                                             measure.lineHeight(text.style))),
                      measure.ascent(text.style), text.text, text.style, std::nullopt};
}

MeasuredBlocks measureBlocks(const std::vector<FlowBlock>& blocks, qreal width,
                             const TextMeasure& measure, const ProgressReporter& progress) {
    std::size_t totalRows = 0;
    for (const FlowBlock& block : blocks)
        if (const auto* table = std::get_if<TableBlock>(&block))
            totalRows += table->rows.size();
    std::size_t measuredRows = 0;

    MeasuredBlocks measured;
    for (std::size_t index = 0; index < blocks.size(); ++index) {
        const std::size_t firstBand = measured.bands.size();
        std::visit(
            [&](const auto& block) {
                using Kind = std::decay_t<decltype(block)>;
                if constexpr (std::is_same_v<Kind, TextBlock>) {
                    measured.bands.push_back(textBand(block, width, measure));
                } else if constexpr (std::is_same_v<Kind, SpacerBlock>) {
                    Band spacer;
                    spacer.height = block.height;
                    spacer.spacer = true;
                    spacer.paint = [](std::vector<PlacedItem>&, QPointF, qreal, qreal) {};
                    measured.bands.push_back(std::move(spacer));
                } else if constexpr (std::is_same_v<Kind, TextRowBlock>) {
                    measured.bands.push_back(textRowBand(block, width, measure));
                } else if constexpr (std::is_same_v<Kind, SummaryBoxRowBlock>) {
                    measured.bands.push_back(summaryBoxBand(block, width, measure));
                } else if constexpr (std::is_same_v<Kind, AmountLinesBlock>) {
                    measured.bands.push_back(amountLinesBand(block, width, measure));
                } else {
                    const std::vector<qreal>& widths = measured.columnWidths[int(index)] =
                        columnWidths(block.columns, width);
                    QStringList titles;
                    for (const TableColumn& column : block.columns)
                        titles.append(column.title);
                    measured.bands.push_back(tableRowBand(-1, titles, block, widths, measure));
                    for (std::size_t row = 0; row < block.rows.size(); ++row) {
                        measured.bands.push_back(
                            tableRowBand(int(row), block.rows[row], block, widths, measure));
                        if (++measuredRows % rowsPerReport == 0)
                            progress.report(double(measuredRows) / double(totalRows));
                    }
                }
            },
            blocks[index]);
        for (std::size_t band = firstBand; band < measured.bands.size(); ++band)
            measured.bands[band].block = int(index);
    }
    return measured;
}

} // namespace tolvane
