#pragma once

#include <QDialog>

class QComboBox;
class QLabel;

namespace tolvane {

class OutlinedTextField;
class PasswordTextField;

// What the add-user dialog asks for. The e-mail is collected but not stored.
struct NewUserRequest {
    QString loginName;
    QString displayName;
    QString email;
    QString role;
    QString password;

    bool operator==(const NewUserRequest&) const = default;
};

// Asks for a new account's names, role and initial password. Opened with
// open(); Create emits requested() and closes when the names are given and
// the password has six characters, otherwise it stays with its message.
class AddUserDialog : public QDialog {
    Q_OBJECT

public:
    explicit AddUserDialog(QWidget* parent = nullptr);

signals:
    void requested(const tolvane::NewUserRequest& request);

private:
    void create();

    OutlinedTextField* m_displayName;
    OutlinedTextField* m_loginName;
    OutlinedTextField* m_email;
    QComboBox* m_role;
    PasswordTextField* m_password;
    QLabel* m_message;
};

} // namespace tolvane

Q_DECLARE_METATYPE(tolvane::NewUserRequest)
