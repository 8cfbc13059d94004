#include "gui/widgets/buttons.h"

#include "gui/widgets/material_icons.h"
#include "gui/widgets/theme_colors.h"

#include <QPainter>
#include <QPushButton>

namespace tolvane {

using namespace Qt::StringLiterals;

QPushButton* makeButton(const QString& text, const QString& objectName, ButtonKind kind,
                        QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    switch (kind) {
    case ButtonKind::filled:
        button->setProperty("kind", u"filled"_s);
        break;
    case ButtonKind::outlined:
        button->setProperty("kind", u"outlined"_s);
        break;
    case ButtonKind::text:
        button->setProperty("kind", u"text"_s);
        break;
    }
    return button;
}

QPushButton* makeFloatingButton(const QString& text, const QString& objectName, char32_t glyph,
                                QWidget* parent) {
    QPushButton* button = makeButton(text, objectName, ButtonKind::filled, parent);
    // The icon carries its own gap before the label.
    const qreal ratio = parent->devicePixelRatioF();
    QPixmap icon(QSize(28, 20) * ratio);
    icon.setDevicePixelRatio(ratio);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    materialIcon(glyph, theme::onPrimary()).paint(&painter, QRect(0, 0, 20, 20));
    painter.end();
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(28, 20));
    button->setMinimumHeight(56);
    button->raise();
    return button;
}

void placeFloatingButton(QPushButton* button, int margin) {
    const QSize size = button->sizeHint().expandedTo(button->minimumSize());
    const QWidget* parent = button->parentWidget();
    button->setGeometry(parent->width() - margin - size.width(),
                        parent->height() - margin - size.height(), size.width(), size.height());
}

void setErrorTone(QPushButton* button) {
    button->setProperty("tone", u"error"_s);
}

} // namespace tolvane
