#pragma once

#include "billing/accounting_report.h"
#include "gui/pages/workspace_services.h"

#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class QLabel;
class QListView;
class QProgressBar;
class QPushButton;

namespace tolvane {

class CardFrame;
class CsvExportButton;
class JobBalanceRowModel;
class OutlinedDateEdit;
class PageStack;
class ReceivableRowModel;
class SummaryCard;

// The Reports section: the accounting snapshot of the chosen day (today at
// first, never later) as six totals, the open receivables with their age and
// every job's revenue, cost, margin and balance; leads to the report's print
// preview. A failed load shows a fixed sentence and keeps the last good report
// under it.
class AccountingReportsScreen : public QWidget {
    Q_OBJECT

public:
    AccountingReportsScreen(WorkspaceServices services, PageStack& pages,
                            QWidget* parent = nullptr);

private:
    void load();
    void printReport();
    void showReport(std::shared_ptr<const AccountingReportSnapshot> report,
                    const std::array<std::int64_t, 6>& totals);
    void showState();

    WorkspaceServices m_services;
    PageStack& m_pages;
    std::shared_ptr<const AccountingReportSnapshot> m_report;
    bool m_loading = true;
    std::optional<QString> m_message;

    OutlinedDateEdit* m_date;
    QPushButton* m_refresh;
    QPushButton* m_print;
    CsvExportButton* m_export;
    QProgressBar* m_progress;
    CardFrame* m_errorCard;
    QLabel* m_errorText;
    QPushButton* m_retry;
    QWidget* m_content;
    std::array<SummaryCard*, 6> m_totals;
    QLabel* m_noReceivables;
    QListView* m_receivables;
    ReceivableRowModel* m_receivableRows;
    QListView* m_jobs;
    JobBalanceRowModel* m_jobRows;
};

} // namespace tolvane
