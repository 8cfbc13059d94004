#include "gui/widgets/outlined_frame.h"

#include "gui/widgets/theme_colors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace tolvane::outlined_frame {
namespace {
constexpr qreal cornerRadius = 4.0;
} // namespace

QFont labelFont(const QWidget* field) {
    QFont font = field->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    return font;
}

qreal notchHeight(const QWidget* field) {
    return QFontMetricsF(labelFont(field)).height();
}

int singleLineHeight(const QWidget* field) {
    return static_cast<int>(notchHeight(field)) + inputHeight + 4;
}

int minimumWidthFor(const QWidget* field, const QString& label) {
    const QFontMetricsF metrics(labelFont(field));
    return static_cast<int>(metrics.horizontalAdvance(label)) + 4 * horizontalPadding;
}

QRectF labelRect(const QWidget* field, const QString& label) {
    const QFontMetricsF metrics(labelFont(field));
    return {horizontalPadding - 4.0, 0.0, metrics.horizontalAdvance(label) + 8, notchHeight(field)};
}

void paintOutline(QPainter& painter, const QWidget* field, const QString& label, bool focused) {
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect bounds = field->rect();
    const qreal penWidth = focused ? 2.0 : 1.0;
    const qreal lineY = notchHeight(field) / 2.0;
    const QRectF box = QRectF(bounds).adjusted(penWidth / 2, lineY, -penWidth / 2, -penWidth / 2);

    QPainterPath outline;
    outline.addRoundedRect(box, cornerRadius, cornerRadius);
    painter.fillPath(outline, theme::surface());

    // The label sits in a gap of the top edge, like a floated label.
    QPainterPath visibleOutline;
    visibleOutline.addRect(QRectF(bounds));
    QPainterPath gap;
    gap.addRect(labelRect(field, label).adjusted(0, 0, 0, -lineY + penWidth));
    painter.save();
    painter.setClipPath(visibleOutline.subtracted(gap));
    const QColor outlineColor = !field->isEnabled() ? theme::disabled(theme::fieldOutline())
                                : focused           ? theme::primary()
                                                    : theme::fieldOutline();
    painter.strokePath(outline, QPen(outlineColor, penWidth));
    painter.restore();
}

void paint(QPainter& painter, const QWidget* field, const QString& label, bool focused) {
    paintOutline(painter, field, label, focused);
    painter.setFont(labelFont(field));
    painter.setPen(field->isEnabled() ? theme::fieldLabel() : theme::disabled(theme::fieldLabel()));
    painter.drawText(labelRect(field, label), Qt::AlignCenter, label);
}

} // namespace tolvane::outlined_frame
