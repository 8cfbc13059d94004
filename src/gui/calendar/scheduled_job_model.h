#pragma once

#include "scheduling/appointment.h"

#include <QAbstractListModel>
#include <QIcon>

#include <vector>

namespace tolvane {

// The selected day's scheduled jobs, in the order they were read: title
// "number - first last", subtitle "line 1, city" with " - Override" for a
// booking over capacity, and a sun for the morning or a twilight sun for the
// afternoon as the row's icon.
class ScheduledJobModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit ScheduledJobModel(QObject* parent = nullptr);

    void setJobs(std::vector<ScheduledJob> jobs);
    const ScheduledJob& job(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<ScheduledJob> m_jobs;
    QIcon m_morning;
    QIcon m_afternoon;
};

QString scheduledJobTitle(const ScheduledJob& scheduled);
QString scheduledJobSubtitle(const ScheduledJob& scheduled);

} // namespace tolvane
