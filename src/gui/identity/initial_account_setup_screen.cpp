/*
 * Shows a form for two names and a password, checks them and has the sign-in service create the
 * administrator on the database executor. Both the button and submitting the password field lead
 * to create(), which either shows a message or locks the form and starts the work. A failure
 * unlocks the form for another try, while a success emits accountCreated() and leaves the rest to
 * the host.
 */
#include "gui/identity/initial_account_setup_screen.h"

#include "gui/database_executor.h"
#include "gui/deliver.h"
#include "gui/identity/identity_screen_texts.h"
#include "gui/widgets/buttons.h"
#include "gui/widgets/card_frame.h"
#include "gui/widgets/centered_page.h"
#include "gui/widgets/common_texts.h"
#include "gui/widgets/password_text_field.h"
#include "gui/widgets/text_style.h"
#include "identity/local_sign_in_service.h"
#include "storage/identifier.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <initializer_list>

namespace tolvane {

using namespace Qt::StringLiterals;

namespace {
constexpr int setupColumnWidth = 460;
} // namespace

InitialAccountSetupScreen::InitialAccountSetupScreen(LocalSignInService& service,
                                                     DatabaseExecutor& executor, QWidget* footer,
                                                     QWidget* parent)
    : QWidget(parent)
    , m_service(service)
    , m_executor(executor) {
    setObjectName(u"initialAccountSetupScreen"_s);
    auto* card = new CardFrame;
    card->setContentsMargins(32, 28, 32, 28);
    m_loginName =
        new OutlinedTextField(u"loginNameField"_s, QString::fromUtf16(loginNameLabel), card);
    m_displayName =
        new OutlinedTextField(u"displayNameField"_s, QString::fromUtf16(displayNameLabel), card);
    m_password = new PasswordTextField(u"passwordField"_s, QString::fromUtf16(passwordLabel), card);
    m_createButton = makeButton(QString::fromUtf16(createAdministratorText), u"createButton"_s,
                                ButtonKind::filled, card);
    m_message = styledLabel(QString(), TextStyle::error, u"messageLabel"_s, card);
    m_message->setWordWrap(true);
    // Hidden so that the empty label takes no room in the layout until showMessage() has a text
    // for it.
    m_message->hide();
    // A login name is not prose: on-screen keyboards should neither capitalize it nor suggest
    // words.
    m_loginName->input()->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);

    auto* heading =
        styledLabel(QString::fromUtf16(setupHeading), TextStyle::headline, u"headingLabel"_s, card);
    heading->setWordWrap(true);
    auto* explanation = styledLabel(QString::fromUtf16(setupExplanation), TextStyle::secondary,
                                    u"explanationLabel"_s, card);
    explanation->setWordWrap(true);

    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(heading);
    layout->addWidget(explanation);
    layout->addSpacing(4);
    layout->addWidget(m_loginName);
    layout->addWidget(m_displayName);
    layout->addWidget(m_password);
    layout->addSpacing(4);
    layout->addWidget(m_createButton);
    layout->addWidget(m_message);
    if (footer)
        layout->addWidget(footer);
    setTitledCenteredLayout(this, QString::fromUtf16(applicationTitle), card, setupColumnWidth);

    // Giving focus to the screen puts the cursor in the first field. Submitting a name field then
    // moves on to the next one, and submitting the password starts the creation.
    setFocusProxy(m_loginName);
    connect(m_loginName, &OutlinedTextField::submitted, m_displayName,
            [this] { m_displayName->setFocus(); });
    connect(m_displayName, &OutlinedTextField::submitted, m_password,
            [this] { m_password->setFocus(); });
    connect(m_password, &OutlinedTextField::submitted, this, &InitialAccountSetupScreen::create);
    connect(m_createButton, &QPushButton::clicked, this, &InitialAccountSetupScreen::create);
}

void InitialAccountSetupScreen::create() {
    // Keeps a second submit from starting another creation while the first is under way.
    if (m_busy)
        return;
    // The names lose their outer spaces, so "  admin " is stored as "admin" and a name of spaces
    // alone counts as empty. The password is taken exactly as typed, since a space may be part of
    // it.
    const QString loginName = m_loginName->text().trimmed();
    const QString displayName = m_displayName->text().trimmed();
    const QString password = m_password->text();
    if (loginName.isEmpty() || displayName.isEmpty()) {
        showMessage(QString::fromUtf16(namesRequiredMessage));
        return;
    }
    // A password of exactly minimumPasswordLength passes.
    if (password.size() < minimumPasswordLength) {
        showMessage(QString::fromUtf16(passwordTooShortMessage));
        return;
    }
    setBusy(true);
    showMessage(QString());
    // The strings and the new identifier are copied into the work, but the service is held by
    // reference and must outlive it. Success does not call setBusy(false): the form stays locked,
    // so the same account cannot be submitted again.
    deliver(
        this,
        m_executor.run(
            [&service = m_service, displayName, loginName, password, userId = newIdentifier()] {
                // The login name comes from the service's result, so the signal carries the name
                // as stored rather than as typed.
                return service
                    .createInitialStandaloneAdministrator(displayName, loginName, password, userId)
                    .loginName;
            }),
        [this](const QString& storedLoginName) { emit accountCreated(storedLoginName); },
        [this] {
            setBusy(false);
            showMessage(QString::fromUtf16(setupFailedMessage));
        });
}

// Keeps the flag, the controls and the button's text in step. create() relies on the flag, not on
// the disabled controls.
void InitialAccountSetupScreen::setBusy(bool busy) {
    m_busy = busy;
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_loginName, m_displayName, m_password, m_createButton}) {
        control->setEnabled(!busy);
    }
    m_createButton->setText(QString::fromUtf16(busy ? creatingText : createAdministratorText));
}

// An empty text hides the label, which is how create() clears an earlier error.
void InitialAccountSetupScreen::showMessage(const QString& message) {
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
}

} // namespace tolvane
