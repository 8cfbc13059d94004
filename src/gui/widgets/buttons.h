#pragma once

#include <QString>

class QPushButton;
class QWidget;

namespace tolvane {

// Filled for the one main action of a form, outlined for its alternatives,
// text for minor actions. The application theme draws each kind.
enum class ButtonKind { filled, outlined, text };

QPushButton* makeButton(const QString& text, const QString& objectName, ButtonKind kind,
                        QWidget* parent = nullptr);

// Draws the button in the error colour, for actions that undo or remove.
void setErrorTone(QPushButton* button);

} // namespace tolvane
