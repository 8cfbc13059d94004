/*
 * Collects the current password and a new one typed twice, checks the new one and passes both to
 * the operation given by the host. The form does not know how the change is made: it waits for the
 * operation's future, then reports changed() or shows a message. setBusy() brackets the wait,
 * locking the form's own controls and telling the host through busyChanged().
 */
#include "gui/identity/password_change_form.h"

#include "gui/deliver.h"
#include "gui/identity/identity_screen_texts.h"
#include "gui/widgets/buttons.h"
#include "gui/widgets/common_texts.h"
#include "gui/widgets/password_text_field.h"
#include "gui/widgets/text_style.h"
#include "identity/local_sign_in_service.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <initializer_list>

namespace tolvane {

using namespace Qt::StringLiterals;

// The operation must hold a callable function, as change() calls it without testing it.
PasswordChangeForm::PasswordChangeForm(SubmitOperation submit, QWidget* parent)
    : QWidget(parent)
    , m_submit(std::move(submit)) {
    setObjectName(u"passwordChangeForm"_s);
    m_current = new PasswordTextField(u"currentPasswordField"_s,
                                      QString::fromUtf16(currentPasswordLabel), this);
    m_new =
        new PasswordTextField(u"newPasswordField"_s, QString::fromUtf16(newPasswordLabel), this);
    m_confirm = new PasswordTextField(u"confirmPasswordField"_s,
                                      QString::fromUtf16(confirmPasswordLabel), this);
    m_changeButton = makeButton(QString::fromUtf16(changePasswordText), u"changePasswordButton"_s,
                                ButtonKind::filled, this);
    m_cancelButton =
        makeButton(QString::fromUtf16(cancelText), u"cancelButton"_s, ButtonKind::outlined, this);
    m_message = styledLabel(QString(), TextStyle::error, u"messageLabel"_s, this);
    m_message->setWordWrap(true);
    m_message->hide();

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(m_changeButton);
    buttons->addWidget(m_cancelButton);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(m_current);
    layout->addWidget(m_new);
    layout->addWidget(m_confirm);
    layout->addSpacing(4);
    layout->addLayout(buttons);
    layout->addWidget(m_message);

    setFocusProxy(m_current);
    // Submitting a field moves down the form, and submitting the last one acts like the Change
    // button.
    connect(m_current, &PasswordTextField::submitted, m_new, [this] { m_new->setFocus(); });
    connect(m_new, &PasswordTextField::submitted, m_confirm, [this] { m_confirm->setFocus(); });
    connect(m_confirm, &PasswordTextField::submitted, this, &PasswordChangeForm::change);
    connect(m_changeButton, &QPushButton::clicked, this, &PasswordChangeForm::change);
    connect(m_cancelButton, &QPushButton::clicked, this, &PasswordChangeForm::cancelled);
}

void PasswordChangeForm::change() {
    if (m_busy)
        return;
    const QString newPassword = m_new->text();
    // Length is checked before equality, so a short new password gets the length message even if
    // the confirmation differs too. The current password is not checked here; judging it is left
    // to the operation.
    if (newPassword.size() < minimumPasswordLength) {
        showMessage(QString::fromUtf16(passwordTooShortMessage));
        return;
    }
    if (newPassword != m_confirm->text()) {
        showMessage(QString::fromUtf16(passwordsDifferMessage));
        return;
    }
    // Comes before the operation is called, so the host has already heard busyChanged(true) when
    // the work starts.
    setBusy(true);
    showMessage(QString());
    deliver(
        this, m_submit(m_current->text(), newPassword),
        [this](const LocalIdentity& updated) {
            // Unlocks before changed() is emitted, so the host gets busyChanged(false) first and
            // may then close the form in answer to changed().
            setBusy(false);
            emit changed(updated);
        },
        [this] {
            setBusy(false);
            showMessage(QString::fromUtf16(passwordChangeFailedMessage));
        });
}

// Cancel is locked as well, so the user cannot leave through it in the middle of a change. The
// signal goes out last, when the form already shows its new state.
void PasswordChangeForm::setBusy(bool busy) {
    m_busy = busy;
    for (QWidget* control : std::initializer_list<QWidget*>{m_current, m_new, m_confirm,
                                                            m_changeButton, m_cancelButton}) {
        control->setEnabled(!busy);
    }
    m_changeButton->setText(QString::fromUtf16(busy ? changingText : changePasswordText));
    emit busyChanged(busy);
}

// An empty text hides the label, so a new attempt starts without the previous error.
void PasswordChangeForm::showMessage(const QString& message) {
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
}

} // namespace tolvane
