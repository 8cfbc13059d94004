#include "gui/users/managed_user_delegate.h"

#include "gui/users/managed_user_list_model.h"
#include "gui/widgets/material_icons.h"
#include "gui/widgets/theme_colors.h"

#include <QPainter>
#include <QPainterPath>

namespace tolvane {
namespace {

constexpr int rowGap = 8;
constexpr int cardPadding = 16;
constexpr int markSize = 24;
constexpr qreal cardCornerRadius = 12.0;

QRect cardRect(const QRect& rowRect) {
    return rowRect.adjusted(0, rowGap / 2, 0, -rowGap / 2);
}

QFont userTitleFont(const QFont& base) {
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 1.1);
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

QRect ManagedUserDelegate::menuMarkRect(const QRect& rowRect) {
    const QRect card = cardRect(rowRect);
    return QRect(card.right() - cardPadding - markSize + 1, card.center().y() - markSize / 2,
                 markSize, markSize);
}

void ManagedUserDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool enabled = option.state.testFlag(QStyle::State_Enabled);
    const bool highlighted = enabled && (option.state.testFlag(QStyle::State_MouseOver) ||
                                         option.state.testFlag(QStyle::State_HasFocus));
    const QRect card = cardRect(option.rect);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), cardCornerRadius,
                           cardCornerRadius);
    painter->fillPath(outline, highlighted ? theme::primaryTint() : theme::surface());
    painter->setPen(QPen(theme::outlineVariant(), 1.0));
    painter->drawPath(outline);

    const QRect mark = menuMarkRect(option.rect);
    const QColor textColor = enabled ? theme::onSurface() : theme::disabled(theme::onSurface());
    const QColor secondaryColor =
        enabled ? theme::onSurfaceVariant() : theme::disabled(theme::onSurfaceVariant());
    materialIcon(glyph::moreVertical, secondaryColor).paint(painter, mark);

    const QRect text =
        card.adjusted(cardPadding, cardPadding, -(2 * cardPadding + markSize), -cardPadding);
    const QFont title = userTitleFont(option.font);
    const QFontMetrics titleMetrics(title);
    const QFontMetrics bodyMetrics(option.font);
    const QRect titleLine(text.left(), text.top(), text.width(), titleMetrics.height());
    const QRect subtitleLine(text.left(), titleLine.bottom() + 5, text.width(),
                             bodyMetrics.height());
    painter->setFont(title);
    painter->setPen(textColor);
    painter->drawText(titleLine, Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(),
                                              Qt::ElideRight, titleLine.width()));
    painter->setFont(option.font);
    painter->setPen(secondaryColor);
    painter->drawText(
        subtitleLine, Qt::AlignLeft | Qt::AlignVCenter,
        bodyMetrics.elidedText(index.data(ManagedUserListModel::subtitleRole).toString(),
                               Qt::ElideRight, subtitleLine.width()));
    painter->restore();
}

QSize ManagedUserDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    const int textHeight =
        QFontMetrics(userTitleFont(option.font)).height() + 4 + QFontMetrics(option.font).height();
    return {320, textHeight + 2 * cardPadding + rowGap};
}

} // namespace tolvane
