/*
 * Opens a save dialog and returns at once with a future for the chosen path. The dialog's finished
 * signal fills the future, and an accepted choice also updates the folder where the next dialog
 * starts.
 */
#include "gui/export/qt_save_file_chooser.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPromise>
#include <QStandardPaths>

#include <memory>

namespace tolvane {

QFuture<std::optional<QString>> QtSaveFileChooser::chooseSavePath(QWidget* dialogParent,
                                                                  const SaveFileRequest& request) {
    // Shared with the finished handler, which keeps the promise alive after this method has
    // returned.
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    QFuture<std::optional<QString>> future = promise->future();
    auto* dialog = new QFileDialog(dialogParent, request.title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(request.nameFilter);
    dialog->setDefaultSuffix(request.defaultSuffix);
    // The remembered folder is empty until a first file has been accepted.
    dialog->setDirectory(m_lastFolder->isEmpty()
                             ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                             : *m_lastFolder);
    dialog->selectFile(request.suggestedName);
    // A dialog closed with its parent, unanswered, ends the future as canceled
    // when the promise goes.
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [promise, dialog, lastFolder = m_lastFolder](int result) {
                         std::optional<QString> path;
                         const QStringList chosen = dialog->selectedFiles();
                         if (result == QDialog::Accepted && !chosen.isEmpty()) {
                             // Choosing /tmp/out/list.csv makes /tmp/out the next starting folder.
                             // After a cancel, path stays empty and the folder is unchanged.
                             path = chosen.constFirst();
                             *lastFolder = QFileInfo(*path).absolutePath();
                         }
                         promise->addResult(path);
                         promise->finish();
                     });
    dialog->open();
    return future;
}

} // namespace tolvane
