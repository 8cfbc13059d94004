#include "gui/widgets/dialog_layout.h"

#include "gui/widgets/text_style.h"
#include "gui/widgets/theme_colors.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvane {

using namespace Qt::StringLiterals;

namespace {
constexpr int dialogWidth = 420;
} // namespace

void layOutDialog(QDialog* dialog, const QString& title, std::initializer_list<QWidget*> rows,
                  std::initializer_list<QPushButton*> buttons) {
    QPalette palette = dialog->palette();
    palette.setColor(QPalette::Window, theme::surface());
    dialog->setPalette(palette);
    dialog->setAutoFillBackground(true);
    dialog->setMinimumWidth(dialogWidth);

    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(16);
    layout->addWidget(styledLabel(title, TextStyle::title, u"dialogTitle"_s, dialog));
    for (QWidget* row : rows)
        layout->addWidget(row);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(8);
    buttonRow->addStretch(1);
    for (QPushButton* button : buttons) {
        button->setAutoDefault(false);
        buttonRow->addWidget(button);
    }
    layout->addSpacing(4);
    layout->addLayout(buttonRow);
}

} // namespace tolvane
