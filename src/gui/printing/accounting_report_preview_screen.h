#pragma once

#include "billing/accounting_report.h"
#include "gui/printing/document_preview_page.h"

namespace tolvane {

// The accounting report before printing: its landscape pages shown whole,
// printed under the report's file name.
class AccountingReportPreviewScreen : public DocumentPreviewPage {
    Q_OBJECT

public:
    AccountingReportPreviewScreen(PrintService& printing, const AccountingReportSnapshot& report,
                                  QWidget* parent = nullptr);
};

} // namespace tolvane
