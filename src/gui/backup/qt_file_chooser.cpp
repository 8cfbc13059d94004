#include "gui/backup/qt_file_chooser.h"

#include <QFileDialog>
#include <QPromise>

#include <memory>

namespace tolvane {
namespace {

// Opens the dialog and answers once: with the chosen file, or empty when it is
// canceled or goes with its parent unanswered.
QFuture<QString> ask(QFileDialog* dialog) {
    auto promise = std::make_shared<QPromise<QString>>();
    promise->start();
    auto answer = [promise, answered = std::make_shared<bool>(false)](const QString& path) {
        if (*answered)
            return;
        *answered = true;
        promise->addResult(path);
        promise->finish();
    };
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer](int result) {
        answer(result == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString());
    });
    QObject::connect(dialog, &QObject::destroyed, [answer] { answer(QString()); });
    dialog->open();
    return promise->future();
}

} // namespace

QFuture<QString> QtFileChooser::chooseFileToSave(QWidget* parent, const QString& title,
                                                 const QString& suggestedName,
                                                 const QString& filter) {
    auto* dialog = new QFileDialog(parent, title, QString(), filter);
    dialog->setObjectName(QStringLiteral("saveFileDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(suggestedName);
    return ask(dialog);
}

QFuture<QString> QtFileChooser::chooseFileToOpen(QWidget* parent, const QString& title,
                                                 const QString& filter) {
    auto* dialog = new QFileDialog(parent, title, QString(), filter);
    dialog->setObjectName(QStringLiteral("openFileDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    return ask(dialog);
}

} // namespace tolvane
