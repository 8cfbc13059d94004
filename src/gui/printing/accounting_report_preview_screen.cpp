#include "gui/printing/accounting_report_preview_screen.h"

#include "documents/accounting_report_document.h"
#include "gui/printing/printing_texts.h"

#include <memory>

namespace tolvane {

using namespace Qt::StringLiterals;

AccountingReportPreviewScreen::AccountingReportPreviewScreen(PrintService& printing,
                                                             const AccountingReportSnapshot& report,
                                                             QDate today, QWidget* parent)
    : DocumentPreviewPage(
          u"accountingReportPreviewScreen"_s, QString::fromUtf16(reportPreviewTitle), printing,
          [&report, today] {
              // One copy of a large report, shared by the build and the printing.
              auto shared = std::make_shared<const AccountingReportSnapshot>(report);
              return PreviewDocument{accountingReportFileName(report.asOf),
                                     [shared, today](const DocumentProgress& progress) {
                                         return buildAccountingReportPdf(*shared, today, progress);
                                     },
                                     [shared, today](QPagedPaintDevice& printer) {
                                         return paintAccountingReport(*shared, today, printer);
                                     },
                                     QPdfView::ZoomMode::FitInView};
          }(),
          parent) {}

} // namespace tolvane
