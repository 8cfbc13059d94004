#pragma once

#include "billing/accounting_report.h"
#include "documents/document_progress.h"
#include "documents/flow_blocks.h"

#include <QByteArray>
#include <QPagedPaintDevice>
#include <QString>

#include <optional>

namespace tolvane {

// The accounting snapshot on US Letter landscape pages: six totals, the open
// receivables with their age, and every job's revenue, cost, margin and
// balance. A report of a day before the printing day says so under its header.
FlowDocument accountingReportDocument(const AccountingReportSnapshot& report, QDate printedOn);

// The PDF file's bytes; nothing when canceled. Safe on a worker thread.
std::optional<QByteArray> buildAccountingReportPdf(const AccountingReportSnapshot& report,
                                                   QDate printedOn,
                                                   const DocumentProgress& progress = {});

// The same pages painted onto a caller's device (a printer); false when
// canceled.
bool paintAccountingReport(const AccountingReportSnapshot& report, QDate printedOn,
                           QPagedPaintDevice& device, const DocumentProgress& progress = {});

// "Accounting-report-2024-05-03.pdf": the file and print job's name.
QString accountingReportFileName(QDate asOf);

// "1 entry", "0 entries".
QString reportEntryCount(std::size_t count);

} // namespace tolvane
