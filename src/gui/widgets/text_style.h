#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace tolvane {

// The few text roles of the screens; sizes are relative to the application font.
// sectionHeading shows its text in capitals without changing the text itself.
enum class TextStyle { headline, title, body, secondary, caption, sectionHeading, error };

// Sets the label's font and colour for the role.
void applyTextStyle(QLabel* label, TextStyle style);

// A plain-text label with the role's look and the given object name.
QLabel* styledLabel(const QString& text, TextStyle style, const QString& objectName,
                    QWidget* parent = nullptr);

} // namespace tolvane
