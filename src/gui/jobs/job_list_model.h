#pragma once

#include "jobs/job.h"
#include "jobs/job_search_page.h"

#include <QAbstractListModel>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace tolvane {

// The rows of a job list in the pages they were read in. A copy shares the
// pages, which never change once read: an export on another thread holds
// the rows shown while the list goes on appending.
class JobListRows {
public:
    JobListRows() = default;
    explicit JobListRows(std::vector<JobSearchResult> page) { append(std::move(page)); }

    void append(std::vector<JobSearchResult> page);
    std::size_t size() const { return m_pageEnds.empty() ? 0 : m_pageEnds.back(); }
    bool empty() const { return size() == 0; }
    const JobSearchResult& operator[](std::size_t row) const;

private:
    std::vector<std::shared_ptr<const std::vector<JobSearchResult>>> m_pages;
    // The row after each page's last, in order.
    std::vector<std::size_t> m_pageEnds;
};

// The job list's rows: title "number — first last", then the status with the
// address copy of the scope in force, the appliance and the reported problem
// (the last two only when not empty). Texts are built when a row is drawn, so
// putting a page into the list costs no more than a move, and the rows it
// replaces are released on a worker thread.
//
// A search's rows come a page at a time: the first replaces the list, and
// when the view reaches the end the model asks for the next (pageWanted) until
// a page says none follows. Each search has a number; a page of any other
// search than the one listed is dropped.
class JobListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit JobListModel(QObject* parent = nullptr);

    // A whole list, with nothing more to read.
    void setResults(std::vector<JobSearchResult> results);
    void setFirstPage(int search, JobSearchPage page);
    void appendPage(int search, JobSearchPage page);
    void setScope(JobAddressSearchScope scope);
    const JobSearchResult& result(int row) const;
    const JobListRows& rows() const { return m_rows; }
    // Whether every row of the search is in the list.
    bool complete() const { return !m_next.has_value(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // The page of the search after the given position is wanted; asked once
    // until it arrives or another search replaces the list.
    void pageWanted(int search, const JobSearchPosition& after);

private:
    void replaceRows(int search, JobListRows rows, std::optional<JobSearchPosition> next);

    JobListRows m_rows;
    int m_search = 0;
    std::optional<JobSearchPosition> m_next;
    bool m_pageAsked = false;
    JobAddressSearchScope m_scope = JobAddressSearchScope::service;
};

// The status's label; a code the program does not know as stored.
QString jobStatusText(int code);
// "Service: line 1, city, state ZIP" or "Billing: …" from the job's own copy,
// "… address unavailable" when its first line is empty.
QString jobAddressText(const Job& job, JobAddressSearchScope scope);
// Brand and type, leaving out empty ones, joined by a space.
QString jobApplianceText(const Job& job);

} // namespace tolvane
