#include "gui/printing/invoice_preview_screen.h"

#include "documents/document_texts.h"
#include "documents/invoice_document.h"
#include "gui/printing/printing_texts.h"

namespace tolvane {

using namespace Qt::StringLiterals;

InvoicePreviewScreen::InvoicePreviewScreen(PrintService& printing, const JobInvoice& invoice,
                                           const QString& jobNumber, QWidget* parent)
    : DocumentPreviewPage(u"invoicePreviewScreen"_s,
                          QString::fromUtf16(invoiceDocumentTitlePrefix) +
                              invoice.invoiceNumber.value_or(QString()),
                          printing,
                          {invoiceDocumentName(invoice.invoiceNumber.value_or(QString())) +
                               QString::fromUtf16(pdfFileSuffix),
                           [invoice, jobNumber](const DocumentProgress& progress) {
                               return buildInvoicePdf(invoice, jobNumber, progress);
                           },
                           [invoice, jobNumber](QPagedPaintDevice& printer) {
                               return paintInvoice(invoice, jobNumber, printer);
                           },
                           QPdfView::ZoomMode::FitToWidth},
                          parent) {}

} // namespace tolvane
