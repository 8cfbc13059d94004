#pragma once

#include "gui/pages/workspace_services.h"
#include "jobs/job.h"

#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>

class QButtonGroup;
class QLabel;
class QStackedWidget;

namespace tolvane {

class ActivatingListView;
class CsvExportButton;
class JobListModel;
class OutlinedDropDown;
class OutlinedTextField;
class PageStack;

// The Jobs section: jobs newest first, filtered by free text, status and
// address scope; leads to creating a job and to editing one, and exports the
// results shown to a CSV file. Only the newest search's outcome is
// shown, and a search overtaken before it starts never reaches the database.
class JobListScreen : public QWidget {
    Q_OBJECT

public:
    JobListScreen(WorkspaceServices services, PageStack& pages, QWidget* parent = nullptr);

private:
    void startSearch();
    void resetFilters();
    void chooseScope(JobAddressSearchScope scope);
    void openJobEntry();
    void openJobEdit(const JobSearchResult& result);
    void showResultsArea();
    bool filtersNarrow() const;

    WorkspaceServices m_services;
    PageStack& m_pages;
    std::optional<int> m_statusFilter;
    JobAddressSearchScope m_scope = JobAddressSearchScope::service;
    bool m_loading = true;
    bool m_failed = false;
    int m_requestCounter = 0;
    // The newest search's number, read by queued searches on the executor.
    std::shared_ptr<std::atomic<int>> m_newestRequest = std::make_shared<std::atomic<int>>(0);

    OutlinedTextField* m_filter;
    OutlinedDropDown* m_status;
    QButtonGroup* m_scopes;
    QStackedWidget* m_results;
    QLabel* m_resultsMessage;
    ActivatingListView* m_list;
    JobListModel* m_model;
    CsvExportButton* m_export;
};

} // namespace tolvane
