#pragma once

#include "billing/job_invoice.h"
#include "documents/document_progress.h"
#include "documents/flow_blocks.h"

#include <QByteArray>
#include <QPagedPaintDevice>
#include <QString>

#include <optional>

namespace tolvane {

// An issued invoice as a statement on US Letter pages: the business and the
// invoice at the top of every page, whom it bills, its activity with a
// running balance, the total and the balance due. The job number is the one
// staff see for the invoice's job. Each throws a StateError for a draft or an
// invoice without a number.
FlowDocument invoiceDocument(const JobInvoice& invoice, const QString& jobNumber);

// The PDF file's bytes; nothing when canceled.
std::optional<QByteArray> buildInvoicePdf(const JobInvoice& invoice, const QString& jobNumber,
                                          const DocumentProgress& progress = {});

// The same pages painted onto a caller's device (a printer); false when
// canceled.
bool paintInvoice(const JobInvoice& invoice, const QString& jobNumber, QPagedPaintDevice& device,
                  const DocumentProgress& progress = {});

// "Invoice-1000017": the print job's name.
QString invoiceDocumentName(const QString& invoiceNumber);

} // namespace tolvane
