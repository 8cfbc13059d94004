#pragma once

#include "gui/identity/password_change_form.h"
#include "gui/widgets/status_card.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace tolvane {

class CardFrame;
class SummaryCard;
struct LocalIdentity;

// The Home section: a greeting, an optional status card and the account
// summary; or, in their place, a password change form on a card.
class HomePage : public QWidget {
    Q_OBJECT

public:
    explicit HomePage(QWidget* parent = nullptr);

    void setIdentity(const LocalIdentity& identity);
    // Where the data lives, when it is not this computer's encrypted file.
    void setDataPlace(const QString& kind, const QString& place);
    // No text hides the status card.
    void setStatus(const std::optional<QString>& text, StatusKind kind);
    // The shown form, for its host to connect to.
    PasswordChangeForm* showPasswordForm(const QString& heading,
                                         PasswordChangeForm::SubmitOperation submit);
    void hidePasswordForm();
    bool isPasswordFormShown() const { return m_passwordForm != nullptr; }

private:
    QWidget* m_overview;
    QLabel* m_welcome;
    StatusCard* m_status;
    SummaryCard* m_accountCard;
    SummaryCard* m_dataCard;
    QWidget* m_passwordArea;
    CardFrame* m_passwordCard;
    QLabel* m_passwordHeading;
    PasswordChangeForm* m_passwordForm = nullptr;
};

} // namespace tolvane
