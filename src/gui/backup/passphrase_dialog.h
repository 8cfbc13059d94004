#pragma once

#include <QDialog>

class QLabel;

namespace tolvane {

class PasswordTextField;

// Asks for a backup's passphrase: twice when a backup is made, once to
// restore one. Opened with open(); the confirming button emits
// passphraseChosen() and closes only when the passphrase has 12 characters
// and, asked twice, both are the same; otherwise it says why and stays open.
class PassphraseDialog : public QDialog {
    Q_OBJECT

public:
    enum class Purpose { backUp, restore };

    explicit PassphraseDialog(Purpose purpose, QWidget* parent = nullptr);

signals:
    void passphraseChosen(const QString& passphrase);

private:
    void choose();

    PasswordTextField* m_passphrase;
    PasswordTextField* m_repeated = nullptr;
    QLabel* m_message;
};

} // namespace tolvane
