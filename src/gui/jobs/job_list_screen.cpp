/*
 * Builds the job list page and runs its searches on the database executor, delivering the results
 * back to the page. Every search takes a new number, kept in m_requestCounter for the page and in
 * m_newestRequest for the waiting tasks, so overtaken work is skipped or its result dropped. The
 * filters are copied into m_searched when a search starts; later pages, reloads and whole-search
 * exports use that copy, not the fields. showResultsArea then chooses between progress, message
 * and list from m_loading, m_failed and the row count.
 */
#include "gui/jobs/job_list_screen.h"

#include "gui/database_executor.h"
#include "gui/deliver.h"
#include "gui/export/csv_export_button.h"
#include "gui/jobs/job_edit_screen.h"
#include "gui/jobs/job_entry_screen.h"
#include "gui/jobs/job_list_csv.h"
#include "gui/jobs/job_list_model.h"
#include "gui/jobs/job_list_view.h"
#include "gui/jobs/job_screen_texts.h"
#include "gui/pages/page_stack.h"
#include "gui/widgets/activating_list_view.h"
#include "gui/widgets/buttons.h"
#include "gui/widgets/card_frame.h"
#include "gui/widgets/material_icons.h"
#include "gui/widgets/outlined_drop_down.h"
#include "gui/widgets/outlined_text_field.h"
#include "gui/widgets/progress_ring.h"
#include "gui/widgets/text_style.h"
#include "gui/widgets/theme_colors.h"
#include "jobs/customer_job_repository.h"
#include "jobs/job_status.h"
#include "storage/calendar_date.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvane {

using namespace Qt::StringLiterals;

namespace {

// The status drop-down's value for "All statuses"; status codes start at 1.
constexpr int allStatuses = 0;

// These are positions in the m_results stack. Its widgets must be inserted in this order, or
// setCurrentIndex would show the wrong one.
enum ResultsPage { resultsLoadingPage, resultsMessagePage, resultsListPage };

// Nothing for a read skipped because a newer search overtook it.
using PageOutcome = std::optional<JobSearchPage>;

} // namespace

JobListScreen::JobListScreen(WorkspaceServices services, PageStack& pages, std::size_t pageSize,
                             QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_pages(pages)
    , m_pageSize(pageSize) {
    setObjectName(u"jobListScreen"_s);

    auto* newJob =
        makeButton(QString::fromUtf16(newJobText), u"newJobButton"_s, ButtonKind::filled, this);
    newJob->setIcon(materialIcon(glyph::add, theme::onPrimary()));
    auto* header = new QHBoxLayout;
    header->addWidget(
        styledLabel(QString::fromUtf16(jobsHeading), TextStyle::headline, u"jobsHeading"_s, this));
    header->addStretch(1);
    // The results shown, under the scope shown: held, not copied, while they
    // are written. A list not yet scrolled to its end exports its whole
    // search, read when the file is written.
    m_export = new CsvExportButton(
        services,
        [this] {
            const QDate today = localCalendarDate(m_services.clock.now());
            if (m_model->complete())
                return jobListCsvExport(m_model->rows(), m_scope, today);
            // The request is captured as a copy, so a filter changed while the file is being
            // written does not alter what is exported. The repository is held by reference and
            // must outlive the export.
            return jobSearchCsvExport(
                [&repository = m_services.customerJobs, request = m_searched] {
                    return repository.searchJobs(request.query, request.scope, request.statusCode);
                },
                m_scope, today);
        },
        this);
    header->addWidget(m_export);
    header->addWidget(newJob);

    m_scopes = new QButtonGroup(this);
    auto* scopeRow = new QHBoxLayout;
    scopeRow->setSpacing(16);
    scopeRow->addWidget(styledLabel(QString::fromUtf16(addressFilterText), TextStyle::body,
                                    u"addressFilterLabel"_s, this));
    const struct {
        const char16_t* text;
        const char16_t* name;
        JobAddressSearchScope scope;
    } scopes[] = {
        {serviceAddressScopeText, u"serviceScopeRadio", JobAddressSearchScope::service},
        {billingAddressScopeText, u"billingScopeRadio", JobAddressSearchScope::billing},
    };
    for (const auto& scope : scopes) {
        auto* radio = new QRadioButton(QString::fromUtf16(scope.text), this);
        radio->setObjectName(QString::fromUtf16(scope.name));
        // Checked before the toggle handler is connected further down, so setting the initial
        // scope does not start a search.
        radio->setChecked(scope.scope == m_scope);
        // The button's id is the scope's own value. The toggle handler casts it back, and
        // resetFilters finds the radio by it.
        m_scopes->addButton(radio, static_cast<int>(scope.scope));
        scopeRow->addWidget(radio);
    }
    scopeRow->addStretch(1);

    m_filter = new OutlinedTextField(u"filterField"_s, QString::fromUtf16(filterJobsLabel), this);
    m_filter->input()->setPlaceholderText(QString::fromUtf16(filterJobsHint));
    m_filter->input()->addAction(materialIcon(glyph::search, theme::onSurfaceVariant()),
                                 QLineEdit::LeadingPosition);
    m_status = new OutlinedDropDown(u"statusDropDown"_s, QString::fromUtf16(statusLabel), this);
    m_status->addItem(QString::fromUtf16(allStatusesText), allStatuses);
    for (const JobStatus& status : JobStatus::all())
        m_status->addItem(status.label, status.code);
    m_status->setMinimumWidth(170);
    auto* apply =
        makeButton(QString::fromUtf16(applyText), u"applyButton"_s, ButtonKind::filled, this);
    apply->setIcon(materialIcon(glyph::search, theme::onPrimary()));
    auto* clear =
        makeButton(QString::fromUtf16(clearText), u"clearButton"_s, ButtonKind::text, this);
    auto* filterRow = new QHBoxLayout;
    filterRow->setSpacing(12);
    filterRow->addWidget(m_filter, 3);
    filterRow->addWidget(m_status, 1);
    filterRow->addWidget(apply, 0, Qt::AlignBottom);
    filterRow->addWidget(clear, 0, Qt::AlignBottom);

    m_model = new JobListModel(this);
    m_list = makeJobListView(m_model, this);
    auto* loading = new QWidget(this);
    auto* loadingLayout = new QVBoxLayout(loading);
    auto* ring = new ProgressRing(loading);
    ring->setObjectName(u"resultsProgress"_s);
    loadingLayout->addWidget(ring, 0, Qt::AlignCenter);
    m_resultsMessage = styledLabel(QString(), TextStyle::secondary, u"resultsMessageLabel"_s, this);
    m_resultsMessage->setAlignment(Qt::AlignCenter);
    m_resultsMessage->setWordWrap(true);
    m_results = new QStackedWidget(this);
    m_results->setObjectName(u"resultsArea"_s);
    m_results->insertWidget(resultsLoadingPage, loading);
    m_results->insertWidget(resultsMessagePage, m_resultsMessage);
    m_results->insertWidget(resultsListPage, m_list);
    auto* card = new CardFrame(this);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(1, 1, 1, 1);
    cardLayout->addWidget(m_results);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 24);
    layout->setSpacing(12);
    layout->addLayout(header);
    layout->addLayout(scopeRow);
    layout->addLayout(filterRow);
    layout->addSpacing(4);
    layout->addWidget(card, 1);

    // Giving the page the focus puts the cursor in the filter field.
    setFocusProxy(m_filter);
    connect(newJob, &QPushButton::clicked, this, &JobListScreen::openJobEntry);
    connect(apply, &QPushButton::clicked, this, &JobListScreen::startSearch);
    connect(m_filter, &OutlinedTextField::submitted, this, &JobListScreen::startSearch);
    // Typing does not search. It only chooses the message for an empty list anew, since
    // filtersNarrow looks at the text now in the field.
    connect(m_filter->input(), &QLineEdit::textChanged, this, &JobListScreen::showResultsArea);
    // resetFilters changes the filters without searching, so one search follows for all of them
    // together.
    connect(clear, &QPushButton::clicked, this, [this] {
        resetFilters();
        startSearch();
    });
    connect(m_status, &OutlinedDropDown::chosen, this, [this](const QVariant& value) {
        const int code = value.toInt();
        // The value 0 of "All statuses" becomes no filter at all; any other value, such as 2, is
        // passed on as the status code to match.
        m_statusFilter = code == allStatuses ? std::nullopt : std::optional<int>(code);
        startSearch();
    });
    // A switch toggles two radios, one off and one on. Acting on the checked one alone gives a
    // single search.
    connect(m_scopes, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            chooseScope(static_cast<JobAddressSearchScope>(id));
    });
    connect(m_model, &JobListModel::pageWanted, this, &JobListScreen::readPage);
    connect(m_list, &ActivatingListView::rowActivated, this,
            [this](const QModelIndex& index) { openJobEdit(m_model->result(index.row())); });

    // Another desk's change to the jobs shows without a search of the user's.
    new ChangeFollower(
        this, m_services.changeNotices, {ChangeArea::jobs}, [] { return true; },
        [this] { reloadShown(); });

    // Comes last because it goes through showResultsArea, which needs the export button, the model
    // and the results stack to exist.
    startSearch();
}

// Starts afresh from the first page with the filters as they now stand, including text typed but
// not yet applied. The progress ring hides the old rows until the answer comes.
void JobListScreen::startSearch() {
    m_searched = SearchRequest{m_filter->text(), m_scope, m_statusFilter};
    m_loading = true;
    m_failed = false;
    showResultsArea();
    search(m_pageSize, std::nullopt);
}

// Repeats the last search from m_searched, so text typed since then is not applied. A list on show
// stays visible while it is read again. If a search is still running or has failed, there is no
// list to keep, so a plain first page is read; the new number also overtakes the running search,
// which may have read the data before the change.
void JobListScreen::reloadShown() {
    if (m_loading || m_failed) {
        m_loading = true;
        m_failed = false;
        showResultsArea();
        search(m_pageSize, std::nullopt);
        return;
    }
    // Asks for as many rows as are listed, in one page, so the list does not shrink under the
    // user. With a page size of 50, 130 listed rows ask for 130, while 20 ask for 50 and leave
    // room for added jobs. The place is taken now, while the old rows are in the model, and goes
    // by job id because row numbers may shift.
    search(std::max(m_pageSize, static_cast<std::size_t>(m_model->rowCount())),
           ListPlace(m_list, [this](int row) { return m_model->result(row).job.job_id; }));
}

// Reads the first rows of m_searched under a new number. The caller sets m_loading beforehand if
// progress should show; a reload of a visible list leaves it false. A place, if given, is restored
// once the new rows are in.
void JobListScreen::search(std::size_t rows, std::optional<ListPlace> place) {
    const int number = ++m_requestCounter;
    m_newestRequest->store(number);
    // The task runs on another thread, so it takes copies of the request and the number instead of
    // reading members the page may change meanwhile.
    QFuture<PageOutcome> search =
        m_services.executor.run([&repository = m_services.customerJobs, newest = m_newestRequest,
                                 number, request = m_searched, rows]() -> PageOutcome {
            // A newer search was started while this one waited: only that one runs.
            if (newest->load() != number)
                return std::nullopt;
            return repository.searchJobsPage(request.query, request.scope, request.statusCode,
                                             std::nullopt, rows);
        });
    deliver(
        this, std::move(search),
        [this, number, place = std::move(place)](PageOutcome outcome) {
            // Checked again here because a newer search can start after the task has passed its
            // own check. An empty outcome is a skipped read, and the newer search will fill the
            // list.
            if (number != m_requestCounter || !outcome)
                return;
            // The model keeps this number and sends it back with pageWanted, which lets readPage
            // tell a current request from an old one.
            m_model->setFirstPage(number, std::move(*outcome));
            m_loading = false;
            showResultsArea();
            if (place)
                place->restore(m_list, [this](int row) { return m_model->result(row).job.job_id; });
        },
        [this, number] {
            // An overtaken search that fails must not put its error over the newer search's
            // progress or results.
            if (number != m_requestCounter)
                return;
            // The previous results stay in the model but are not shown.
            m_loading = false;
            m_failed = true;
            showResultsArea();
        });
}

// Reads the page that follows the given position, with the same request as the first page so that
// the rows join up. It leaves m_loading alone, so the list stays visible meanwhile.
void JobListScreen::readPage(int search, const JobSearchPosition& after) {
    // During a reload the old rows can still be scrolled and ask for more under the old number.
    // That page is not needed, as the reload replaces those rows.
    if (search != m_requestCounter)
        return;
    // The position is copied into the task: the signal passes a reference into the model, which
    // changes when the rows are replaced.
    QFuture<PageOutcome> page = m_services.executor.run(
        [&repository = m_services.customerJobs, newest = m_newestRequest, search,
         request = m_searched, after, pageSize = m_pageSize]() -> PageOutcome {
            if (newest->load() != search)
                return std::nullopt;
            return repository.searchJobsPage(request.query, request.scope, request.statusCode,
                                             after, pageSize);
        });
    deliver(
        this, std::move(page),
        [this, search](PageOutcome outcome) {
            // The model also drops a page of a search it no longer lists.
            if (outcome && search == m_requestCounter)
                m_model->appendPage(search, std::move(*outcome));
        },
        [this, search] {
            // The failure of a page belonging to an earlier search says nothing about the list now
            // shown.
            if (search != m_requestCounter)
                return;
            // A list missing jobs in its middle is not shown as if whole.
            m_failed = true;
            showResultsArea();
        });
}

// Puts every filter back to its start without searching; callers follow it with startSearch, or
// the list would not match the filters shown.
void JobListScreen::resetFilters() {
    m_filter->clear();
    m_statusFilter.reset();
    m_status->setCurrentValue(allStatuses);
    // Set by hand, for the model as well, because chooseScope does not run while the group's
    // signals are blocked below.
    m_scope = JobAddressSearchScope::service;
    m_model->setScope(m_scope);
    // Set without the toggle handler, which would start a search of its own.
    const QSignalBlocker blocker(m_scopes);
    // Only the group's signals are blocked, so the radios still exclude each other and the other
    // one is unchecked.
    m_scopes->button(static_cast<int>(m_scope))->setChecked(true);
}

// The scope decides both which address the rows show and what is passed to the repository, so the
// model and the search change together.
void JobListScreen::chooseScope(JobAddressSearchScope scope) {
    m_scope = scope;
    m_model->setScope(scope);
    startSearch();
}

// Opens the entry page without a slot, so the job created is a deferred one.
void JobListScreen::openJobEntry() {
    auto* entry = new JobEntryScreen(m_services, m_pages);
    connect(entry, &JobEntryScreen::finished, this, [this](bool jobCreated) {
        if (!jobCreated)
            return;
        // A new job could fall outside the current filters and seem lost, so they are cleared
        // first. When no job was created, the list and its filters stay as they were.
        resetFilters();
        startSearch();
    });
    m_pages.push(entry);
}

void JobListScreen::openJobEdit(const JobSearchResult& result) {
    auto* edit = new JobEditScreen(m_services, m_pages, result);
    // Saved or not, the job may have changed meanwhile (its history can change
    // its status): the list is searched again under the same filters.
    connect(edit, &JobEditScreen::finished, this, &JobListScreen::startSearch);
    m_pages.push(edit);
}

// Decides between "no matching jobs" and "no jobs yet" for an empty list. Text of spaces alone
// does not count, nor does the scope, which is always set to one of its values.
bool JobListScreen::filtersNarrow() const {
    return !m_filter->text().trimmed().isEmpty() || m_statusFilter.has_value();
}

// Must be called after every change of m_loading, m_failed or the rows. Loading goes before
// failure and failure before the row count, because in both states the model may still hold rows
// of an earlier search.
void JobListScreen::showResultsArea() {
    // Those earlier rows must not be exported under the new filters. An empty result can be
    // exported and gives just the heading row.
    m_export->setAvailable(!m_loading && !m_failed);
    if (m_loading) {
        m_results->setCurrentIndex(resultsLoadingPage);
    } else if (m_failed) {
        m_resultsMessage->setText(QString::fromUtf16(jobsNotLoadedMessage));
        m_results->setCurrentIndex(resultsMessagePage);
    } else if (m_model->rowCount() == 0) {
        m_resultsMessage->setText(
            QString::fromUtf16(filtersNarrow() ? noMatchingJobsMessage : noJobsYetMessage));
        m_results->setCurrentIndex(resultsMessagePage);
    } else {
        m_results->setCurrentIndex(resultsListPage);
    }
}

} // namespace tolvane
