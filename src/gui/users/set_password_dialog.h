#pragma once

#include <QDialog>

namespace tolvane {

class PasswordTextField;

// Asks for an account's new password. Opened with open(); Continue emits
// passwordChosen() with the trimmed text and closes when that has six
// characters, and otherwise does nothing.
class SetPasswordDialog : public QDialog {
    Q_OBJECT

public:
    explicit SetPasswordDialog(QWidget* parent = nullptr);

signals:
    void passwordChosen(const QString& password);

private:
    void choose();

    PasswordTextField* m_password;
};

} // namespace tolvane
