#include "gui/printing/print_invoice.h"

#include "documents/invoice_document.h"
#include "gui/printing/print_service.h"
#include "gui/printing/printing_texts.h"
#include "platform/errors.h"

#include <QPromise>
#include <QWidget>

namespace tolvane {

namespace {

QFuture<bool> failedPrint(std::exception_ptr failure) {
    QPromise<bool> promise;
    promise.start();
    promise.setException(std::move(failure));
    promise.finish();
    return promise.future();
}

QFuture<bool> startPrint(PrintService& printing, QWidget* receiver, const JobInvoice& invoice,
                         const QString& jobNumber) {
    try {
        // Checked before the dialog opens: a draft cannot become a document.
        invoiceDocument(invoice, jobNumber);
        if (!printing.canPrint())
            throw StateError(QString::fromUtf16(noPrinterSentence));
    } catch (...) {
        return failedPrint(std::current_exception());
    }
    return printing.print(receiver, invoiceDocumentName(*invoice.invoiceNumber),
                          [invoice, jobNumber](QPagedPaintDevice& printer) {
                              return paintInvoice(invoice, jobNumber, printer);
                          });
}

} // namespace

void printInvoice(PrintService& printing, QWidget* receiver, const JobInvoice& invoice,
                  const QString& jobNumber, std::function<void(const PrintOutcome&)> done) {
    deliverPrintOutcome(receiver, startPrint(printing, receiver, invoice, jobNumber),
                        std::move(done));
}

} // namespace tolvane
