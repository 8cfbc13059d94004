#pragma once

#include "jobs/job.h"

#include <QAbstractListModel>

#include <memory>
#include <vector>

namespace tolvane {

// The job list's rows: title "number — first last", then the status with the
// address copy of the scope in force, the appliance and the reported problem
// (the last two only when not empty). Texts are built when a row is drawn, so
// putting a large result into the list costs no more than a move, and the
// result it replaces is released on a worker thread. The results are shared,
// never copied, with an export that writes them.
class JobListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit JobListModel(QObject* parent = nullptr);

    void setResults(std::vector<JobSearchResult> results);
    void setScope(JobAddressSearchScope scope);
    const JobSearchResult& result(int row) const;
    std::shared_ptr<const std::vector<JobSearchResult>> results() const { return m_results; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::shared_ptr<const std::vector<JobSearchResult>> m_results =
        std::make_shared<const std::vector<JobSearchResult>>();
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
