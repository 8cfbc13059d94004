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

// The large filled button that floats over a list's bottom right corner, with
// a leading icon. Its owner places it (placeFloatingButton) whenever it resizes.
QPushButton* makeFloatingButton(const QString& text, const QString& objectName, char32_t glyph,
                                QWidget* parent);
// Puts the button margin away from its parent's bottom right corner.
void placeFloatingButton(QPushButton* button, int margin);
// Draws the button in the error colour, for actions that undo or remove.
void setErrorTone(QPushButton* button);

} // namespace tolvane
