#include "gui/widgets/list_row_delegate.h"

#include "gui/widgets/elided_line.h"
#include "gui/widgets/material_icons.h"
#include "gui/widgets/theme_colors.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tolvane {

using namespace Qt::StringLiterals;

namespace {

constexpr int rowHorizontalPadding = 16;
constexpr int rowVerticalPadding = 10;
constexpr int iconSize = 24;
constexpr int iconGap = 16;
constexpr int rowTitleGap = 2;
constexpr int chipGap = 8;
constexpr int chipPadding = 10;
constexpr int chipHeight = 24;
constexpr qreal chipRadius = 8.0;
constexpr qreal dimmedOpacity = 0.5;
constexpr int figureGap = 16;

QFont rowTitleFont(const QFont& base) {
    QFont font = base;
    font.setWeight(QFont::Medium);
    font.setPointSizeF(base.pointSizeF() * 1.05);
    return font;
}

QFont chipFont(const QFont& base) {
    QFont font = base;
    font.setWeight(QFont::Medium);
    font.setPointSizeF(base.pointSizeF() * 0.9);
    return font;
}

// Paints the chips right-aligned against right.
void paintChips(QPainter* painter, const QStringList& chips, int right, int middle,
                const QFont& font) {
    const QFontMetrics metrics(font);
    painter->setFont(font);
    for (auto chip = chips.crbegin(); chip != chips.crend(); ++chip) {
        const int width = metrics.horizontalAdvance(*chip) + 2 * chipPadding;
        const QRectF box(right - width, middle - chipHeight / 2, width, chipHeight);
        painter->setPen(QPen(theme::outlineVariant(), 1.0));
        painter->setBrush(theme::primaryTint());
        painter->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), chipRadius, chipRadius);
        painter->setPen(theme::onPrimaryContainer());
        painter->drawText(box, Qt::AlignCenter, *chip);
        right -= width + chipGap;
    }
}

// Paints the figures right-aligned in columns ending at right; returns the
// left edge of the first column.
int paintFigures(QPainter* painter, const QStringList& figures, int right, const QRect& row,
                 const QFont& font) {
    const int column = ListRowDelegate::figureColumnWidth(font);
    painter->setFont(font);
    for (auto figure = figures.crbegin(); figure != figures.crend(); ++figure) {
        painter->setPen(figure->startsWith(u'-') ? theme::error() : theme::onSurface());
        painter->drawText(QRect(right - column, row.top(), column, row.height()),
                          Qt::AlignRight | Qt::AlignVCenter, *figure);
        right -= column + figureGap;
    }
    return right + figureGap;
}

// The pixels a line needs to be painted uncut. Whole-pixel advances round
// down a text that ends between pixels, which eliding then cuts short.
int wholeTextWidth(const QFontMetrics& metrics, const QString& text) {
    return static_cast<int>(std::ceil(QFontMetricsF(metrics).horizontalAdvance(text.simplified())));
}

} // namespace

ListRowDelegate::ListRowDelegate(char32_t leadingGlyph, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_leading(leadingGlyph ? materialIcon(leadingGlyph, theme::onSurfaceVariant()) : QIcon())
    , m_chevron(materialIcon(glyph::chevronRight, theme::onSurfaceVariant()))
    , m_menu(materialIcon(glyph::moreVertical, theme::onSurfaceVariant()))
    , m_menuDisabled(materialIcon(glyph::moreVertical, theme::disabled(theme::onSurfaceVariant())))
    , m_lock(materialIcon(glyph::lock, theme::onSurfaceVariant()))
    , m_remove(materialIcon(glyph::deleteOutline, theme::onSurfaceVariant())) {}

int ListRowDelegate::figureColumnWidth(const QFont& font) {
    return QFontMetrics(font).horizontalAdvance(u"-$0000000.00"_s);
}

QRect ListRowDelegate::trailingMarkRect(const QRect& rowRect) {
    return QRect(rowRect.right() - rowHorizontalPadding - iconSize + 1,
                 rowRect.top() + rowRect.height() / 2 - iconSize / 2, iconSize, iconSize);
}

int ListRowDelegate::textLeft() const {
    return m_leading.isNull() ? rowHorizontalPadding : rowHorizontalPadding + iconSize + iconGap;
}

int ListRowDelegate::textRight(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Figures and chips stand right-aligned before the trailing mark.
    int right = trailingMarkRect(option.rect).left() -
                static_cast<int>(index.data(list_row::figures).toStringList().size()) *
                    (figureColumnWidth(option.font) + figureGap);
    const QFontMetrics chipMetrics(chipFont(option.font));
    for (const QString& chip : index.data(list_row::chips).toStringList())
        right -= chipMetrics.horizontalAdvance(chip) + 2 * chipPadding + chipGap;
    return right - rowHorizontalPadding;
}

int ListRowDelegate::fullWidth(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QFont title = rowTitleFont(option.font);
    if (index.data(list_row::strongTitle).toBool())
        title.setWeight(QFont::Bold);
    int widest = wholeTextWidth(QFontMetrics(title), index.data(Qt::DisplayRole).toString());
    for (const QString& line : index.data(list_row::subtitleLines).toStringList())
        widest = std::max(widest, wholeTextWidth(option.fontMetrics, line));
    return option.rect.width() - (textRight(option, index) - option.rect.left() - textLeft()) +
           widest;
}

void ListRowDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                           const QModelIndex&) const {
    editor->setGeometry(trailingMarkRect(option.rect));
}

QSize ListRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const int lines = index.data(list_row::subtitleLineCount).toInt();
    const int height = 2 * rowVerticalPadding + QFontMetrics(rowTitleFont(option.font)).height() +
                       rowTitleGap + lines * option.fontMetrics.lineSpacing();
    return {textLeft() + 2 * rowHorizontalPadding + iconSize, height};
}

void ListRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    painter->save();
    const QRect row = option.rect;
    painter->fillRect(row, theme::surface());
    if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver)) {
        QColor tint = theme::primary();
        tint.setAlphaF(option.state & QStyle::State_Selected ? 0.10f : 0.05f);
        painter->fillRect(row, tint);
    }
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(theme::primary(), 2));
        painter->drawRect(row.adjusted(1, 1, -1, -1));
    }

    const int middle = row.top() + row.height() / 2;
    if (!m_leading.isNull()) {
        const QVariant own = index.data(Qt::DecorationRole);
        const QIcon leading = own.canConvert<QIcon>() ? own.value<QIcon>() : m_leading;
        leading.paint(painter, QRect(row.left() + rowHorizontalPadding, middle - iconSize / 2,
                                     iconSize, iconSize));
    }
    const QRect trailing = trailingMarkRect(row);
    const QVariant mark = index.data(list_row::trailingMark);
    switch (mark.isValid() ? mark.value<list_row::TrailingMark>()
                           : list_row::TrailingMark::chevron) {
    case list_row::TrailingMark::chevron:
        m_chevron.paint(painter, trailing);
        break;
    case list_row::TrailingMark::menu:
        (option.state & QStyle::State_Enabled ? m_menu : m_menuDisabled).paint(painter, trailing);
        break;
    case list_row::TrailingMark::lock:
        m_lock.paint(painter, trailing);
        break;
    case list_row::TrailingMark::remove:
        m_remove.paint(painter, trailing);
        break;
    case list_row::TrailingMark::none:
        break;
    }

    // The trailing mark stays clear on a dimmed row: it is still usable.
    if (index.data(list_row::dimmed).toBool())
        painter->setOpacity(dimmedOpacity);
    painter->setRenderHint(QPainter::Antialiasing);
    const QStringList figures = index.data(list_row::figures).toStringList();
    const int figuresLeft =
        figures.isEmpty()
            ? trailing.left()
            : paintFigures(painter, figures, trailing.left() - figureGap, row, option.font);
    const QStringList chips = index.data(list_row::chips).toStringList();
    if (!chips.isEmpty())
        paintChips(painter, chips, figuresLeft - chipGap, middle, chipFont(option.font));

    // Stored text is painted as it is: never interpreted as markup.
    const int left = row.left() + textLeft();
    const int width = textRight(option, index) - left;
    QFont title = rowTitleFont(option.font);
    if (index.data(list_row::strongTitle).toBool())
        title.setWeight(QFont::Bold);
    const QFontMetrics titleMetrics(title);
    int y = row.top() + rowVerticalPadding;
    painter->setFont(title);
    painter->setPen(theme::onSurface());
    painter->drawText(QRect(left, y, width, titleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      elidedLine(titleMetrics, index.data(Qt::DisplayRole).toString(), width));
    y += titleMetrics.height() + rowTitleGap;

    painter->setFont(option.font);
    painter->setPen(theme::onSurfaceVariant());
    const QFontMetrics lineMetrics = option.fontMetrics;
    for (const QString& line : index.data(list_row::subtitleLines).toStringList()) {
        painter->drawText(QRect(left, y, width, lineMetrics.lineSpacing()),
                          Qt::AlignLeft | Qt::AlignVCenter, elidedLine(lineMetrics, line, width));
        y += lineMetrics.lineSpacing();
    }
    painter->setOpacity(1.0);

    if (index.row() + 1 < index.model()->rowCount(index.parent()))
        painter->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), theme::outlineVariant());
    painter->restore();
}

} // namespace tolvane
