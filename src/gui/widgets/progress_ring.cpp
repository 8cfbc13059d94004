#include "gui/widgets/progress_ring.h"

#include "gui/widgets/theme_colors.h"

#include <QPainter>

namespace tolvane {

ProgressRing::ProgressRing(QWidget* parent)
    : QWidget(parent) {
    setFixedSize(sizeHint());
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 6) % 360;
        update();
    });
}

void ProgressRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = 4.0;
    const QRectF ring = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    painter.setPen(QPen(theme::primaryContainer(), stroke));
    painter.drawEllipse(ring);
    painter.setPen(QPen(theme::primary(), stroke, Qt::SolidLine, Qt::RoundCap));
    // Qt angles are in sixteenths of a degree, counter-clockwise.
    painter.drawArc(ring, -m_angle * 16, 100 * 16);
}

void ProgressRing::showEvent(QShowEvent*) {
    m_timer.start();
}

void ProgressRing::hideEvent(QHideEvent*) {
    m_timer.stop();
}

} // namespace tolvane
