#include "gui/widgets/dialog_layout.h"

#include "gui/widgets/text_style.h"
#include "gui/widgets/theme_colors.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvane {

using namespace Qt::StringLiterals;

namespace {

constexpr int dialogWidth = 420;

// A thin line around the dialog, so its edge shows over a page of nearly the
// same white wherever the window system draws no frame.
class DialogFrame final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            auto* dialog = static_cast<QWidget*>(watched);
            QPainter painter(dialog);
            painter.setPen(theme::outline());
            painter.drawRect(dialog->rect().adjusted(0, 0, -1, -1));
        }
        return QObject::eventFilter(watched, event);
    }
};

// Enter presses the button that has the keyboard, as Space does.
class EnterPressesButton final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                static_cast<QPushButton*>(watched)->click();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void layOutDialog(QDialog* dialog, const QString& title, std::initializer_list<QWidget*> rows,
                  std::initializer_list<QPushButton*> buttons) {
    QPalette palette = dialog->palette();
    palette.setColor(QPalette::Window, theme::surface());
    dialog->setPalette(palette);
    dialog->setAutoFillBackground(true);
    dialog->setMinimumWidth(dialogWidth);
    dialog->installEventFilter(new DialogFrame(dialog));

    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(16);
    layout->addWidget(styledLabel(title, TextStyle::title, u"dialogTitle"_s, dialog));
    for (QWidget* row : rows)
        layout->addWidget(row);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(8);
    buttonRow->addStretch(1);
    for (QPushButton* button : buttons)
        buttonRow->addWidget(button);
    layout->addSpacing(4);
    layout->addLayout(buttonRow);

    // Rows may hold buttons of their own: none of them may become the
    // dialog's default, or Enter in a field would press it.
    auto* enterPresses = new EnterPressesButton(dialog);
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->installEventFilter(enterPresses);
    }
}

void setFirstField(QDialog* dialog, QWidget* field) {
    dialog->setFocusProxy(field);
    // Taken while the dialog is hidden, the focus is the one it opens with.
    field->setFocus();
}

} // namespace tolvane
