#include "gui/reports/amount_row_delegate.h"

#include "gui/reports/amount_row.h"
#include "gui/widgets/elided_line.h"
#include "gui/widgets/theme_colors.h"
#include "money/money.h"

#include <QPainter>

namespace tolvane {
namespace {

constexpr int amountHorizontalPadding = 16;
constexpr int amountVerticalPadding = 8;
constexpr int amountTitleGap = 2;
constexpr int amountGap = 24;

QFont amountTitleFont(const QFont& base) {
    QFont font = base;
    font.setWeight(QFont::Medium);
    return font;
}

QFont amountFont(const QFont& base) {
    QFont font = base;
    font.setWeight(QFont::DemiBold);
    font.setPointSizeF(base.pointSizeF() * 1.05);
    return font;
}

} // namespace

int AmountRowDelegate::rowHeight(const QFont& font) {
    return 2 * amountVerticalPadding + QFontMetrics(amountTitleFont(font)).height() +
           amountTitleGap + QFontMetrics(font).height();
}

QSize AmountRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {2 * amountHorizontalPadding, rowHeight(option.font)};
}

void AmountRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    painter->save();
    const QRect row = option.rect;
    painter->fillRect(row, theme::surface());

    const qint64 cents = index.data(amount_row::amountCents).toLongLong();
    const QString amount = moneyText(cents);
    const QFont amountText = amountFont(option.font);
    const QFontMetrics amountMetrics(amountText);
    const int amountWidth = amountMetrics.horizontalAdvance(amount);
    const int right = row.right() - amountHorizontalPadding;
    painter->setFont(amountText);
    painter->setPen(cents < 0 ? theme::error() : theme::onSurface());
    painter->drawText(QRect(right - amountWidth, row.top(), amountWidth + 1, row.height()),
                      Qt::AlignRight | Qt::AlignVCenter, amount);

    // Stored text is painted as it is: never interpreted as markup.
    const int left = row.left() + amountHorizontalPadding;
    const int width = right - amountWidth - amountGap - left;
    const QFont title = amountTitleFont(option.font);
    const QFontMetrics titleMetrics(title);
    int y = row.top() + amountVerticalPadding;
    painter->setFont(title);
    painter->setPen(theme::onSurface());
    painter->drawText(QRect(left, y, width, titleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      elidedLine(titleMetrics, index.data(Qt::DisplayRole).toString(), width));
    y += titleMetrics.height() + amountTitleGap;
    painter->setFont(option.font);
    painter->setPen(theme::onSurfaceVariant());
    painter->drawText(
        QRect(left, y, width, option.fontMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        elidedLine(option.fontMetrics, index.data(amount_row::subtitle).toString(), width));

    if (index.row() + 1 < index.model()->rowCount(index.parent()))
        painter->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), theme::outlineVariant());
    painter->restore();
}

} // namespace tolvane
