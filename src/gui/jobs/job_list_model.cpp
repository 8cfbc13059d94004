#include "gui/jobs/job_list_model.h"

#include "gui/jobs/job_screen_texts.h"
#include "gui/widgets/list_row_delegate.h"
#include "gui/widgets/spoken_row_text.h"
#include "jobs/job_status.h"

#include <QThreadPool>

#include <utility>

namespace tolvane {

using namespace Qt::StringLiterals;

namespace {

QString titleOf(const JobSearchResult& result) {
    return result.job.job_number + QString::fromUtf16(labelSeparator) + result.customer.first_name +
           u' ' + result.customer.last_name;
}

QStringList subtitleOf(const Job& job, JobAddressSearchScope scope) {
    QStringList lines{jobStatusText(job.current_status) + u" • "_s + jobAddressText(job, scope)};
    if (const QString appliance = jobApplianceText(job); !appliance.isEmpty())
        lines << appliance;
    if (!job.reported_problem.isEmpty())
        lines << job.reported_problem;
    return lines;
}

int subtitleLineCount(const Job& job) {
    return 1 + (job.appliance_brand.isEmpty() && job.appliance_type.isEmpty() ? 0 : 1) +
           (job.reported_problem.isEmpty() ? 0 : 1);
}

} // namespace

QString jobStatusText(int code) {
    for (const JobStatus& status : JobStatus::all()) {
        if (status.code == code)
            return status.label;
    }
    // A code the program does not know is shown as stored rather than hidden.
    return QString::number(code);
}

QString jobAddressText(const Job& job, JobAddressSearchScope scope) {
    const bool service = scope == JobAddressSearchScope::service;
    const QString prefix =
        QString::fromUtf16(service ? serviceAddressPrefix : billingAddressPrefix);
    const QString& line1 = service ? job.service_address_1 : job.billing_address_1;
    if (line1.isEmpty())
        return prefix + QString::fromUtf16(addressUnavailableText);
    const QString& city = service ? job.service_city : job.billing_city;
    const QString& state = service ? job.service_state : job.billing_state;
    const QString& zip = service ? job.service_postal_code : job.billing_postal_code;
    return prefix + line1 + u", "_s + city + u", "_s + state + u' ' + zip;
}

QString jobApplianceText(const Job& job) {
    QStringList parts;
    for (const QString& part : {job.appliance_brand, job.appliance_type}) {
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(u' ');
}

JobListModel::JobListModel(QObject* parent)
    : QAbstractListModel(parent) {}

void JobListModel::setResults(std::vector<JobSearchResult> results) {
    beginResetModel();
    std::shared_ptr<const std::vector<JobSearchResult>> previous = std::exchange(
        m_results, std::make_shared<const std::vector<JobSearchResult>>(std::move(results)));
    endResetModel();
    // Freeing a large earlier result text by text would hold the GUI thread
    // for longer than a frame; only an export still writing it may share it.
    if (!previous->empty())
        QThreadPool::globalInstance()->start(
            [discarded = std::move(previous)]() mutable { discarded.reset(); });
}

void JobListModel::setScope(JobAddressSearchScope scope) {
    if (scope == m_scope)
        return;
    m_scope = scope;
    if (!m_results->empty())
        emit dataChanged(index(0), index(rowCount() - 1), {list_row::subtitleLines});
}

const JobSearchResult& JobListModel::result(int row) const {
    return m_results->at(static_cast<std::size_t>(row));
}

int JobListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_results->size());
}

QVariant JobListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const JobSearchResult& row = (*m_results)[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return titleOf(row);
    case Qt::AccessibleTextRole:
        return list_row::spokenText(index);
    case list_row::subtitleLines:
        return subtitleOf(row.job, m_scope);
    case list_row::subtitleLineCount:
        return subtitleLineCount(row.job);
    default:
        return {};
    }
}

} // namespace tolvane
