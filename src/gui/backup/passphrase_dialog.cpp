#include "gui/backup/passphrase_dialog.h"

#include "backup/backup_header.h"
#include "backup/backup_messages.h"
#include "gui/backup/backup_texts.h"
#include "gui/widgets/buttons.h"
#include "gui/widgets/common_texts.h"
#include "gui/widgets/dialog_layout.h"
#include "gui/widgets/password_text_field.h"
#include "gui/widgets/text_style.h"

#include <QLabel>
#include <QPushButton>

namespace tolvane {

using namespace Qt::StringLiterals;

PassphraseDialog::PassphraseDialog(Purpose purpose, QWidget* parent)
    : QDialog(parent) {
    const bool backingUp = purpose == Purpose::backUp;
    const QString title = QString::fromUtf16(backingUp ? backUpTitle : restoreTitle);
    setObjectName(u"passphraseDialog"_s);
    setWindowTitle(title);
    m_passphrase =
        new PasswordTextField(u"passphraseField"_s, QString::fromUtf16(passphraseLabel), this);
    m_message = styledLabel(QString(), TextStyle::error, u"messageLabel"_s, this);
    m_message->setWordWrap(true);
    m_message->hide();

    auto* cancel =
        makeButton(QString::fromUtf16(cancelText), u"cancelButton"_s, ButtonKind::text, this);
    auto* confirm = makeButton(QString::fromUtf16(backingUp ? backUpText : continueRestoreText),
                               u"confirmButton"_s, ButtonKind::filled, this);
    if (backingUp) {
        m_repeated = new PasswordTextField(u"repeatedPassphraseField"_s,
                                           QString::fromUtf16(repeatPassphraseLabel), this);
        auto* hint = styledLabel(QString::fromUtf16(backupPassphraseHint), TextStyle::secondary,
                                 u"passphraseHint"_s, this);
        hint->setWordWrap(true);
        layOutDialog(this, title, {m_passphrase, m_repeated, hint, m_message}, {cancel, confirm});
    } else {
        layOutDialog(this, title, {m_passphrase, m_message}, {cancel, confirm});
    }
    setMinimumWidth(420);

    setFocusProxy(m_passphrase);
    if (m_repeated) {
        connect(m_passphrase, &PasswordTextField::submitted, m_repeated,
                [this] { m_repeated->setFocus(); });
        connect(m_repeated, &PasswordTextField::submitted, this, &PassphraseDialog::choose);
    } else {
        connect(m_passphrase, &PasswordTextField::submitted, this, &PassphraseDialog::choose);
    }
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, this, &PassphraseDialog::choose);
}

// The passphrase is taken as typed: blanks are part of it.
void PassphraseDialog::choose() {
    const QString passphrase = m_passphrase->text();
    QString problem;
    if (passphrase.size() < minimumBackupPassphraseLength)
        problem = QString::fromUtf16(backupPassphraseTooShortSentence);
    else if (m_repeated && m_repeated->text() != passphrase)
        problem = QString::fromUtf16(passphrasesDifferMessage);
    if (!problem.isEmpty()) {
        m_message->setText(problem);
        m_message->show();
        return;
    }
    emit passphraseChosen(passphrase);
    accept();
}

} // namespace tolvane
