#pragma once

#include "gui/widgets/outlined_text_field.h"

class QToolButton;

namespace tolvane {

inline constexpr auto showPasswordTooltip = u"Show password";
inline constexpr auto hidePasswordTooltip = u"Hide password";
// Whether hidden or shown: no suggestions, no completion, nothing remembered
// by an input method.
inline constexpr Qt::InputMethodHints passwordInputHints =
    Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;

// A password input: the text is hidden behind the style's mask character ("•"
// in the application theme) until the eye toggle at its end shows it. The toggle is
// "visibilityToggle"; Enter emits submitted().
class PasswordTextField : public OutlinedTextField {
    Q_OBJECT

public:
    PasswordTextField(const QString& objectName, const QString& label, QWidget* parent = nullptr);

    bool isShown() const { return m_shown; }
    QToolButton* visibilityToggle() const { return m_toggle; }

private:
    void setShown(bool shown);

    bool m_shown = false;
    QToolButton* m_toggle;
};

} // namespace tolvane
