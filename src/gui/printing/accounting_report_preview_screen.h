#pragma once

#include "billing/accounting_report.h"
#include "gui/printing/document_preview_page.h"

namespace tolvane {

// The accounting report before printing: its landscape pages shown whole,
// printed under the report's file name; a past day's report says it is one.
class AccountingReportPreviewScreen : public DocumentPreviewPage {
    Q_OBJECT

public:
    AccountingReportPreviewScreen(PrintService& printing, const AccountingReportSnapshot& report,
                                  QDate today, QWidget* parent = nullptr);
};

} // namespace tolvane
