#include "gui/app/local_account_bootstrap.h"

#include "gui/app/local_sign_in_gate.h"
#include "gui/database_executor.h"
#include "gui/deliver.h"
#include "gui/identity/identity_screen_texts.h"
#include "gui/identity/initial_account_setup_screen.h"
#include "gui/office/office_place_footer.h"
#include "gui/pages/office_server_link.h"
#include "gui/widgets/buttons.h"
#include "gui/widgets/material_icons.h"
#include "gui/widgets/progress_ring.h"
#include "gui/widgets/text_style.h"
#include "gui/widgets/theme_colors.h"
#include "identity/local_sign_in_service.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tolvane {

using namespace Qt::StringLiterals;

namespace {

QWidget* progressPage() {
    auto* page = new QWidget;
    page->setObjectName(u"accountCheckProgress"_s);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new ProgressRing(page), 0, Qt::AlignCenter);
    return page;
}

QWidget* unavailablePage(QPushButton* tryAgain, QWidget* footer) {
    auto* page = new QWidget;
    page->setObjectName(u"storageUnavailablePage"_s);
    auto* icon = new QLabel(page);
    icon->setPixmap(materialIcon(glyph::lock, theme::onSurfaceVariant()).pixmap(QSize(48, 48)));
    auto* text = styledLabel(QString::fromUtf16(storageUnavailableMessage), TextStyle::title,
                             u"messageLabel"_s, page);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(16);
    layout->addStretch(1);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(text);
    layout->addWidget(tryAgain, 0, Qt::AlignHCenter);
    if (footer)
        layout->addWidget(footer, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

} // namespace

LocalAccountBootstrap::LocalAccountBootstrap(WorkspaceServices services,
                                             std::optional<bool> accountsExist, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_stack(new QStackedLayout(this)) {
    setObjectName(u"localAccountBootstrap"_s);
    auto* tryAgain =
        makeButton(QString::fromUtf16(tryAgainText), u"tryAgainButton"_s, ButtonKind::outlined);
    tryAgain->setIcon(materialIcon(glyph::refresh, theme::primary()));
    connect(tryAgain, &QPushButton::clicked, this, &LocalAccountBootstrap::checkAccounts);
    m_progressPage = progressPage();
    // On an office's server the page says why it cannot be reached, and
    // offers the way back to this computer's data.
    const bool inOffice = m_services.officeServer && m_services.officeServer->inOffice();
    m_unavailablePage = unavailablePage(
        tryAgain, inOffice ? new OfficePlaceFooter(*m_services.officeServer, m_services.files,
                                                   OfficeServerChoices{})
                           : nullptr);
    m_stack->addWidget(m_progressPage);
    m_stack->addWidget(m_unavailablePage);
    if (!accountsExist)
        checkAccounts();
    else if (*accountsExist)
        showGate();
    else
        showSetup();
}

void LocalAccountBootstrap::checkAccounts() {
    showPage(m_progressPage);
    deliver(
        this, m_services.executor.run([&service = m_services.signInService] {
            return service.hasAccounts();
        }),
        [this](bool hasAccounts) { hasAccounts ? showGate() : showSetup(); },
        [this](const std::exception_ptr& failure) {
            if (m_services.officeServer && m_services.officeServer->inOffice())
                m_unavailablePage->findChild<QLabel*>(u"messageLabel"_s)
                    ->setText(officeFailureSentence(failure));
            showPage(m_unavailablePage);
        });
}

void LocalAccountBootstrap::showSetup() {
    // No accounts yet: whoever sets up this desk may also set up an office.
    QWidget* footer = nullptr;
    if (m_services.officeServer)
        footer = new OfficePlaceFooter(*m_services.officeServer, m_services.files,
                                       OfficeServerChoices{.maySetUp = true, .mayMove = false});
    auto* setup =
        new InitialAccountSetupScreen(m_services.signInService, m_services.executor, footer, this);
    connect(setup, &InitialAccountSetupScreen::accountCreated, this,
            &LocalAccountBootstrap::showGate);
    m_setup = setup;
    m_stack->addWidget(setup);
    showPage(setup);
}

void LocalAccountBootstrap::showGate(const QString& loginName) {
    if (!m_gate) {
        m_gate = new LocalSignInGate(m_services, this);
        m_stack->addWidget(m_gate);
    }
    if (!loginName.isEmpty())
        m_gate->fillLoginName(loginName);
    showPage(m_gate);
    if (m_setup) {
        // Called from the setup screen's own continuation.
        m_setup->deleteLater();
        m_setup = nullptr;
    }
}

void LocalAccountBootstrap::showPage(QWidget* page) {
    m_stack->setCurrentWidget(page);
    page->setFocus();
}

} // namespace tolvane
