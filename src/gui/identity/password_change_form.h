#pragma once

#include <QFuture>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace tolvane {

class PasswordTextField;

// Asks for the current password and a confirmed new one and hands them to
// the host's operation. Success is the host's to report; any failure shows
// one fixed text.
class PasswordChangeForm : public QWidget {
    Q_OBJECT

public:
    using SubmitOperation =
        std::function<QFuture<void>(const QString& currentPassword, const QString& newPassword)>;

    PasswordChangeForm(SubmitOperation submit, QWidget* parent = nullptr);

signals:
    void cancelled();

private:
    void change();
    void setBusy(bool busy);
    void showMessage(const QString& message);

    SubmitOperation m_submit;
    PasswordTextField* m_current;
    PasswordTextField* m_new;
    PasswordTextField* m_confirm;
    QPushButton* m_changeButton;
    QPushButton* m_cancelButton;
    QLabel* m_message;
    bool m_busy = false;
};

} // namespace tolvane
