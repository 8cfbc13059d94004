#include "gui/calendar/scheduled_job_model.h"

#include "gui/calendar/calendar_texts.h"
#include "gui/widgets/list_row_delegate.h"
#include "gui/widgets/material_icons.h"
#include "gui/widgets/spoken_row_text.h"
#include "gui/widgets/theme_colors.h"

namespace tolvane {

using namespace Qt::StringLiterals;

QString scheduledJobTitle(const ScheduledJob& scheduled) {
    const Customer& customer = scheduled.job.customer;
    return scheduled.job.job.job_number + QString::fromUtf16(jobTitleSeparator) +
           customer.first_name + u' ' + customer.last_name;
}

QString scheduledJobSubtitle(const ScheduledJob& scheduled) {
    const Job& job = scheduled.job.job;
    QString text = job.service_address_1 + u", "_s + job.service_city;
    if (scheduled.appointment.capacityOverride)
        text += QString::fromUtf16(overrideSuffix);
    return text;
}

ScheduledJobModel::ScheduledJobModel(QObject* parent)
    : QAbstractListModel(parent)
    , m_morning(materialIcon(glyph::sunny, theme::onSurfaceVariant()))
    , m_afternoon(materialIcon(glyph::twilight, theme::onSurfaceVariant())) {}

void ScheduledJobModel::setJobs(std::vector<ScheduledJob> jobs) {
    beginResetModel();
    m_jobs = std::move(jobs);
    endResetModel();
}

const ScheduledJob& ScheduledJobModel::job(int row) const {
    return m_jobs.at(static_cast<std::size_t>(row));
}

int ScheduledJobModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_jobs.size());
}

QVariant ScheduledJobModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ScheduledJob& scheduled = m_jobs[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return scheduledJobTitle(scheduled);
    case Qt::AccessibleTextRole:
        // The period shows only as the row's icon.
        return appointmentPeriodLabel(scheduled.appointment.period) + u", "_s +
               list_row::spokenText(index);
    case Qt::DecorationRole:
        return scheduled.appointment.period == AppointmentPeriod::morning ? m_morning : m_afternoon;
    case list_row::subtitleLines:
        return QStringList{scheduledJobSubtitle(scheduled)};
    case list_row::subtitleLineCount:
        return 1;
    default:
        return {};
    }
}

} // namespace tolvane
