#pragma once

#include "scheduling/job_event.h"

#include <QAbstractListModel>
#include <QStringList>

#include <vector>

namespace tolvane {

// A job's history entries, newest first: the status as title, then when it
// happened, the appointment day when it has one and the comment when it is not
// empty. Entries staff may edit or delete carry a menu mark.
class HistoryEntryModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit HistoryEntryModel(QObject* parent = nullptr);

    void setEntries(std::vector<JobEvent> entries);
    const JobEvent& entry(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<JobEvent> m_entries;
};

// Entries that record an appointment belong to it and are never edited or
// deleted by staff.
bool isEditableEntry(const JobEvent& entry);

// The lines under an entry's status.
QStringList historyEntryLines(const JobEvent& entry);

} // namespace tolvane
