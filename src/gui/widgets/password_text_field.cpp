#include "gui/widgets/password_text_field.h"

#include "gui/widgets/material_icons.h"
#include "gui/widgets/theme_colors.h"

#include <QToolButton>

namespace tolvane {

using namespace Qt::StringLiterals;

PasswordTextField::PasswordTextField(const QString& objectName, const QString& label,
                                     QWidget* parent)
    : OutlinedTextField(objectName, label, parent)
    , m_toggle(new QToolButton(this)) {
    m_toggle->setObjectName(u"visibilityToggle"_s);
    m_toggle->setAutoRaise(true);
    m_toggle->setCursor(Qt::ArrowCursor);
    m_toggle->setFocusPolicy(Qt::TabFocus);
    m_toggle->setIconSize(QSize(20, 20));
    addTrailingWidget(m_toggle);
    connect(m_toggle, &QToolButton::clicked, this, [this] { setShown(!m_shown); });
    setShown(false);
}

void PasswordTextField::setShown(bool shown) {
    m_shown = shown;
    input()->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    // Set after the echo mode, which drops these hints for normal echo: a shown
    // password is still no text for suggestions or an input method's memory.
    input()->setInputMethodHints(passwordInputHints | (shown ? Qt::ImhNone : Qt::ImhHiddenText));
    m_toggle->setIcon(
        materialIcon(shown ? glyph::visibilityOff : glyph::visibility, theme::onSurfaceVariant()));
    const QString tooltip = QString::fromUtf16(shown ? hidePasswordTooltip : showPasswordTooltip);
    m_toggle->setToolTip(tooltip);
    m_toggle->setAccessibleName(tooltip);
}

} // namespace tolvane
