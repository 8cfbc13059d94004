/*
 * Drives the job list screen through its own widgets and checks both what it lists and which
 * searches reached the stored jobs. Building the harness starts an opening search with an empty
 * query, so jobs, saved changes and a closed connection have to be in place before it. Results
 * arrive later through the event loop, which is why most outcomes are awaited with the QTRY
 * macros. Tests that depend on timing use two gates: ExecutorHold keeps queued work from starting,
 * while holdSearches stops a search that has already been recorded until permitSearch lets it
 * finish.
 */
#include "gui/jobs/job_edit_screen.h"
#include "gui/jobs/job_entry_screen.h"
#include "gui/jobs/job_list_model.h"
#include "gui/jobs/job_list_screen.h"
#include "gui/jobs/job_screen_texts.h"
#include "gui/widgets/list_row_delegate.h"
#include "gui/widgets/outlined_drop_down.h"
#include "job_screens_support.h"
#include "support/test_registry.h"

#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

namespace {

// The list shows the newest job first, so these two dates put Grace's February job in row 0 and
// Ada's January job in row 1. Tests that pick a row by index depend on that order.
const Instant createdInJanuary = parseInstant(u"2025-01-10T09:00:00Z"_s);
const Instant february = parseInstant(u"2025-02-10T09:00:00Z"_s);

// The job list in its section, as the workspace shows it.
struct JobListHarness : SectionWithPages {
    // The stack belongs to the base, so it already exists when the screen is built with it. The
    // paging tests pass a page size of 1 to make two jobs span two pages.
    explicit JobListHarness(GuiFixture& fixture, std::size_t pageSize = jobSearchPageSize)
        : screen(new JobListScreen(fixture.services(), stack, pageSize)) {
        place(screen);
    }

    QListView* list() const { return screen->findChild<QListView*>(u"jobList"_s); }
    QStackedWidget* results() const { return screen->findChild<QStackedWidget*>(u"resultsArea"_s); }
    // This tells which page of the results area is on top, not whether the list is empty: the rows
    // of the previous search stay in the model while a new one runs.
    bool loading() const { return results()->currentIndex() == 0; }
    // The centred text, or nothing while the list or the progress shows.
    QString message() const {
        // The label is itself a page of the results area, so a text left in it from an earlier
        // search is not reported once another page is on top.
        auto* label = screen->findChild<QLabel*>(u"resultsMessageLabel"_s);
        return results()->currentWidget() == label ? label->text() : QString();
    }
    // Empty while loading, even if the model still holds older rows. Waiting for a row count
    // therefore waits for the newest search to be shown, and the rows can be read straight after.
    // A test that wants the older rows calls rowTexts on the list itself.
    QStringList rows() const { return loading() ? QStringList() : rowTexts(list()); }
    OutlinedDropDown* status() const {
        return screen->findChild<OutlinedDropDown*>(u"statusDropDown"_s);
    }
    QRadioButton* radio(const QString& name) const {
        return screen->findChild<QRadioButton*>(name);
    }

    JobListScreen* screen;
};

// Ada's job at 12 Elm St (January), billed to her PO box; Grace's at 7 Oak Ave
// (February), billed there too.
struct TwoJobs {
    // Addresses are stored first because the customers refer to them by id. The two jobs share no
    // street, city or surname, so a single word can pick out one of them.
    explicit TwoJobs(GuiFixture& fixture) {
        const Address elm = storedAddress(fixture, u"a-elm"_s, u"12 Elm St"_s, u"Springfield"_s,
                                          u"IL"_s, u"62701"_s);
        const Address box = storedAddress(fixture, u"a-box"_s, u"PO Box 9"_s, u"Shelbyville"_s,
                                          u"IL"_s, u"62565"_s);
        const Address oak = storedAddress(fixture, u"a-oak"_s, u"7 Oak Ave"_s, u"Capital City"_s,
                                          u"IL"_s, u"62702"_s);
        const Customer ada =
            storedCustomer(fixture, u"c-ada"_s, u"Ada"_s, u"Lovelace"_s, u"a-box"_s);
        const Customer grace =
            storedCustomer(fixture, u"c-grace"_s, u"Grace"_s, u"Hopper"_s, u"a-oak"_s);
        // The last argument gives this job a billing copy that differs from its service copy. That
        // lets the scope tests tell which of the two was searched and shown.
        adaJob = storedJob(fixture, ada, u"1000017"_s, elm, createdInJanuary, box);
        graceJob = storedJob(fixture, grace, u"1000025"_s, oak, february);
    }

    // Copies of the jobs as first stored, for tests that alter one and save it again or compare
    // its id.
    Job adaJob;
    Job graceJob;
};

// The subtitle of Ada's row when the job has neither appliance nor problem. rowTexts puts it after
// the title, separated by " | ".
const QString adaService = u"Deferred • Service: 12 Elm St, Springfield, IL 62701"_s;
const QString adaBilling = u"Deferred • Billing: PO Box 9, Shelbyville, IL 62565"_s;

} // namespace

// Every test builds its own GuiFixture, so nothing carries over from one to the next. The fixture
// is declared before the harness and so outlives the screen that uses its services. Qt Test runs a
// slot that has a _data partner once for each row of that partner.
class JobListScreenTest : public QObject {
    Q_OBJECT

private slots:
    // No job is stored, so all searches here come back empty and only the filters can change the
    // wording.
    void emptyTextsFollowTheFiltersAsTyped() {
        GuiFixture fixture;
        JobListHarness harness(fixture);
        // Checked before the event loop gets a turn: the screen must show progress from the start,
        // not an empty list.
        QVERIFY(harness.loading());
        QTRY_COMPARE(harness.message(), u"No jobs have been created yet."_s);

        // Typing alone, before any search, already changes the wording.
        typeInto(harness.screen, u"filterField"_s, u"washer"_s);
        // Compared without waiting, because the wording has to change with the typing itself and
        // not with the outcome of a search.
        QCOMPARE(harness.message(), u"No jobs match these filters."_s);
        // Text made only of spaces counts as no filter.
        typeInto(harness.screen, u"filterField"_s, u"   "_s);
        QCOMPARE(harness.message(), u"No jobs have been created yet."_s);

        choose(harness.status(), u"Completed"_s);
        QTRY_COMPARE(harness.message(), u"No jobs match these filters."_s);
        // The address scope plays no part in the wording.
        choose(harness.status(), u"All statuses"_s);
        QTest::mouseClick(harness.radio(u"billingScopeRadio"_s), Qt::LeftButton);
        QTRY_COMPARE(harness.message(), u"No jobs have been created yet."_s);
    }

    void statusListOffersEveryStatusAfterAll() {
        GuiFixture fixture;
        JobListHarness harness(fixture);
        // The comparison covers the order as well, with the choice that filters nothing in first
        // place.
        QCOMPARE(itemTexts(harness.status()),
                 (QStringList{u"All statuses"_s, u"Deferred"_s, u"Scheduled"_s, u"In process"_s,
                              u"Completed"_s, u"Canceled"_s}));
    }

    // The first subtitle line holds the status and the address of the chosen scope, then come the
    // appliance and the problem. An empty part leaves no blank line: with all three texts empty
    // there is one line, with a problem alone there are two.
    void rowsShowTheJobAndTheAddressOfTheScope_data() {
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<bool>("billingCopy");
        QTest::addColumn<bool>("billingScope");
        QTest::addColumn<QStringList>("subtitle");
        const QString service = u"Deferred • Service: 12 Elm St, Springfield, IL 62701"_s;
        QTest::newRow("no appliance, no problem")
            << QString() << QString() << QString() << true << false << QStringList{service};
        QTest::newRow("brand alone") << u"Maytag"_s << QString() << QString() << true << false
                                     << QStringList{service, u"Maytag"_s};
        QTest::newRow("type and problem") << QString() << u"Washer"_s << u"Leaks"_s << true << false
                                          << QStringList{service, u"Washer"_s, u"Leaks"_s};
        // Brand and type share one line, so brand, type and problem together give three lines and
        // not four.
        QTest::newRow("brand before type")
            << u"Maytag"_s << u"Washer"_s << u"Leaks"_s << true << false
            << QStringList{service, u"Maytag Washer"_s, u"Leaks"_s};
        QTest::newRow("billing copy under billing scope")
            << QString() << QString() << u"Leaks"_s << true << true
            << QStringList{u"Deferred • Billing: PO Box 9, Shelbyville, IL 62565"_s, u"Leaks"_s};
        // Clearing just the first line and the city of the billing copy is enough for the address
        // to count as unavailable.
        QTest::newRow("empty billing copy")
            << QString() << QString() << QString() << false << true
            << QStringList{u"Deferred • Billing: address unavailable"_s};
    }

    void rowsShowTheJobAndTheAddressOfTheScope() {
        QFETCH(QString, brand);
        QFETCH(QString, type);
        QFETCH(QString, problem);
        QFETCH(bool, billingCopy);
        QFETCH(bool, billingScope);
        QFETCH(QStringList, subtitle);
        GuiFixture fixture;
        TwoJobs jobs(fixture);
        // The copy keeps its job id, so saving it replaces Ada's stored job. The list must still
        // have two rows, not three.
        Job job = jobs.adaJob;
        job.appliance_brand = brand;
        job.appliance_type = type;
        job.reported_problem = problem;
        if (!billingCopy) {
            job.billing_address_1.clear();
            job.billing_city.clear();
        }
        fixture.jobs.saveJob(job);

        JobListHarness harness(fixture);
        if (billingScope)
            QTest::mouseClick(harness.radio(u"billingScopeRadio"_s), Qt::LeftButton);
        // Under billing scope a second search has been started by now. Since rows() is empty until
        // the newest outcome is shown, the row read next belongs to the right scope.
        QTRY_COMPARE(harness.rows().size(), 2);
        const QModelIndex adaRow = harness.list()->model()->index(1, 0);
        QCOMPARE(adaRow.data().toString(), u"1000017 — Ada Lovelace"_s);
        QCOMPARE(adaRow.data(list_row::subtitleLines).toStringList(), subtitle);
        // The line count is a separate role from the lines, so the two could drift apart. For
        // "brand before type" both must come to 3.
        QCOMPARE(adaRow.data(list_row::subtitleLineCount).toInt(), subtitle.size());
    }

    // Changing the scope searches at once with the text in the field, without Apply. That is why
    // "springfield" is expected twice in the recorded queries.
    void changingTheScopeSearchesTheOtherAddressCopy() {
        GuiFixture fixture;
        TwoJobs jobs(fixture);
        JobListHarness harness(fixture);
        typeInto(harness.screen, u"filterField"_s, u"springfield"_s);
        click(harness.screen, u"applyButton"_s);
        QTRY_COMPARE(harness.rows(), QStringList{u"1000017 — Ada Lovelace | "_s + adaService});

        // Springfield is only in the service copy.
        QTest::mouseClick(harness.radio(u"billingScopeRadio"_s), Qt::LeftButton);
        QTRY_COMPARE(harness.message(), u"No jobs match these filters."_s);
        typeInto(harness.screen, u"filterField"_s, u"shelbyville"_s);
        // Return in the filter field must search just as the Apply button does.
        QTest::keyClick(input(harness.screen, u"filterField"_s), Qt::Key_Return);
        QTRY_COMPARE(harness.rows(), QStringList{u"1000017 — Ada Lovelace | "_s + adaBilling});
        // The opening search may have been overtaken before it ran.
        std::vector<QString> queries = fixture.customerJobs.searchedQueries();
        // Dropping the empty query makes the check independent of timing: with or without the
        // opening search, the same three queries remain.
        queries.erase(std::remove(queries.begin(), queries.end(), QString()), queries.end());
        QCOMPARE(queries,
                 (std::vector<QString>{u"springfield"_s, u"springfield"_s, u"shelbyville"_s}));
    }

    // Searches run one after another: one that a newer search overtook while
    // it waited never runs, and the outcome of one that was already running
    // when a newer one started is never shown.
    void onlyTheNewestSearchReachesTheDatabaseAndTheList() {
        GuiFixture fixture;
        TwoJobs jobs(fixture);
        JobListHarness harness(fixture);
        // Waiting for the opening search ensures that its empty query is recorded, so the counts
        // and lists of queries below are exact.
        QTRY_COMPARE(harness.rows().size(), 2);

        fixture.customerJobs.holdSearches();
        typeInto(harness.screen, u"filterField"_s, u"lovelace"_s);
        click(harness.screen, u"applyButton"_s);
        // Two queries are the opening one and "lovelace". A query is recorded before it is held,
        // so "lovelace" is now known to be running and not merely queued when the next two are
        // typed.
        QTRY_COMPARE(fixture.customerJobs.searchedQueries().size(), std::size_t(2));
        typeInto(harness.screen, u"filterField"_s, u"ada"_s);
        click(harness.screen, u"applyButton"_s);
        typeInto(harness.screen, u"filterField"_s, u"hopper"_s);
        click(harness.screen, u"applyButton"_s);

        // "lovelace" finishes; "ada" is skipped; "hopper" starts and waits.
        fixture.customerJobs.permitSearch();
        QTRY_COMPARE(fixture.customerJobs.searchedQueries(),
                     (std::vector<QString>{QString(), u"lovelace"_s, u"hopper"_s}));
        // "hopper" has started, so "lovelace" is finished, but its outcome may still be waiting
        // for the event loop. Delivering it now gives it the chance to be shown wrongly before the
        // checks.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // Lovelace's one job never replaced the two listed before.
        QVERIFY(harness.loading());
        // Read from the list directly, since rows() is empty while loading.
        QCOMPARE(rowTexts(harness.list()).size(), 2);

        fixture.customerJobs.permitSearch();
        QTRY_COMPARE(harness.rows(), QStringList{u"1000025 — Grace Hopper | Deferred • Service: "
                                                 u"7 Oak Ave, Capital City, IL 62702"_s});
    }

    // Read a job at a time, the list reads the next as the view reaches its
    // end, after the last job listed, with the words of the search shown.
    void theListReadsPageAfterPageToItsEnd() {
        // Byron's job has the highest number but the earliest date, 1 January. Finding it after
        // Ada's shows that pages follow the creation date and not the job number.
        GuiFixture fixture;
        TwoJobs jobs(fixture);
        const Address elm = storedAddress(fixture, u"a-elm"_s, u"12 Elm St"_s, u"Springfield"_s,
                                          u"IL"_s, u"62701"_s);
        const Customer byron =
            storedCustomer(fixture, u"c-byron"_s, u"Ada"_s, u"Byron"_s, u"a-elm"_s);
        storedJob(fixture, byron, u"1000033"_s, elm, parseInstant(u"2025-01-01T09:00:00Z"_s));
        JobListHarness harness(fixture, 1);
        // The stack is shown so that the view lays out its rows and asks for further pages as it
        // does in use.
        harness.stack.show();
        // "elm st" matches Ada's and Byron's jobs and leaves out Grace's on Oak Ave, so at one job
        // a page there are exactly two pages.
        typeInto(harness.screen, u"filterField"_s, u"elm st"_s);
        click(harness.screen, u"applyButton"_s);
        // Typed but not applied: the next pages still read the search shown.
        typeInto(harness.screen, u"filterField"_s, u"hopper"_s);
        QTRY_COMPARE(harness.rows().size(), 2);
        QCOMPARE(harness.rows().at(0).left(7), u"1000017"_s);
        QCOMPARE(harness.rows().at(1).left(7), u"1000033"_s);
        // Let any further page request finish, so that a third row or a repeated one would show up
        // in the count.
        fixture.executor.waitForIdle();
        QCoreApplication::processEvents();
        QCOMPARE(harness.rows().size(), 2);
        // The last page read started after Ada's job. Byron's page reported nothing more to come,
        // so no read may start after his.
        QCOMPARE(fixture.customerJobs.pagesRead().back().job_id, jobs.adaJob.job_id);
    }

    // A page asked for while the executor is busy never reaches the database
    // when a newer search starts before it; otherwise it is appended.
    void aPageOvertakenByANewerSearchIsNotRead_data() {
        QTest::addColumn<bool>("overtaken");
        QTest::newRow("not overtaken") << false;
        QTest::newRow("overtaken") << true;
    }
    void aPageOvertakenByANewerSearchIsNotRead() {
        QFETCH(bool, overtaken);
        GuiFixture fixture;
        TwoJobs jobs(fixture);
        // Held before the screen exists, so that even the opening search stops and the executor
        // can be held behind it.
        fixture.customerJobs.holdSearches();
        JobListHarness harness(fixture, 1);
        harness.stack.show();
        auto* model = harness.screen->findChild<JobListModel*>();
        QSignalSpy wanted(model, &JobListModel::pageWanted);
        // The first page is read; the executor is then held, so the next
        // page the list asks for waits there.
        QTRY_COMPARE(fixture.customerJobs.searchedQueries().size(), std::size_t(1));
        ExecutorHold hold(fixture.executor);
        fixture.customerJobs.permitSearch();
        // The first page has been listed and the view has asked for the second, which now waits in
        // the held executor. Only from this point can a newer search overtake a page.
        QTRY_COMPARE(wanted.count(), 1);
        QCOMPARE(harness.rows().size(), 1);
        if (overtaken) {
            typeInto(harness.screen, u"filterField"_s, u"lovelace"_s);
            click(harness.screen, u"applyButton"_s);
        }
        hold.release();
        // Three permits are more than either case still needs, which is the "lovelace" search or
        // one further page.
        for (int permit = 0; permit < 3; ++permit)
            fixture.customerJobs.permitSearch();
        const QStringList expected =
            overtaken ? QStringList{u"1000017 — Ada Lovelace | "_s + adaService}
                      : QStringList{u"1000025 — Grace Hopper | Deferred • Service: 7 Oak Ave, "
                                    u"Capital City, IL 62702"_s,
                                    u"1000017 — Ada Lovelace | "_s + adaService};
        QTRY_COMPARE(harness.rows(), expected);
        fixture.executor.waitForIdle();
        // "lovelace" matches a single job, so its search has no next page either. Any page read in
        // the overtaken case would have to be the stale one.
        QCOMPARE(fixture.customerJobs.pagesRead().size(), std::size_t(overtaken ? 0 : 1));
    }

    void aFailedSearchSaysSo() {
        GuiFixture fixture;
        TwoJobs jobs(fixture);
        // Closed only after the jobs are stored, because storing them needs the connection. As
        // jobs do exist, the failure must not be worded as an empty list.
        fixture.connection.setOpen(false);
        JobListHarness harness(fixture);
        QTRY_COMPARE(harness.message(), u"Jobs could not be loaded."_s);
    }

    void aClickOrEnterOpensTheJobsEditPage() {
        GuiFixture fixture;
        TwoJobs jobs(fixture);
        JobListHarness harness(fixture);
        // The click below needs real row positions, which the list has only once it is laid out.
        harness.stack.show();
        QTRY_COMPARE(harness.rows().size(), 2);
        QListView* list = harness.list();
        const QModelIndex second = list->model()->index(1, 0);
        // visualRect is in viewport coordinates, so the click goes to the viewport and not to the
        // list widget.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(second).center());
        QTRY_VERIFY(qobject_cast<JobEditScreen*>(harness.stack.topPage()));
        QCOMPARE(harness.stack.topPage()->title(), u"Edit job 1000017"_s);
        click(harness.stack.topPage(), u"backButton"_s);
        QVERIFY(!harness.stack.hasPages());

        // Closing job edit makes the list search again, but the previous rows stay in the model
        // meanwhile, so row 0 is still Grace's job.
        list->setCurrentIndex(list->model()->index(0, 0));
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(qobject_cast<JobEditScreen*>(harness.stack.topPage()));
        QCOMPARE(harness.stack.topPage()->title(), u"Edit job 1000025"_s);
    }

    void aCreatedJobClearsTheFiltersAndListsFirst() {
        GuiFixture fixture;
        TwoJobs jobs(fixture);
        JobListHarness harness(fixture);
        // Text, status and scope are all moved off their defaults, so the checks at the end show
        // that each one is reset. Any filter left at "zzz" or "Completed" would also hide the new,
        // deferred job.
        typeInto(harness.screen, u"filterField"_s, u"zzz"_s);
        choose(harness.status(), u"Completed"_s);
        QTest::mouseClick(harness.radio(u"billingScopeRadio"_s), Qt::LeftButton);
        QTRY_COMPARE(harness.message(), u"No jobs match these filters."_s);

        click(harness.screen, u"newJobButton"_s);
        auto* entry = qobject_cast<JobEntryScreen*>(harness.stack.topPage());
        QVERIFY(entry);
        click(entry, u"newCustomerButton"_s);
        typeInto(entry, u"firstNameField"_s, u"Alan"_s);
        typeInto(entry, u"lastNameField"_s, u"Turing"_s);
        typeInto(entry, u"serviceLine1Field"_s, u"3 Park Rd"_s);
        typeInto(entry, u"serviceCityField"_s, u"Decatur"_s);
        typeInto(entry, u"serviceStateField"_s, u"IL"_s);
        typeInto(entry, u"serviceZipField"_s, u"62521"_s);
        click(entry, u"saveButton"_s);

        // The entry page closes itself once the job is saved, and only then is the list expected
        // to search again.
        QTRY_VERIFY(!harness.stack.hasPages());
        QTRY_COMPARE(harness.rows().size(), 3);
        // Row 0 goes to the latest creation time, and the new job was created after both stored
        // ones. The job number is given on saving, not typed.
        QCOMPARE(harness.rows().first(),
                 u"1000033 — Alan Turing | Deferred • Service: 3 Park Rd, Decatur, IL 62521"_s);
        QCOMPARE(input(harness.screen, u"filterField"_s)->text(), QString());
        QCOMPARE(harness.status()->comboBox()->currentText(), u"All statuses"_s);
        QVERIFY(harness.radio(u"serviceScopeRadio"_s)->isChecked());
    }

    void goingBackFromJobEntryKeepsTheFiltersAndTheList() {
        GuiFixture fixture;
        TwoJobs jobs(fixture);
        JobListHarness harness(fixture);
        typeInto(harness.screen, u"filterField"_s, u"lovelace"_s);
        click(harness.screen, u"applyButton"_s);
        QTRY_COMPARE(harness.rows().size(), 1);
        // Taken after the filtered row is listed, so the searches made so far are already counted.
        const std::size_t searches = fixture.customerJobs.searchedQueries().size();

        click(harness.screen, u"newJobButton"_s);
        QVERIFY(harness.stack.hasPages());
        click(harness.stack.topPage(), u"backButton"_s);
        QVERIFY(!harness.stack.hasPages());
        QCOMPARE(input(harness.screen, u"filterField"_s)->text(), u"lovelace"_s);
        QCOMPARE(harness.rows().size(), 1);
        // A search started by going back might still be queued. Without this wait the count could
        // match before that search is recorded.
        fixture.executor.waitForIdle();
        QCOMPARE(fixture.customerJobs.searchedQueries().size(), searches);
    }

    // Job edit may have changed the job even when it reports nothing saved
    // (its history screen changes the status): the list searches again under
    // the same filters either way.
    void closingJobEditSearchesAgainKeepingTheFilters_data() {
        QTest::addColumn<bool>("save");
        QTest::newRow("gone back") << false;
    }

    void closingJobEditSearchesAgainKeepingTheFilters() {
        QFETCH(bool, save);
        GuiFixture fixture;
        TwoJobs jobs(fixture);
        JobListHarness harness(fixture);
        harness.stack.show();
        typeInto(harness.screen, u"filterField"_s, u"lovelace"_s);
        // Choosing a status searches by itself and takes the typed text along, so Apply is not
        // needed here.
        choose(harness.status(), u"Deferred"_s);
        QTRY_COMPARE(harness.rows().size(), 1);
        const std::size_t searches = fixture.customerJobs.searchedQueries().size();

        harness.list()->setCurrentIndex(harness.list()->model()->index(0, 0));
        QTest::keyClick(harness.list(), Qt::Key_Return);
        auto* edit = qobject_cast<JobEditScreen*>(harness.stack.topPage());
        QVERIFY(edit);
        // Typing has to wait until the body shows its page 1, the one with the form fields.
        QTRY_VERIFY(edit->findChild<QStackedWidget*>(u"jobEditBody"_s)->currentIndex() == 1);
        typeInto(edit, u"applianceBrandField"_s, u"Maytag"_s);
        click(edit, save ? u"saveButton"_s : u"backButton"_s);
        QTRY_VERIFY(!harness.stack.hasPages());
        // One more search than before must be recorded, although going back saves nothing.
        QTRY_COMPARE(fixture.customerJobs.searchedQueries().size(), searches + 1);
        QCOMPARE(fixture.customerJobs.searchedQueries().back(), u"lovelace"_s);
        QCOMPARE(harness.status()->comboBox()->currentText(), u"Deferred"_s);
        QTRY_COMPARE(harness.rows().size(), 1);
        // rows() stayed empty until the repeated search was shown, so this reads the fresh row.
        // After going back, the brand typed but not saved must not appear in it.
        QCOMPARE(harness.rows().first().contains(u"Maytag"_s), save);
    }

    void closingWhileTheSearchIsHeldIsHarmless() {
        GuiFixture fixture;
        TwoJobs jobs(fixture);
        // Held before the screen is built, so its opening search is still queued when the screen
        // is destroyed.
        ExecutorHold hold(fixture.executor);
        // Kept on the heap so that the screen can be destroyed halfway through the test.
        auto harness = std::make_unique<JobListHarness>(fixture);
        QVERIFY(harness->loading());
        harness.reset();
        hold.release();
        fixture.executor.waitForIdle();
        // Gives an outcome posted for the destroyed screen its chance to be delivered.
        QCoreApplication::processEvents();
        // Destroying the screen does not cancel its search. The count of 1 shows that the search
        // did run with no screen left to receive its outcome, which is the case under test.
        QCOMPARE(fixture.customerJobs.searchedQueries().size(), std::size_t(1));
    }
};

TOLVANE_TEST_CLASS(JobListScreenTest)
#include "job_list_screen_test.moc"
