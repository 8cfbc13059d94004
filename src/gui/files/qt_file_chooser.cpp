/*
 * Builds a save or an open dialog, shows it without blocking and answers through a future. Both
 * kinds start in the same remembered folder, so a file opened in one place makes the next save
 * start there too. ask() holds the part they share: it turns the dialog's end, however it comes,
 * into a single answer.
 */
#include "gui/files/qt_file_chooser.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPromise>
#include <QStandardPaths>

namespace tolvane {
namespace {

// Opens in the last folder a file was chosen in, at first in the documents folder.
QFileDialog* makeDialog(QWidget* parent, const FileRequest& request, const QString& lastFolder) {
    const QString folder =
        lastFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                             : lastFolder;
    auto* dialog = new QFileDialog(parent, request.title, folder, request.nameFilter);
    // The dialog deletes itself once closed, which also sets off the destroyed handler in ask().
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    return dialog;
}

} // namespace

QFuture<std::optional<QString>> QtFileChooser::chooseFileToSave(QWidget* parent,
                                                                const FileRequest& request) {
    QFileDialog* dialog = makeDialog(parent, request, *m_lastFolder);
    dialog->setObjectName(QStringLiteral("saveFileDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(request.defaultSuffix);
    dialog->selectFile(request.suggestedName);
    return ask(dialog);
}

QFuture<std::optional<QString>> QtFileChooser::chooseFileToOpen(QWidget* parent,
                                                                const FileRequest& request) {
    QFileDialog* dialog = makeDialog(parent, request, *m_lastFolder);
    dialog->setObjectName(QStringLiteral("openFileDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    return ask(dialog);
}

// Opens the dialog and answers once: with the chosen file, or none when it is
// canceled or goes with its parent unanswered.
QFuture<std::optional<QString>> QtFileChooser::ask(QFileDialog* dialog) {
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    // A closed dialog reports twice, first through finished and then through destroyed when it is
    // deleted. The shared flag lets the first answer stand and ignores the second.
    auto answer = [promise, answered = std::make_shared<bool>(false)](std::optional<QString> path) {
        if (*answered)
            return;
        *answered = true;
        promise->addResult(std::move(path));
        promise->finish();
    };
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, answer, lastFolder = m_lastFolder](int result) {
                         const QStringList chosen = dialog->selectedFiles();
                         // The remembered folder changes only after an accepted choice, so a
                         // canceled dialog leaves it as it was.
                         if (result != QDialog::Accepted || chosen.isEmpty()) {
                             answer(std::nullopt);
                             return;
                         }
                         *lastFolder = QFileInfo(chosen.constFirst()).absolutePath();
                         answer(chosen.constFirst());
                     });
    // Covers a dialog deleted without finishing. The file dialog is already torn down when this
    // signal comes, so the handler uses nothing but its captured answer.
    QObject::connect(dialog, &QObject::destroyed, [answer] { answer(std::nullopt); });
    dialog->open();
    return promise->future();
}

} // namespace tolvane
