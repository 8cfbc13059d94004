#pragma once

#include "gui/pages/workspace_services.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QStackedLayout;

namespace tolvane {

class OutlinedTextField;
class PasswordTextField;
class ProjectFoundationScreen;
struct LocalIdentity;

// The sign-in form until a sign-in is admitted, then the workspace for the
// signed-in account; signing out returns to the form.
class LocalSignInGate : public QWidget {
    Q_OBJECT

public:
    explicit LocalSignInGate(WorkspaceServices services, QWidget* parent = nullptr);

    // Fills in the login name, leaving the password to be typed next.
    void fillLoginName(const QString& loginName);

    // The open workspace, or none while the form is shown.
    ProjectFoundationScreen* workspace() const { return m_workspace; }

private:
    void signIn();
    void openWorkspace(const LocalIdentity& identity, const std::optional<QString>& message);
    void signOut();
    void setBusy(bool busy);
    void showMessage(const QString& message);

    WorkspaceServices m_services;
    QStackedLayout* m_stack;
    QWidget* m_form;
    OutlinedTextField* m_loginName;
    PasswordTextField* m_password;
    QPushButton* m_signInButton;
    QLabel* m_message;
    ProjectFoundationScreen* m_workspace = nullptr;
    bool m_busy = false;
};

} // namespace tolvane
