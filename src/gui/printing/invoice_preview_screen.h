#pragma once

#include "billing/job_invoice.h"
#include "gui/printing/document_preview_page.h"

namespace tolvane {

// An issued invoice before printing, opened on the page stack by whoever shows
// the invoice (a page: push it, and listen to finished() to know it closed):
//
//     m_pages.push(new InvoicePreviewScreen(m_services.printing, invoice, jobNumber));
//
// Titled "Invoice " + its number; prints under "Invoice-" + number + ".pdf".
// A draft shows the documents' failure sentence instead of pages.
class InvoicePreviewScreen : public DocumentPreviewPage {
    Q_OBJECT

public:
    InvoicePreviewScreen(PrintService& printing, const JobInvoice& invoice,
                         const QString& jobNumber, QWidget* parent = nullptr);
};

} // namespace tolvane
