#pragma once

#include "gui/pages/workspace_services.h"
#include "identity/local_identity.h"

#include <QFuture>
#include <QWidget>

#include <optional>

class QAction;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolButton;

namespace tolvane {

class HomePage;
class NavigationRail;
class PageStack;
class RailButton;
class TitleBar;
class VisitedSection;

// The workspace after a sign-in: title bar with the account menu, the
// navigation rail and the selected section. While it exists its identity is
// the acting user of the repositories.
class ProjectFoundationScreen : public QWidget {
    Q_OBJECT

public:
    enum Section { home = 0, jobs = 1, calendar = 2, reports = 3, users = 4 };

    ProjectFoundationScreen(LocalIdentity identity, WorkspaceServices services,
                            std::optional<QString> signInMessage, QWidget* parent = nullptr);
    ~ProjectFoundationScreen() override;

    const LocalIdentity& currentIdentity() const { return m_identity; }
    int selectedSection() const { return m_selected; }
    // Ignored when the index is not one of the current destinations, and while
    // a page is open over the section.
    void selectSection(int index);

signals:
    void signOutRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool canManageUsers() const;
    void buildDestinations();
    void showSelectedSection();
    void popUpAccountMenu();
    void chooseAccountMenuEntry(const QString& value);
    void showPasswordForm();
    void hidePasswordForm();
    // Off while a password change or a page's write runs.
    void updateAccountActions();
    void refreshHome();
    QFuture<LocalIdentity> changeLocalPassword(const QString& currentPassword,
                                               const QString& newPassword);
    // A changed password's saved identity becomes the current one.
    void adoptIdentity(const LocalIdentity& updated);

    WorkspaceServices m_services;
    LocalIdentity m_identity;
    std::optional<QString> m_signInMessage;
    std::optional<QString> m_workspaceMessage;
    int m_selected = home;
    bool m_tookFocus = false;
    bool m_changingPassword = false;

    TitleBar* m_titleBar;
    QLabel* m_displayName;
    QToolButton* m_accountMenuButton;
    QMenu* m_accountMenu;
    QAction* m_passwordAction;
    QAction* m_signOutAction;
    NavigationRail* m_rail;
    RailButton* m_signOutButton;
    QStackedWidget* m_sections;
    PageStack* m_pages;
    HomePage* m_home;
    VisitedSection* m_jobs;
    VisitedSection* m_calendar;
    VisitedSection* m_reports;
};

} // namespace tolvane
