#include "gui/widgets/buttons.h"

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

void setErrorTone(QPushButton* button) {
    button->setProperty("tone", u"error"_s);
}

} // namespace tolvane
