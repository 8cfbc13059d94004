#pragma once

#include "gui/backup/passphrase_dialog.h"

#include <QFuture>
#include <QObject>
#include <QString>

class QWidget;

namespace tolvane {

class Clock;
class DatabaseRecovery;
class FileChooser;

// What backing up and restoring need: the work, the file dialogs, and "now"
// for the suggested file name.
struct RecoveryServices {
    DatabaseRecovery& recovery;
    FileChooser& files;
    const Clock& clock;
};

// The steps of "Back up data…" and "Restore from backup…", shared by the
// screens that offer them: the file dialog, the passphrase, for a restore the
// confirmation that the data is replaced, then the work on the executor. The
// host shows the dialogs and, through the signals, the state and outcome.
// While a restore runs, the host's whole window is disabled: the data under
// every screen in it is being replaced. It is the host's child, so results
// that arrive after the host is gone are dropped.
class RecoveryActions : public QObject {
    Q_OBJECT

public:
    RecoveryActions(RecoveryServices services, QWidget* host);

    void backUp();
    void restore();
    bool isRunning() const { return m_running; }

signals:
    // The work started (its progress wording given) or ended; the host
    // disables its actions meanwhile.
    void runningChanged(bool running, const QString& wording);
    void progressChanged(int percent);
    // The work succeeded. After a restore the program also starts again at
    // sign-in, replacing the host's window.
    void succeeded(const QString& notice);
    void failed(const QString& message);

private:
    void askPassphrase(PassphraseDialog::Purpose purpose, const QString& path);
    void confirmRestore(const QString& path, const QString& passphrase);
    void run(QFuture<void> work, bool replacesData, const QString& wording,
             const QString& successNotice, const QString& failureMessage);

    RecoveryServices m_services;
    QWidget* m_host;
    bool m_running = false;
};

} // namespace tolvane
