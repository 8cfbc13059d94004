#pragma once

#include "jobs/job.h"

#include <QAbstractListModel>

#include <vector>

namespace tolvane {

// The job list's rows: title "number — first last", then the status with the
// address copy of the scope in force, the appliance and the reported problem
// (the last two only when not empty). Texts are built when a row is drawn, so
// putting a large result into the list costs no more than a move, and the
// result it replaces is released on a worker thread.
class JobListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit JobListModel(QObject* parent = nullptr);

    void setResults(std::vector<JobSearchResult> results);
    void setScope(JobAddressSearchScope scope);
    const JobSearchResult& result(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<JobSearchResult> m_results;
    JobAddressSearchScope m_scope = JobAddressSearchScope::service;
};

// "Service: line 1, city, state ZIP" or "Billing: …" from the job's own copy,
// "… address unavailable" when its first line is empty.
QString jobAddressText(const Job& job, JobAddressSearchScope scope);
// Brand and type, leaving out empty ones, joined by a space.
QString jobApplianceText(const Job& job);

} // namespace tolvane
