#include "gui/scheduling/history_entry_model.h"

#include "gui/scheduling/history_dates.h"
#include "gui/scheduling/job_history_texts.h"
#include "gui/widgets/list_row_delegate.h"
#include "gui/widgets/spoken_row_text.h"
#include "scheduling/appointment_event_texts.h"
#include "storage/calendar_date.h"

namespace tolvane {

HistoryEntryModel::HistoryEntryModel(QObject* parent)
    : QAbstractListModel(parent) {}

void HistoryEntryModel::setEntries(std::vector<JobEvent> entries) {
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

const JobEvent& HistoryEntryModel::entry(int row) const {
    return m_entries.at(static_cast<std::size_t>(row));
}

int HistoryEntryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

QVariant HistoryEntryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const JobEvent& shown = entry(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return shown.status;
    case Qt::AccessibleTextRole:
        return list_row::spokenText(index);
    case list_row::subtitleLines:
        return historyEntryLines(shown);
    case list_row::subtitleLineCount:
        return historyEntryLines(shown).size();
    case list_row::trailingMark:
        return QVariant::fromValue(isEditableEntry(shown) ? list_row::TrailingMark::menu
                                                          : list_row::TrailingMark::none);
    default:
        return {};
    }
}

bool isEditableEntry(const JobEvent& entry) {
    for (const char16_t* kept : {scheduledEventStatus, rescheduledEventStatus, canceledEventStatus,
                                 appointmentClosedEventStatus}) {
        if (entry.status == QStringView(kept))
            return false;
    }
    return true;
}

QStringList historyEntryLines(const JobEvent& entry) {
    QStringList lines{historyTimestampText(entry.occurredAt)};
    // The day was stored as the instant of its local midnight.
    if (entry.eventDate)
        lines << QString::fromUtf16(appointmentLinePrefix) +
                     numericDateText(localCalendarDate(*entry.eventDate));
    // A comment typed over several lines keeps them.
    if (!entry.comment.isEmpty())
        lines << entry.comment.split(u'\n');
    return lines;
}

} // namespace tolvane
