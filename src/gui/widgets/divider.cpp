#include "gui/widgets/divider.h"
#include "gui/widgets/theme_colors.h"

#include <QFrame>
#include <QPalette>

namespace tolvane {

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, theme::outlineVariant());
    line->setPalette(palette);
    return line;
}

} // namespace tolvane
