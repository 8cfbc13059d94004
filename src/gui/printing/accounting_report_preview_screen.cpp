#include "gui/printing/accounting_report_preview_screen.h"

#include "documents/accounting_report_document.h"
#include "gui/printing/printing_texts.h"

#include <memory>

namespace tolvane {

using namespace Qt::StringLiterals;

AccountingReportPreviewScreen::AccountingReportPreviewScreen(PrintService& printing,
                                                             const AccountingReportSnapshot& report,
                                                             QWidget* parent)
    : DocumentPreviewPage(
          u"accountingReportPreviewScreen"_s, QString::fromUtf16(reportPreviewTitle), printing,
          [&report] {
              // One copy of a large report, shared by the build and the printing.
              auto shared = std::make_shared<const AccountingReportSnapshot>(report);
              return PreviewDocument{accountingReportFileName(report.asOf),
                                     [shared](const DocumentProgress& progress) {
                                         return buildAccountingReportPdf(*shared, progress);
                                     },
                                     [shared](QPagedPaintDevice& printer) {
                                         return paintAccountingReport(*shared, printer);
                                     },
                                     QPdfView::ZoomMode::FitInView};
          }(),
          parent) {}

} // namespace tolvane
