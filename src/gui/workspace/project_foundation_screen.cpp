#include "gui/workspace/project_foundation_screen.h"

#include "gui/calendar/calendar_screen.h"
#include "gui/database_executor.h"
#include "gui/identity/identity_screen_texts.h"
#include "gui/jobs/job_list_screen.h"
#include "gui/office/office_place_footer.h"
#include "gui/office/office_server_banner.h"
#include "gui/office/office_texts.h"
#include "gui/pages/office_server_link.h"
#include "gui/pages/page_stack.h"
#include "gui/reports/accounting_reports_screen.h"
#include "gui/users/user_administration_screen.h"
#include "gui/widgets/material_icons.h"
#include "gui/widgets/navigation_rail.h"
#include "gui/widgets/text_style.h"
#include "gui/widgets/theme_colors.h"
#include "gui/widgets/title_bar.h"
#include "gui/workspace/home_page.h"
#include "gui/workspace/visited_section.h"
#include "gui/workspace/workspace_texts.h"
#include "identity/identity_messages.h"
#include "identity/local_sign_in_service.h"
#include "platform/errors.h"
#include "storage/acting_user.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPromise>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace tolvane {

using namespace Qt::StringLiterals;

namespace {

struct SectionDefinition {
    const char16_t* text;
    const char16_t* railObjectName;
    const char16_t* pageObjectName;
    char32_t filledGlyph;
    char32_t outlinedGlyph;
};

// In rail order; Users last, present only for those who manage users.
constexpr std::array<SectionDefinition, 5> sections{{
    {homeSectionText, u"railHome", u"homePage", glyph::home, 0},
    {jobsSectionText, u"railJobs", u"jobsSection", glyph::repairKit, 0},
    {calendarSectionText, u"railCalendar", u"calendarSection", glyph::calendar, 0},
    {reportsSectionText, u"railReports", u"reportsSection", glyph::chart, glyph::chartOutlined},
    {usersSectionText, u"railUsers", u"usersSection", glyph::people, glyph::peopleOutlined},
}};

constexpr int shortcutSections = 4;

QFuture<LocalIdentity> failedFuture(const QString& sentence) {
    QPromise<LocalIdentity> promise;
    promise.start();
    promise.setException(std::make_exception_ptr(StateError(sentence)));
    promise.finish();
    return promise.future();
}

bool containsFailureWording(const QString& message) {
    return message.contains(u"not "_s) || message.contains(u"could not"_s);
}

} // namespace

ProjectFoundationScreen::ProjectFoundationScreen(LocalIdentity identity, WorkspaceServices services,
                                                 std::optional<QString> signInMessage,
                                                 QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_identity(std::move(identity))
    , m_signInMessage(std::move(signInMessage)) {
    setObjectName(u"projectFoundationScreen"_s);
    setFocusPolicy(Qt::StrongFocus);
    // Queued on the executor, so no repository work of a section can run before it.
    m_services.executor.run([&seat = m_services.actingUserSeat, userId = m_identity.userId] {
        seat.setActingUser(userId);
    });

    m_titleBar = new TitleBar(QString(), this);
    m_displayName = styledLabel(QString(), TextStyle::body, u"displayNameLabel"_s, m_titleBar);
    m_accountMenuButton = new QToolButton(m_titleBar);
    m_accountMenuButton->setObjectName(u"accountMenuButton"_s);
    m_accountMenuButton->setToolTip(QString::fromUtf16(accountMenuTooltip));
    m_accountMenuButton->setAccessibleName(QString::fromUtf16(accountMenuTooltip));
    m_accountMenuButton->setIcon(materialIcon(glyph::accountCircle, theme::onSurfaceVariant()));
    m_accountMenuButton->setIconSize(QSize(28, 28));
    // Not the button's own menu: that one runs a nested event loop (QMenu::exec).
    m_accountMenu = new QMenu(this);
    m_accountMenu->setObjectName(u"accountMenu"_s);
    m_passwordAction = m_accountMenu->addAction(QString::fromUtf16(changePasswordText));
    m_passwordAction->setObjectName(u"changePasswordAction"_s);
    m_passwordAction->setData(QString::fromUtf16(passwordMenuValue));
    if (m_services.officeServer && canManageUsers()) {
        QAction* office = m_accountMenu->addAction(QString::fromUtf16(officeServerMenuText));
        office->setObjectName(u"officeServerAction"_s);
        office->setData(QString::fromUtf16(officeServerMenuValue));
    }
    m_accountMenu->addSeparator();
    m_signOutAction = m_accountMenu->addAction(QString::fromUtf16(signOutText));
    m_signOutAction->setObjectName(u"signOutAction"_s);
    m_signOutAction->setData(QString::fromUtf16(signOutMenuValue));
    connect(m_accountMenuButton, &QToolButton::clicked, this,
            &ProjectFoundationScreen::popUpAccountMenu);
    connect(m_accountMenu, &QMenu::triggered, this,
            [this](QAction* action) { chooseAccountMenuEntry(action->data().toString()); });
    m_titleBar->addTrailingWidget(m_displayName);
    m_titleBar->addTrailingWidget(m_accountMenuButton);

    m_rail = new NavigationRail(this);
    m_signOutButton = new RailButton(u"railSignOutButton"_s, QString::fromUtf16(signOutText),
                                     materialIcon(glyph::logout, theme::onSurfaceVariant()));
    m_rail->addBottomButton(m_signOutButton);
    connect(m_signOutButton, &RailButton::clicked, this,
            &ProjectFoundationScreen::signOutRequested);
    connect(m_rail, &NavigationRail::destinationSelected, this,
            &ProjectFoundationScreen::selectSection);

    m_sections = new QStackedWidget(this);
    m_sections->setObjectName(u"sectionStack"_s);
    m_home = new HomePage(m_sections);
    if (m_services.officeServer && m_services.officeServer->inOffice())
        m_home->setDataPlace(QString::fromUtf16(officeDatabaseText),
                             officePlaceText(*m_services.officeServer));
    m_sections->addWidget(m_home);
    m_pages = new PageStack(m_sections, this);
    m_jobs = new VisitedSection(QString::fromUtf16(sections[jobs].pageObjectName),
                                [this] { return new JobListScreen(m_services, *m_pages); });
    m_sections->addWidget(m_jobs);
    m_calendar = new VisitedSection(QString::fromUtf16(sections[calendar].pageObjectName),
                                    [this] { return new CalendarScreen(m_services, *m_pages); });
    m_sections->addWidget(m_calendar);
    m_reports = new VisitedSection(QString::fromUtf16(sections[reports].pageObjectName), [this] {
        return new AccountingReportsScreen(m_services, *m_pages);
    });
    m_sections->addWidget(m_reports);
    // Without the right, the Users page is never shown: it stays empty.
    m_sections->addWidget(
        canManageUsers()
            ? new UserAdministrationScreen(
                  m_services.userAdministration(m_identity), m_services.executor,
                  RecoveryServices{m_services.recovery, m_services.files, m_services.clock},
                  m_sections)
            : new QWidget(m_sections));
    // A page may be in the middle of a save: nothing may switch the section under it.
    connect(m_pages, &PageStack::pagesChanged, this,
            [this](bool hasPages) { m_rail->setDestinationsEnabled(!hasPages); });
    // Signing out would drop the outcome of a page's running write.
    connect(m_pages, &PageStack::writingChanged, this,
            &ProjectFoundationScreen::updateAccountActions);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(m_rail);
    body->addWidget(m_pages, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_titleBar);
    if (m_services.officeServer && m_services.officeServer->inOffice())
        layout->addWidget(new OfficeServerBanner(*m_services.officeServer, this));
    layout->addLayout(body, 1);

    for (int index = 0; index < shortcutSections; ++index) {
        auto* shortcut =
            new QShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + index)), this);
        // Wherever the keyboard rests in the window, even on no control.
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, index] { selectSection(index); });
    }

    buildDestinations();
    refreshHome();
}

ProjectFoundationScreen::~ProjectFoundationScreen() {
    m_services.executor.run([&seat = m_services.actingUserSeat] { seat.clearActingUser(); });
}

void ProjectFoundationScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Takes the keyboard once, so the section shortcuts work from the start.
    if (!m_tookFocus) {
        m_tookFocus = true;
        setFocus();
    }
}

bool ProjectFoundationScreen::canManageUsers() const {
    return m_identity.role == systemAdministratorRole || m_identity.role == developerRole;
}

void ProjectFoundationScreen::buildDestinations() {
    std::vector<RailDestination> destinations;
    const std::size_t count = canManageUsers() ? sections.size() : sections.size() - 1;
    for (std::size_t index = 0; index < count; ++index) {
        const SectionDefinition& section = sections[index];
        destinations.push_back({QString::fromUtf16(section.railObjectName),
                                QString::fromUtf16(section.text), section.filledGlyph,
                                section.outlinedGlyph});
    }
    m_rail->setDestinations(destinations);
    m_rail->setDestinationsEnabled(!m_pages->hasPages());
    if (m_selected >= m_rail->count())
        m_selected = home;
    showSelectedSection();
}

void ProjectFoundationScreen::selectSection(int index) {
    if (index < 0 || index >= m_rail->count() || m_pages->hasPages())
        return;
    m_selected = index;
    showSelectedSection();
}

void ProjectFoundationScreen::showSelectedSection() {
    const int shown = m_selected == users && !canManageUsers() ? home : m_selected;
    m_rail->setSelectedIndex(shown);
    m_sections->setCurrentIndex(shown);
    m_jobs->setShown(shown == jobs);
    m_calendar->setShown(shown == calendar);
    m_reports->setShown(shown == reports);
    m_titleBar->setTitle(QString::fromUtf16(workspaceTitlePrefix) +
                         QString::fromUtf16(sections[static_cast<std::size_t>(shown)].text));
}

void ProjectFoundationScreen::popUpAccountMenu() {
    // Right-aligned under the button, which sits at the window's right edge.
    const QPoint below(m_accountMenuButton->width() - m_accountMenu->sizeHint().width(),
                       m_accountMenuButton->height());
    m_accountMenu->popup(m_accountMenuButton->mapToGlobal(below));
}

void ProjectFoundationScreen::chooseAccountMenuEntry(const QString& value) {
    if (value == passwordMenuValue && !m_pages->hasPages()) {
        selectSection(home);
        showPasswordForm();
    } else if (value == signOutMenuValue) {
        emit signOutRequested();
    } else if (value == officeServerMenuValue && m_services.officeServer) {
        // An administrator may fill an empty office, and move this computer's
        // business into it while working on this computer's data.
        openOfficeServerDialog(
            *m_services.officeServer, m_services.files,
            OfficeServerChoices{.maySetUp = true, .mayMove = !m_services.officeServer->inOffice()},
            window());
    }
}

void ProjectFoundationScreen::showPasswordForm() {
    PasswordChangeForm* form = nullptr;
    if (m_identity.isStandalone()) {
        form = m_home->showPasswordForm(QString::fromUtf16(changeLocalPasswordHeading),
                                        [this](const QString& current, const QString& newPassword) {
                                            return changeLocalPassword(current, newPassword);
                                        });
    } else {
        // No server password operation exists in this release.
        form = m_home->showPasswordForm(
            QString::fromUtf16(changeServerPasswordHeading), [](const QString&, const QString&) {
                return failedFuture(QString::fromUtf16(standalonePasswordsOnlySentence));
            });
    }
    connect(form, &PasswordChangeForm::cancelled, this, &ProjectFoundationScreen::hidePasswordForm);
    // The change ends on the form that started it: nothing may replace or
    // remove the form while it runs.
    connect(form, &PasswordChangeForm::busyChanged, this, [this](bool busy) {
        m_changingPassword = busy;
        updateAccountActions();
    });
    connect(form, &PasswordChangeForm::changed, this, &ProjectFoundationScreen::adoptIdentity);
}

void ProjectFoundationScreen::updateAccountActions() {
    const bool enabled = !m_changingPassword && !m_pages->writing();
    m_passwordAction->setEnabled(enabled);
    m_signOutAction->setEnabled(enabled);
    m_signOutButton->setEnabled(enabled);
}

void ProjectFoundationScreen::hidePasswordForm() {
    m_home->hidePasswordForm();
    setFocus();
}

QFuture<LocalIdentity> ProjectFoundationScreen::changeLocalPassword(const QString& currentPassword,
                                                                    const QString& newPassword) {
    return m_services.executor.run(
        [&service = m_services.signInService, currentPassword, identity = m_identity, newPassword] {
            return service.changeStandalonePassword(currentPassword, identity, newPassword);
        });
}

void ProjectFoundationScreen::adoptIdentity(const LocalIdentity& updated) {
    m_identity = updated;
    m_workspaceMessage = QString::fromUtf16(localPasswordChangedMessage);
    hidePasswordForm();
    buildDestinations();
    refreshHome();
}

void ProjectFoundationScreen::refreshHome() {
    m_displayName->setText(m_identity.displayName);
    m_home->setIdentity(m_identity);
    if (m_workspaceMessage) {
        m_home->setStatus(m_workspaceMessage, containsFailureWording(*m_workspaceMessage)
                                                  ? StatusKind::error
                                                  : StatusKind::information);
    } else {
        m_home->setStatus(m_signInMessage, StatusKind::information);
    }
}

} // namespace tolvane
