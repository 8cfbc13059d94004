#pragma once

#include "gui/pages/change_notices.h"
#include "gui/pages/workspace_services.h"
#include "jobs/job.h"
#include "jobs/job_search_page.h"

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
// results shown to a CSV file. Jobs are read a page at a time, the next as the
// list is scrolled to its end, so the first screenful shows at once at any
// size of business. Only the newest search's pages are shown, and a search or
// page overtaken by a newer search before it starts never reaches the
// database.
class JobListScreen : public QWidget {
    Q_OBJECT

public:
    JobListScreen(WorkspaceServices services, PageStack& pages,
                  std::size_t pageSize = jobSearchPageSize, QWidget* parent = nullptr);

private:
    // What the newest search asked for; its later pages ask the same.
    struct SearchRequest {
        QString query;
        JobAddressSearchScope scope = JobAddressSearchScope::service;
        std::optional<int> statusCode;
    };

    void startSearch();
    // The rows shown read again under the search in force, as many as are
    // shown, keeping the current row and the scroll.
    void reloadShown();
    void search(std::size_t rows, std::optional<ListPlace> place);
    void readPage(int search, const JobSearchPosition& after);
    void resetFilters();
    void chooseScope(JobAddressSearchScope scope);
    void openJobEntry();
    void openJobEdit(const JobSearchResult& result);
    void showResultsArea();
    bool filtersNarrow() const;

    WorkspaceServices m_services;
    PageStack& m_pages;
    std::size_t m_pageSize;
    SearchRequest m_searched;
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
