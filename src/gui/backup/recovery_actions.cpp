#include "gui/backup/recovery_actions.h"

#include "gui/backup/backup_texts.h"
#include "gui/backup/database_recovery.h"
#include "gui/deliver.h"
#include "gui/files/file_chooser.h"
#include "gui/widgets/common_texts.h"
#include "gui/widgets/confirmation_dialog.h"
#include "platform/errors.h"
#include "platform/text_constant.h"
#include "storage/instant.h"

#include <QDateTime>
#include <QWidget>

namespace tolvane {

using namespace Qt::StringLiterals;

namespace {

// Why the work failed, in the words of its error: a refusal's own sentence,
// otherwise what the engine or the system said.
QString reasonOf(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const StateError& error) {
        return error.sentence();
    } catch (const InvalidArgument& error) {
        return error.value();
    } catch (...) {
        return failureText(failure);
    }
}

} // namespace

RecoveryActions::RecoveryActions(RecoveryServices services, QWidget* host)
    : QObject(host)
    , m_services(services)
    , m_host(host) {}

void RecoveryActions::backUp() {
    if (m_running)
        return;
    const QDate today = QDateTime::fromMSecsSinceEpoch(millisecondTime(m_services.clock.now()))
                            .toLocalTime()
                            .date();
    const QString suggested =
        text(backupFilePrefix) + today.toString(Qt::ISODate) + text(backupFileExtension);
    const FileRequest request{text(backUpTitle), text(backupFileFilter), suggested,
                              text(backupFileExtension).mid(1)};
    deliver(this, m_services.files.chooseFileToSave(m_host, request),
            [this](std::optional<QString> path) {
                if (path)
                    askPassphrase(PassphraseDialog::Purpose::backUp, *path);
            });
}

void RecoveryActions::restore() {
    if (m_running)
        return;
    deliver(this,
            m_services.files.chooseFileToOpen(m_host, {text(restoreTitle), text(backupFileFilter)}),
            [this](std::optional<QString> path) {
                if (path)
                    askPassphrase(PassphraseDialog::Purpose::restore, *path);
            });
}

void RecoveryActions::askPassphrase(PassphraseDialog::Purpose purpose, const QString& path) {
    auto* dialog = new PassphraseDialog(purpose, m_host);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &PassphraseDialog::passphraseChosen, this,
            [this, purpose, path](const QString& passphrase) {
                if (purpose == PassphraseDialog::Purpose::restore) {
                    confirmRestore(path, passphrase);
                    return;
                }
                run(m_services.recovery.backUp(path, passphrase), false, text(backingUpText),
                    text(backupSavedMessage), text(backupFailedMessage));
            });
    dialog->open();
}

void RecoveryActions::confirmRestore(const QString& path, const QString& passphrase) {
    auto* dialog =
        new ConfirmationDialog(text(replaceDataTitle), text(replaceDataText), text(cancelText),
                               text(restoreText), ConfirmationDialog::Tone::error, m_host);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, path, passphrase] {
        run(m_services.recovery.restore(path, passphrase), true, text(restoringText),
            text(dataRestoredMessage), text(restoreFailedMessage));
    });
    dialog->open();
}

void RecoveryActions::run(QFuture<void> work, bool replacesData, const QString& wording,
                          const QString& successNotice, const QString& failureMessage) {
    m_running = true;
    QWidget* window = m_host->window();
    if (replacesData)
        window->setEnabled(false);
    emit runningChanged(true, wording);
    emit progressChanged(0);
    followProgress(this, work, [this](int percent) { emit progressChanged(percent); });
    deliver(
        this, std::move(work),
        [this, window, successNotice] {
            window->setEnabled(true);
            m_running = false;
            emit runningChanged(false, QString());
            emit succeeded(successNotice);
        },
        [this, window, failureMessage](const std::exception_ptr& failure) {
            window->setEnabled(true);
            m_running = false;
            emit runningChanged(false, QString());
            emit failed(failureMessage + u' ' + reasonOf(failure));
        });
}

} // namespace tolvane
