#include "gui/widgets/card_frame.h"

#include "gui/widgets/theme_colors.h"

#include <QPainter>
#include <QPainterPath>

namespace tolvane {

CardFrame::CardFrame(QWidget* parent)
    : QWidget(parent)
    , m_fill(theme::surface())
    , m_border(theme::outlineVariant()) {
    setContentsMargins(24, 20, 24, 20);
}

void CardFrame::setColors(const QColor& fill, const QColor& border) {
    m_fill = fill;
    m_border = border;
    update();
}

void CardFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(shape, m_fill);
    painter.strokePath(shape, QPen(m_border, 1));
}

} // namespace tolvane
