#include "gui/printing/qt_print_service.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace tolvane {

QtPrintService::QtPrintService() {
    m_painting.setMaxThreadCount(1);
}

QtPrintService::~QtPrintService() {
    m_painting.waitForDone();
}

bool QtPrintService::canPrint() const {
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

QFuture<bool> QtPrintService::print(QWidget* dialogParent, const QString& jobName,
                                    PagePainter paint) {
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> future = promise->future();
    // Shared with the painting worker, which may outlive the dialog and its
    // parent; the document's own page layout decides format and orientation.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    auto* dialog = new QPrintDialog(printer.get(), dialogParent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QAbstractPrintDialog::PrintToFile, false);
    // A dialog closed with its parent, unanswered, ends the future as canceled
    // when the promise goes.
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [promise, printer, paint = std::move(paint), pool = &m_painting](int result) {
                         if (result != QDialog::Accepted) {
                             promise->addResult(false);
                             promise->finish();
                             return;
                         }
                         // Painting a long document takes a while: never on the GUI thread.
                         (void)QtConcurrent::run(pool, [promise, printer, paint] {
                             try {
                                 const bool printed = paint(*printer);
                                 if (!printed)
                                     printer->abort();
                                 promise->addResult(printed);
                             } catch (...) {
                                 printer->abort();
                                 promise->setException(std::current_exception());
                             }
                             promise->finish();
                         });
                     });
    dialog->open();
    return future;
}

} // namespace tolvane
