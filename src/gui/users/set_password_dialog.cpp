#include "gui/users/set_password_dialog.h"

#include "gui/identity/identity_screen_texts.h"
#include "gui/users/user_administration_texts.h"
#include "gui/widgets/buttons.h"
#include "gui/widgets/common_texts.h"
#include "gui/widgets/dialog_layout.h"
#include "gui/widgets/password_text_field.h"
#include "identity/local_sign_in_service.h"

#include <QPushButton>

namespace tolvane {

using namespace Qt::StringLiterals;

SetPasswordDialog::SetPasswordDialog(QWidget* parent)
    : QDialog(parent) {
    setObjectName(u"setPasswordDialog"_s);
    setWindowTitle(QString::fromUtf16(setPasswordTitle));
    m_password =
        new PasswordTextField(u"newPasswordField"_s, QString::fromUtf16(newPasswordLabel), this);
    auto* cancel =
        makeButton(QString::fromUtf16(cancelText), u"cancelButton"_s, ButtonKind::text, this);
    auto* continueButton =
        makeButton(QString::fromUtf16(continueText), u"continueButton"_s, ButtonKind::filled, this);
    layOutDialog(this, QString::fromUtf16(setPasswordTitle), {m_password},
                 {cancel, continueButton});

    setFocusProxy(m_password);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(continueButton, &QPushButton::clicked, this, &SetPasswordDialog::choose);
    connect(m_password, &PasswordTextField::submitted, this, &SetPasswordDialog::choose);
}

void SetPasswordDialog::choose() {
    const QString password = m_password->text().trimmed();
    if (password.size() < minimumPasswordLength)
        return;
    emit passwordChosen(password);
    accept();
}

} // namespace tolvane
