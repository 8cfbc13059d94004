/*
 * Holds the rows of one job search in shared, unchanging pages and builds their texts when the
 * view asks for them. The view's fetchMore becomes pageWanted; the owner answers with appendPage
 * under the same search number, and a page without a next position ends the reading. replaceRows
 * is the one way to a new list, and it also clears any request still open for the old one.
 */
#include "gui/jobs/job_list_model.h"

#include "gui/jobs/job_screen_texts.h"
#include "gui/widgets/list_row_delegate.h"
#include "gui/widgets/spoken_row_text.h"
#include "jobs/job_status.h"

#include <QThreadPool>

#include <algorithm>
#include <utility>

namespace tolvane {

using namespace Qt::StringLiterals;

namespace {

QString titleOf(const JobSearchResult& result) {
    return result.job.job_number + QString::fromUtf16(labelSeparator) + result.customer.first_name +
           u' ' + result.customer.last_name;
}

// The status and address line is there for every job. A line added or left out here must be
// counted the same way in subtitleLineCount.
QStringList subtitleOf(const Job& job, JobAddressSearchScope scope) {
    QStringList lines{jobStatusText(job.current_status) + u" • "_s + jobAddressText(job, scope)};
    if (const QString appliance = jobApplianceText(job); !appliance.isEmpty())
        lines << appliance;
    if (!job.reported_problem.isEmpty())
        lines << job.reported_problem;
    return lines;
}

// Counts what subtitleOf would return without building its texts. A job with a type but no brand
// and no reported problem gives 1 + 1 + 0 = 2.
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

// Empty pages are left out, so m_pageEnds rises strictly and each row belongs to exactly one page.
// Pages of 50 and 30 rows give the ends 50 and 80.
void JobListRows::append(std::vector<JobSearchResult> page) {
    if (page.empty())
        return;
    const std::size_t end = size() + page.size();
    m_pages.push_back(std::make_shared<const std::vector<JobSearchResult>>(std::move(page)));
    m_pageEnds.push_back(end);
}

// The first end greater than the row marks its page. With ends 50 and 80, row 49 is in page 0 at
// 49, and row 50 is in page 1 at 50 - 50 = 0. A row past the last end finds no page, and at
// throws.
const JobSearchResult& JobListRows::operator[](std::size_t row) const {
    const auto page = std::upper_bound(m_pageEnds.begin(), m_pageEnds.end(), row);
    const auto index = static_cast<std::size_t>(page - m_pageEnds.begin());
    return m_pages.at(index)->at(index == 0 ? row : row - m_pageEnds[index - 1]);
}

JobListModel::JobListModel(QObject* parent)
    : QAbstractListModel(parent) {}

// Keeps the current search number; without a next position the list is complete and never asks for
// a page.
void JobListModel::setResults(std::vector<JobSearchResult> results) {
    replaceRows(m_search, JobListRows(std::move(results)), std::nullopt);
}

void JobListModel::setFirstPage(int search, JobSearchPage page) {
    replaceRows(search, JobListRows(std::move(page.results)), std::move(page.next));
}

void JobListModel::replaceRows(int search, JobListRows rows,
                               std::optional<JobSearchPosition> next) {
    beginResetModel();
    // The old rows are kept in a local, so they are not freed between the reset calls while the
    // view waits.
    JobListRows previous = std::exchange(m_rows, std::move(rows));
    m_search = search;
    m_next = std::move(next);
    // A request made for the old rows no longer counts, so the new list can ask for its own next
    // page at once.
    m_pageAsked = false;
    endResetModel();
    // Freeing a large earlier list text by text would hold the GUI thread
    // for longer than a frame; only an export still writing it may share it.
    if (!previous.empty())
        QThreadPool::globalInstance()->start(
            [discarded = std::move(previous)]() mutable { discarded = JobListRows(); });
}

void JobListModel::appendPage(int search, JobSearchPage page) {
    // A page read for a search the list no longer shows.
    if (search != m_search || !m_pageAsked)
        return;
    // Position and flag are updated even for an empty page; otherwise the list would wait for ever
    // or ask again from the old position.
    m_pageAsked = false;
    m_next = std::move(page.next);
    if (page.results.empty())
        return;
    // With 50 rows listed and 30 arriving, the inserted range is 50 to 79. An empty page would
    // make the last row come before the first, hence the return above.
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(page.results.size()) - 1);
    m_rows.append(std::move(page.results));
    endInsertRows();
}

bool JobListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_next && !m_pageAsked;
}

// The flag is set before the signal because a slot may answer at once, and appendPage drops a page
// that was not asked for. If the read fails, the flag stays set, and no page is asked for until
// the rows are replaced.
void JobListModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    m_pageAsked = true;
    emit pageWanted(m_search, *m_next);
}

// Only the subtitle texts depend on the scope; titles and line counts stay as they are, so no
// other role is reported.
void JobListModel::setScope(JobAddressSearchScope scope) {
    if (scope == m_scope)
        return;
    m_scope = scope;
    if (!m_rows.empty())
        emit dataChanged(index(0), index(rowCount() - 1), {list_row::subtitleLines});
}

// The row must be in the list. The reference survives appended pages, which leave earlier ones in
// place, but replacing the rows can free it.
const JobSearchResult& JobListModel::result(int row) const {
    return m_rows[static_cast<std::size_t>(row)];
}

int JobListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant JobListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const JobSearchResult& row = m_rows[static_cast<std::size_t>(index.row())];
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
