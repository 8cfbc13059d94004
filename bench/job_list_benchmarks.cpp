// The job list taking a finished blank search, and the Reports section's list
// of every job's balance taking a loaded report: the longest the GUI thread is
// held by any one event, from the delivery of the result until its last row
// is laid out (the reported time; one frame is 16 ms), beside the wall time
// to the first paint of the list and to the end of its layout.
// The list read a page at a time: the time from the start of a blank search
// to the first paint of its first page, and the longest event while the list
// is scrolled to its end. Run with QT_QPA_PLATFORM=offscreen.
#include "comparison.h"
#include "gui/app/application_theme.h"
#include "gui/database_executor.h"
#include "gui/deliver.h"
#include "gui/jobs/job_list_model.h"
#include "gui/jobs/job_list_view.h"
#include "gui/reports/amount_list_view.h"
#include "gui/reports/report_row_models.h"
#include "gui/widgets/activating_list_view.h"

#include <QApplication>
#include <QFuture>
#include <QThread>
#include <QVBoxLayout>

using namespace tolvane;
using namespace tolvane::bench;

namespace {

using Clock = std::chrono::steady_clock;
using SearchOutcome = std::optional<std::vector<JobSearchResult>>;

// Times every event the GUI thread handles from its event loop (not the
// events sent inside another one, such as paints inside an update request).
class EventTimingApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        if (m_depth > 0)
            return QApplication::notify(receiver, event);
        ++m_depth;
        const auto start = Clock::now();
        const int type = event->type();
        const QString name = QString::fromLatin1(receiver->metaObject()->className());
        const bool handled = QApplication::notify(receiver, event);
        const Seconds took = Clock::now() - start;
        if (took > longest) {
            longest = took;
            longestEvent = name + u':' + QString::number(type);
        }
        --m_depth;
        return handled;
    }

    Seconds longest{};
    QString longestEvent;

private:
    int m_depth = 0;
};

// Notes the first paint of a widget.
class PaintWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted)
            painted = Clock::now();
        return QObject::eventFilter(watched, event);
    }
    std::optional<Clock::time_point> painted;
};

bool everyRowLaidOut(const QListView& view, const QAbstractItemModel& model) {
    const int rows = model.rowCount();
    return rows == 0 || view.visualRect(model.index(rows - 1, 0)).isValid();
}

void settle(QApplication& application, const QListView& view, const QAbstractItemModel& model) {
    while (!everyRowLaidOut(view, model))
        application.processEvents();
    application.processEvents();
}

// A blank search on the executor, as the program runs it: the result's texts
// are allocated on the executor's thread, not the GUI thread's.
QFuture<SearchOutcome> blankSearch(DatabaseExecutor& executor, BenchmarkSession& session) {
    QFuture<SearchOutcome> search = executor.run([&session]() -> SearchOutcome {
        return session.repository->searchJobs(QString(), JobAddressSearchScope::service,
                                              std::nullopt);
    });
    // Not waitForFinished(): it would run a search that has not started yet on
    // this thread.
    while (!search.isFinished())
        QThread::msleep(1);
    return search;
}

// replacing: the list already shows an earlier result of the same size.
void putResultIntoTheList(benchmark::State& state, BenchmarkSession& session, bool replacing) {
    auto& application = *static_cast<EventTimingApplication*>(QCoreApplication::instance());
    QWidget window;
    auto* model = new JobListModel(&window);
    ActivatingListView* view = makeJobListView(model, &window);
    (new QVBoxLayout(&window))->addWidget(view);
    window.resize(1280, 800);
    window.show();
    PaintWatch watch;
    view->viewport()->installEventFilter(&watch);
    Seconds firstPaint{};
    Seconds layout{};
    std::size_t rows = 0;
    DatabaseExecutor executor;
    for (auto _ : state) {
        model->setResults(replacing ? std::move(*blankSearch(executor, session).takeResult())
                                    : std::vector<JobSearchResult>());
        settle(application, *view, *model);
        // The search has finished on the executor: its result is ready.
        QFuture<SearchOutcome> finished = blankSearch(executor, session);
        watch.painted.reset();
        application.longest = {};

        const auto start = Clock::now();
        deliver(&window, std::move(finished),
                [model](SearchOutcome outcome) { model->setResults(std::move(*outcome)); });
        while (!watch.painted)
            application.processEvents();
        firstPaint += *watch.painted - start;
        settle(application, *view, *model);
        layout += Clock::now() - start;
        state.SetIterationTime(application.longest.count());
        rows = static_cast<std::size_t>(model->rowCount());
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["first_paint_ms"] = firstPaint.count() * 1000.0 / iterations;
    state.counters["layout_ms"] = layout.count() * 1000.0 / iterations;
}

// The job list opening on a blank search read a page at a time: from the
// start of the search (its first page read on the executor, on a connection
// just opened when cold) to the first paint of the list showing it. The
// reported time is that wall time; the longest GUI-thread event is a counter.
void firstPageIntoTheList(benchmark::State& state, BenchmarkSession& session, bool cold) {
    auto& application = *static_cast<EventTimingApplication*>(QCoreApplication::instance());
    QWidget window;
    auto* model = new JobListModel(&window);
    ActivatingListView* view = makeJobListView(model, &window);
    (new QVBoxLayout(&window))->addWidget(view);
    window.resize(1280, 800);
    window.show();
    PaintWatch watch;
    view->viewport()->installEventFilter(&watch);
    DatabaseExecutor executor;
    Seconds longest{};
    int search = 0;
    for (auto _ : state) {
        model->setResults({});
        settle(application, *view, *model);
        std::shared_ptr<BenchmarkDatabase> opened =
            cold ? std::shared_ptr<BenchmarkDatabase>(session.openAgain()) : nullptr;
        std::optional<Clock::time_point> shown;
        application.longest = {};
        ++search;

        const auto start = Clock::now();
        QFuture<JobSearchPage> page = executor.run([&session, opened, clock = &session.clock] {
            if (!opened)
                return session.repository->searchJobsPage(QString(), JobAddressSearchScope::service,
                                                          std::nullopt, std::nullopt,
                                                          jobSearchPageSize);
            SqlCipherCustomerJobRepository repository(opened->database, *clock);
            return repository.searchJobsPage(QString(), JobAddressSearchScope::service,
                                             std::nullopt, std::nullopt, jobSearchPageSize);
        });
        deliver(&window, std::move(page), [model, &watch, search](JobSearchPage first) {
            model->setFirstPage(search, std::move(first));
            watch.painted.reset();
        });
        while (model->rowCount() == 0 || !watch.painted)
            application.processEvents();
        const Seconds elapsed = *watch.painted - start;
        state.SetIterationTime(elapsed.count());
        longest = std::max(longest, application.longest);
        executor.waitForIdle();
    }
    state.counters["rows"] = static_cast<double>(model->rowCount());
    state.counters["longest_event_ms"] = longest.count() * 1000.0;
}

// Scrolling the blank list to its end as fast as pages come: each time the
// view shows its last row it asks for the next page, read on the executor.
// The reported time is the longest GUI-thread event of the whole scroll.
void scrollToTheEnd(benchmark::State& state, BenchmarkSession& session) {
    auto& application = *static_cast<EventTimingApplication*>(QCoreApplication::instance());
    QWidget window;
    auto* model = new JobListModel(&window);
    ActivatingListView* view = makeJobListView(model, &window);
    (new QVBoxLayout(&window))->addWidget(view);
    window.resize(1280, 800);
    window.show();
    DatabaseExecutor executor;
    const auto readPage = [&executor, &session](std::optional<JobSearchPosition> after) {
        return executor.run([&session, after] {
            return session.repository->searchJobsPage(QString(), JobAddressSearchScope::service,
                                                      std::nullopt, after, jobSearchPageSize);
        });
    };
    QObject::connect(model, &JobListModel::pageWanted, &window,
                     [&](int search, const JobSearchPosition& after) {
                         deliver(&window, readPage(after), [model, search](JobSearchPage page) {
                             model->appendPage(search, std::move(page));
                         });
                     });
    Seconds wall{};
    int search = 0;
    for (auto _ : state) {
        ++search;
        QFuture<JobSearchPage> first = readPage(std::nullopt);
        while (!first.isFinished())
            QThread::msleep(1);
        model->setFirstPage(search, first.takeResult());
        settle(application, *view, *model);
        application.longest = {};
        const auto start = Clock::now();
        while (!model->complete()) {
            view->scrollToBottom();
            application.processEvents();
        }
        settle(application, *view, *model);
        wall += Clock::now() - start;
        state.SetIterationTime(application.longest.count());
    }
    state.counters["rows"] = static_cast<double>(model->rowCount());
    state.counters["scroll_s"] = wall.count() / static_cast<double>(state.iterations());
    state.SetLabel(application.longestEvent.toStdString());
}

using LoadedReport = std::shared_ptr<const AccountingReportSnapshot>;

// The business's report; with copies above 1, its job rows repeated that
// many times, for a list ten times the business without a database that big
// (the view's cost does not depend on what the rows say).
LoadedReport loadReport(BenchmarkSession& session, int copies) {
    AccountingReportSnapshot report = session.repository->loadAccountingReport(session.clock.now());
    const std::vector<JobAccountingReportRow> jobs = report.jobs;
    for (int copy = 1; copy < copies; ++copy)
        report.jobs.insert(report.jobs.end(), jobs.begin(), jobs.end());
    return std::make_shared<const AccountingReportSnapshot>(std::move(report));
}

void putReportIntoTheList(benchmark::State& state, BenchmarkSession& session, int copies) {
    auto& application = *static_cast<EventTimingApplication*>(QCoreApplication::instance());
    QWidget window;
    auto* model = new JobBalanceRowModel(&window);
    QListView* view = makeAmountListView(model, QStringLiteral("jobBalanceList"), &window);
    (new QVBoxLayout(&window))->addWidget(view);
    window.resize(1280, 800);
    window.show();
    PaintWatch watch;
    view->viewport()->installEventFilter(&watch);
    const LoadedReport report = loadReport(session, copies);
    Seconds firstPaint{};
    Seconds layout{};
    for (auto _ : state) {
        model->setReport(nullptr);
        settle(application, *view, *model);
        // In the program the report was read on the executor: it is ready.
        QFuture<LoadedReport> finished = QtFuture::makeReadyFuture(report);
        watch.painted.reset();
        application.longest = {};

        const auto start = Clock::now();
        deliver(&window, std::move(finished),
                [model](LoadedReport loaded) { model->setReport(std::move(loaded)); });
        while (!watch.painted)
            application.processEvents();
        firstPaint += *watch.painted - start;
        settle(application, *view, *model);
        layout += Clock::now() - start;
        state.SetIterationTime(application.longest.count());
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["rows"] = static_cast<double>(report->jobs.size());
    state.counters["first_paint_ms"] = firstPaint.count() * 1000.0 / iterations;
    state.counters["layout_ms"] = layout.count() * 1000.0 / iterations;
}

} // namespace

int main(int argc, char** argv) {
    EventTimingApplication application(argc, argv);
    applyApplicationTheme(application);
    return runComparisons(argc, argv, [](BenchmarkSession& session) {
        // The reported time is a few milliseconds, but each round also runs two
        // whole searches (seconds at 100,000 jobs): a fixed number of rounds.
        constexpr int searchRounds = 5;
        registerComparison("jobList/first_result", session, [](auto& state, auto& s) {
            putResultIntoTheList(state, s, false);
        })->Iterations(searchRounds);
        registerComparison("jobList/replacing_a_result", session, [](auto& state, auto& s) {
            putResultIntoTheList(state, s, true);
        })->Iterations(searchRounds);
        registerComparison("jobList/first_page_painted", session,
                           [](auto& state, auto& s) { firstPageIntoTheList(state, s, false); });
        registerComparison("jobList/first_page_painted/cold", session,
                           [](auto& state, auto& s) { firstPageIntoTheList(state, s, true); });
        registerComparison("jobList/scroll_to_the_end", session, scrollToTheEnd)->Iterations(1);
        registerComparison("reportJobs/loaded_report", session,
                           [](auto& state, auto& s) { putReportIntoTheList(state, s, 1); });
        registerComparison("reportJobs/loaded_report_rows_x10", session,
                           [](auto& state, auto& s) { putReportIntoTheList(state, s, 10); });
    });
}
