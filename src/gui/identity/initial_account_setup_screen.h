#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace tolvane {

class DatabaseExecutor;
class LocalSignInService;
class OutlinedTextField;
class PasswordTextField;

// Creates the first administrator of a new installation.
class InitialAccountSetupScreen : public QWidget {
    Q_OBJECT

public:
    // The footer, when given, goes under the form.
    InitialAccountSetupScreen(LocalSignInService& service, DatabaseExecutor& executor,
                              QWidget* footer = nullptr, QWidget* parent = nullptr);

signals:
    // The first administrator was stored under this login name.
    void accountCreated(const QString& loginName);

private:
    void create();
    void setBusy(bool busy);
    void showMessage(const QString& message);

    LocalSignInService& m_service;
    DatabaseExecutor& m_executor;
    OutlinedTextField* m_loginName;
    OutlinedTextField* m_displayName;
    PasswordTextField* m_password;
    QPushButton* m_createButton;
    QLabel* m_message;
    bool m_busy = false;
};

} // namespace tolvane
