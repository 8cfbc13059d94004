#include "gui/app/local_sign_in_gate.h"

#include "gui/database_executor.h"
#include "gui/deliver.h"
#include "gui/identity/identity_screen_texts.h"
#include "gui/office/office_place_footer.h"
#include "gui/widgets/buttons.h"
#include "gui/widgets/card_frame.h"
#include "gui/widgets/centered_page.h"
#include "gui/widgets/password_text_field.h"
#include "gui/widgets/text_style.h"
#include "gui/workspace/project_foundation_screen.h"
#include "identity/identity_messages.h"
#include "identity/local_sign_in_service.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <initializer_list>

namespace tolvane {

using namespace Qt::StringLiterals;

namespace {
constexpr int signInColumnWidth = 420;
} // namespace

LocalSignInGate::LocalSignInGate(WorkspaceServices services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_stack(new QStackedLayout(this))
    , m_form(new QWidget(this)) {
    setObjectName(u"localSignInGate"_s);
    m_form->setObjectName(u"signInForm"_s);
    auto* card = new CardFrame;
    card->setContentsMargins(32, 28, 32, 28);
    m_loginName =
        new OutlinedTextField(u"loginNameField"_s, QString::fromUtf16(loginNameLabel), card);
    m_loginName->input()->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    m_password = new PasswordTextField(u"passwordField"_s, QString::fromUtf16(passwordLabel), card);
    m_signInButton =
        makeButton(QString::fromUtf16(signInText), u"signInButton"_s, ButtonKind::filled, card);
    m_message = styledLabel(QString(), TextStyle::error, u"messageLabel"_s, card);
    m_message->setWordWrap(true);
    m_message->hide();

    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(styledLabel(QString::fromUtf16(signInHeading), TextStyle::headline,
                                  u"headingLabel"_s, card));
    layout->addSpacing(4);
    layout->addWidget(m_loginName);
    layout->addWidget(m_password);
    layout->addSpacing(4);
    layout->addWidget(m_signInButton);
    layout->addWidget(m_message);
    if (m_services.officeServer)
        layout->addWidget(new OfficePlaceFooter(*m_services.officeServer, m_services.files,
                                                OfficeServerChoices{}, card));
    setTitledCenteredLayout(m_form, QString::fromUtf16(applicationTitle), card, signInColumnWidth);
    m_stack->addWidget(m_form);

    setFocusProxy(m_loginName);
    connect(m_loginName, &OutlinedTextField::submitted, m_password,
            [this] { m_password->setFocus(); });
    connect(m_password, &PasswordTextField::submitted, this, &LocalSignInGate::signIn);
    connect(m_signInButton, &QPushButton::clicked, this, &LocalSignInGate::signIn);
}

void LocalSignInGate::fillLoginName(const QString& loginName) {
    m_loginName->setText(loginName);
    setFocusProxy(m_password);
}

void LocalSignInGate::signIn() {
    if (m_busy)
        return;
    setBusy(true);
    showMessage(QString());
    deliver(
        this,
        m_services.executor.run(
            [&service = m_services.signInService, loginName = m_loginName->text(),
             password = m_password->text()] { return service.signIn(loginName, password); }),
        [this](const LocalSignInResult& result) {
            setBusy(false);
            m_password->clear();
            if (result.isAllowed() && result.identity) {
                openWorkspace(*result.identity, localSignInMessage(result.status));
            } else {
                showMessage(localSignInMessage(result.status)
                                .value_or(QString::fromUtf16(signInInvalidCredentialsMessage)));
                m_password->setFocus();
            }
        },
        [this] {
            // Both inputs stay as typed, so the user can simply try again.
            setBusy(false);
            showMessage(QString::fromUtf16(signInFailedMessage));
            m_password->setFocus();
        });
}

void LocalSignInGate::openWorkspace(const LocalIdentity& identity,
                                    const std::optional<QString>& message) {
    m_workspace = new ProjectFoundationScreen(identity, m_services, message, this);
    connect(m_workspace, &ProjectFoundationScreen::signOutRequested, this,
            &LocalSignInGate::signOut);
    m_stack->addWidget(m_workspace);
    m_stack->setCurrentWidget(m_workspace);
}

void LocalSignInGate::signOut() {
    if (!m_workspace)
        return;
    showMessage(QString());
    m_password->clear();
    m_stack->setCurrentWidget(m_form);
    // The request comes from inside the workspace, so it goes once that returns.
    m_workspace->deleteLater();
    m_workspace = nullptr;
    m_password->setFocus();
}

void LocalSignInGate::setBusy(bool busy) {
    m_busy = busy;
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_loginName, m_password, m_signInButton}) {
        control->setEnabled(!busy);
    }
    m_signInButton->setText(QString::fromUtf16(busy ? signingInText : signInText));
}

void LocalSignInGate::showMessage(const QString& message) {
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
}

} // namespace tolvane
