#include "gui/users/add_user_dialog.h"

#include "gui/identity/identity_screen_texts.h"
#include "gui/users/managed_user_list_model.h"
#include "gui/users/user_administration_texts.h"
#include "gui/widgets/buttons.h"
#include "gui/widgets/common_texts.h"
#include "gui/widgets/dialog_layout.h"
#include "gui/widgets/focused_wheel.h"
#include "gui/widgets/password_text_field.h"
#include "gui/widgets/text_style.h"
#include "identity/local_identity.h"
#include "identity/local_sign_in_service.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvane {

using namespace Qt::StringLiterals;

AddUserDialog::AddUserDialog(QWidget* parent)
    : QDialog(parent) {
    setObjectName(u"addUserDialog"_s);
    setWindowTitle(QString::fromUtf16(addUserText));
    m_displayName =
        new OutlinedTextField(u"displayNameField"_s, QString::fromUtf16(displayNameLabel), this);
    m_loginName =
        new OutlinedTextField(u"loginNameField"_s, QString::fromUtf16(addUserLoginNameLabel), this);
    m_loginName->input()->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    m_email = new OutlinedTextField(u"emailField"_s, QString::fromUtf16(emailLabel), this);
    m_email->input()->setInputMethodHints(Qt::ImhEmailCharactersOnly);

    auto* roleCaption =
        styledLabel(QString::fromUtf16(roleLabel), TextStyle::caption, u"roleLabel"_s, this);
    m_role = new QComboBox(this);
    m_role->setObjectName(u"roleChoice"_s);
    m_role->setAccessibleName(QString::fromUtf16(roleLabel));
    takeWheelOnlyWhenFocused(m_role);
    // As tall as the text fields around it.
    m_role->setMinimumHeight(m_displayName->input()->sizeHint().height() + 8);
    for (const char16_t* role : localRoleNames) {
        const QString name = QString::fromUtf16(role);
        m_role->addItem(roleDisplayName(name), name);
    }
    m_role->setCurrentIndex(m_role->findData(QString::fromUtf16(employeeRole)));
    roleCaption->setBuddy(m_role);

    m_password = new PasswordTextField(u"initialPasswordField"_s,
                                       QString::fromUtf16(initialPasswordLabel), this);
    m_message = styledLabel(QString::fromUtf16(userDetailsRequiredMessage), TextStyle::error,
                            u"messageLabel"_s, this);
    m_message->setWordWrap(true);
    m_message->hide();

    auto* cancel =
        makeButton(QString::fromUtf16(cancelText), u"cancelButton"_s, ButtonKind::text, this);
    auto* createButton =
        makeButton(QString::fromUtf16(createText), u"createButton"_s, ButtonKind::filled, this);

    auto* roleField = new QWidget(this);
    auto* roleColumn = new QVBoxLayout(roleField);
    roleColumn->setContentsMargins(0, 0, 0, 0);
    roleColumn->setSpacing(4);
    roleColumn->addWidget(roleCaption);
    roleColumn->addWidget(m_role);
    layOutDialog(this, QString::fromUtf16(addUserText),
                 {m_displayName, m_loginName, m_email, roleField, m_password, m_message},
                 {cancel, createButton});

    setFocusProxy(m_displayName);
    connect(m_displayName, &OutlinedTextField::submitted, m_loginName,
            [this] { m_loginName->setFocus(); });
    connect(m_loginName, &OutlinedTextField::submitted, m_email, [this] { m_email->setFocus(); });
    connect(m_email, &OutlinedTextField::submitted, m_role, [this] { m_role->setFocus(); });
    connect(m_password, &PasswordTextField::submitted, this, &AddUserDialog::create);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(createButton, &QPushButton::clicked, this, &AddUserDialog::create);
}

void AddUserDialog::create() {
    const QString loginName = m_loginName->text().trimmed();
    const QString displayName = m_displayName->text().trimmed();
    const QString password = m_password->text();
    if (loginName.isEmpty() || displayName.isEmpty() || password.size() < minimumPasswordLength) {
        m_message->show();
        return;
    }
    emit requested({loginName, displayName, m_email->text().trimmed(),
                    m_role->currentData().toString(), password});
    accept();
}

} // namespace tolvane
