#include "gui/widgets/empty_state.h"

#include "gui/widgets/text_style.h"

#include <QLabel>

namespace tolvane {

QLabel* makeEmptyState(const QString& text, const QString& objectName, QWidget* parent) {
    QLabel* label = styledLabel(text, TextStyle::secondary, objectName, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setMargin(20);
    return label;
}

} // namespace tolvane
