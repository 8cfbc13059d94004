#pragma once

#include "identity/local_identity.h"

#include <QFuture>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace tolvane {

class PasswordTextField;

// Asks for the current password and a confirmed new one and hands them to
// the host's operation. Success is the host's to report (changed()); any
// failure shows one fixed text. A result that arrives after the form is gone
// is dropped.
class PasswordChangeForm : public QWidget {
    Q_OBJECT

public:
    using SubmitOperation = std::function<QFuture<LocalIdentity>(const QString& currentPassword,
                                                                 const QString& newPassword)>;

    PasswordChangeForm(SubmitOperation submit, QWidget* parent = nullptr);

signals:
    void cancelled();
    // A change starts (true) or has ended either way (false); the host keeps
    // everything that could remove the form disabled meanwhile.
    void busyChanged(bool busy);
    // The operation succeeded with the saved identity.
    void changed(const tolvane::LocalIdentity& updated);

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
