#include "gui/widgets/outlined_text_field.h"

#include "gui/widgets/theme_colors.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace tolvane {
namespace {

using namespace Qt::StringLiterals;

constexpr int horizontalPadding = 12;
constexpr int inputHeight = 36;
constexpr qreal cornerRadius = 4.0;

} // namespace

OutlinedTextField::OutlinedTextField(const QString& objectName, const QString& label,
                                     QWidget* parent)
    : QWidget(parent)
    , m_label(label)
    , m_input(new QLineEdit(this))
    , m_row(new QHBoxLayout(this)) {
    setObjectName(objectName);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusProxy(m_input);

    m_input->setObjectName(u"input"_s);
    m_input->setAccessibleName(label);
    m_input->setFrame(false);
    m_input->setMinimumHeight(inputHeight);
    // The outline is painted by the field; the line edit only carries the text.
    m_input->setStyleSheet(u"QLineEdit { border: none; background: transparent; padding: 0px; }"_s);
    m_input->installEventFilter(this);
    connect(m_input, &QLineEdit::returnPressed, this, &OutlinedTextField::submitted);

    const int top = static_cast<int>(notchHeight());
    m_row->setContentsMargins(horizontalPadding, top, 4, 2);
    m_row->setSpacing(0);
    m_row->addWidget(m_input, 1);
}

void OutlinedTextField::addTrailingWidget(QWidget* widget) {
    m_row->addWidget(widget, 0, Qt::AlignVCenter);
}

QSize OutlinedTextField::sizeHint() const {
    return {280, static_cast<int>(notchHeight()) + inputHeight + 4};
}

QSize OutlinedTextField::minimumSizeHint() const {
    const QFontMetricsF metrics(labelFont());
    return {static_cast<int>(metrics.horizontalAdvance(m_label)) + 4 * horizontalPadding,
            sizeHint().height()};
}

QFont OutlinedTextField::labelFont() const {
    QFont font = this->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    return font;
}

qreal OutlinedTextField::notchHeight() const {
    return QFontMetricsF(labelFont()).height();
}

void OutlinedTextField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const bool focused = m_input->hasFocus();
    const qreal penWidth = focused ? 2.0 : 1.0;
    const qreal lineY = notchHeight() / 2.0;
    const QRectF box = QRectF(rect()).adjusted(penWidth / 2, lineY, -penWidth / 2, -penWidth / 2);

    QPainterPath outline;
    outline.addRoundedRect(box, cornerRadius, cornerRadius);
    painter.fillPath(outline, theme::surface());

    // The label sits in a gap of the top edge, like a floated label.
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    const QRectF labelBox(horizontalPadding - 4, 0, metrics.horizontalAdvance(m_label) + 8,
                          notchHeight());
    QPainterPath visibleOutline;
    visibleOutline.addRect(QRectF(rect()));
    QPainterPath notch;
    notch.addRect(labelBox.adjusted(0, 0, 0, -lineY + penWidth));
    painter.save();
    painter.setClipPath(visibleOutline.subtracted(notch));
    const QColor outlineColor = !isEnabled() ? theme::disabled(theme::fieldOutline())
                                : focused    ? theme::primary()
                                             : theme::fieldOutline();
    painter.strokePath(outline, QPen(outlineColor, penWidth));
    painter.restore();

    painter.setFont(font);
    painter.setPen(isEnabled() ? theme::fieldLabel() : theme::disabled(theme::fieldLabel()));
    painter.drawText(labelBox, Qt::AlignCenter, m_label);
}

bool OutlinedTextField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_input &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

} // namespace tolvane
