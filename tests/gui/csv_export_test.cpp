/*
 * Drives the Export CSV button of the job list and of the accounting report with mouse clicks and
 * compares the parsed file with records worked out apart from the screens. A test stores its data
 * in a GuiFixture, then builds an ExportHarness, which makes the screen, shows it and tells the
 * fake file chooser which path to answer. exportNow clicks once the button is enabled, and the
 * notice then tells how the export ended. Tests that interrupt an export take an ExecutorHold
 * first, so that the writing stands still at a known point. What is left in the harness's
 * temporary folder shows whether a stopped or failed export cleaned up.
 */
#include "gui/jobs/job_list_screen.h"
#include "gui/reports/accounting_reports_screen.h"
#include "job_screens_support.h"
#include "small_business.h"
#include "storage/calendar_date.h"
#include "support/csv_reader.h"
#include "support/file_bytes.h"
#include "support/test_registry.h"

#include <QDir>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <map>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

namespace {

using Records = std::vector<QStringList>;

// Jobs whose texts a careless writer breaks: quotes, commas, line breaks,
// letters outside ASCII and a name that looks like a formula; one of them
// created late in a local evening, so a UTC date would be the next day's.
struct TrickyJobs {
    // Addresses are stored before the customers and jobs that refer to them.
    explicit TrickyJobs(GuiFixture& fixture) {
        const Address elm = storedAddress(fixture, u"a-elm"_s, u"12 Elm St, Apt \"B\""_s,
                                          u"Springfield"_s, u"IL"_s, u"62701"_s);
        const Address box =
            storedAddress(fixture, u"a-box"_s, u"PO Box 9"_s, u"Zürich"_s, u"ZH"_s, u"8001"_s);
        const Customer ada =
            storedCustomer(fixture, u"c-ada"_s, u"Ada"_s, u"Lovelace"_s, box.address_id);
        const Customer zoe =
            storedCustomer(fixture, u"c-zoe"_s, u"Zoë"_s, u"Ørsted"_s, elm.address_id);
        // With no last name, the joined name ends in a space that storedJobRecords has to trim
        // before it can match.
        const Customer formula = storedCustomer(fixture, u"c-formula"_s, u"=HYPERLINK(\"x\")"_s,
                                                QString(), std::nullopt);
        // Service address and billing address differ here, so an export that took the wrong scope
        // would show Springfield where Zürich belongs, or the reverse.
        Job first = storedJob(fixture, ada, u"1000017"_s, elm,
                              parseInstant(u"2025-01-10T09:00:00Z"_s), box);
        // storedJob has already written the job; the fields set on the returned copy reach the
        // database with the saveJob call below.
        first.appliance_brand = u"Maytag"_s;
        first.appliance_type = u"Washer"_s;
        // Quotes, a comma and a CRLF in one field: it comes back as one field only if the writer
        // quotes it and doubles the inner quotes.
        first.reported_problem = u"Leaks, then \"bangs\"\r\nevery cycle"_s;
        first.current_status = 3;
        fixture.jobs.saveJob(first);
        // In a zone six hours behind UTC this instant is 22:30 on 10 February, so the Created
        // column must show the 10th there, not the 11th.
        Job second =
            storedJob(fixture, zoe, u"1000025"_s, box, parseInstant(u"2025-02-11T04:30:00Z"_s));
        // A bare line feed, unlike the CRLF of the first job, must come back unchanged too.
        second.reported_problem = u"Ne chauffe plus\nà 60°"_s;
        fixture.jobs.saveJob(second);
        storedJob(fixture, formula, u"1000033"_s, elm, parseInstant(u"2025-03-01T15:00:00Z"_s));
    }
};

// The expected wording is spelled out here instead of being taken from the program, so a changed
// label shows up as a failure. A status outside 1 to 5 makes at() throw.
const std::map<qint64, QString> statusLabels{{1, u"Deferred"_s},
                                             {2, u"Scheduled"_s},
                                             {3, u"In process"_s},
                                             {4, u"Completed"_s},
                                             {5, u"Canceled"_s}};

// The jobs as stored, newest first, in the export's columns; the address
// columns from the copy of the scope.
Records storedJobRecords(GuiFixture& fixture, bool billing, const QString& customerText) {
    // Picks one of the two address copies kept in the job row: with billing set, the city comes
    // from j.billing_city. The aliases in the query give both scopes the same column names, so the
    // loop below reads them alike.
    const std::string prefix = billing ? "j.billing_" : "j.service_";
    const std::string sql =
        "SELECT j.job_number, c.first_name, c.last_name, j.current_status, j.created_at, " +
        prefix + "address_1 AS line1, " + prefix + "city AS city, " + prefix + "state AS state, " +
        prefix +
        "postal_code AS zip, j.appliance_brand, j.appliance_type, j.reported_problem "
        "FROM job j JOIN customer c ON c.customer_id = j.customer_id ORDER BY j.created_at DESC";
    Records records;
    for (const auto& row : storedRows(fixture, sql)) {
        const QString brand = storedText(row, "appliance_brand");
        const QString type = storedText(row, "appliance_type");
        // The stored text is an instant; it is turned into local time before the date is cut off,
        // since the other order would give the UTC day.
        const QDate created =
            QDateTime::fromString(storedText(row, "created_at"), Qt::ISODateWithMs)
                .toLocalTime()
                .date();
        QString customer =
            (storedText(row, "first_name") + u' ' + storedText(row, "last_name")).trimmed();
        // Every name contains the empty text, so an empty filter keeps all rows. The match is on
        // the name before the apostrophe is put in front of it.
        if (!customer.contains(customerText))
            continue;
        // A spreadsheet must show the name, not run it.
        if (customer == u"=HYPERLINK(\"x\")"_s)
            customer = u"'=HYPERLINK(\"x\")"_s;
        // Brand and type are joined by a space only when both are there: "Maytag" and "Washer"
        // give "Maytag Washer", while a lone brand gets no trailing space.
        records.push_back({storedText(row, "job_number"), customer,
                           statusLabels.at(row["current_status"].get<qint64>()), dateText(created),
                           storedText(row, "line1"), storedText(row, "city"),
                           storedText(row, "state"), storedText(row, "zip"),
                           brand.isEmpty() || type.isEmpty() ? brand + type : brand + u' ' + type,
                           storedText(row, "reported_problem")});
    }
    return records;
}

// Callers check the optional before they look at the records, so an unreadable file fails the test
// there.
std::optional<Records> exported(const QString& path) {
    return readCsvFile(readFileBytes(path));
}

// Hidden entries are listed as well, so a temporary file left behind under a dotted name would be
// noticed.
QStringList folderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// A screen in its section, with the folder its exports go to.
struct ExportHarness {
    // The screen needs the section's stack, so the harness takes a function that makes the screen
    // instead of a finished one.
    ExportHarness(GuiFixture& fixture, const std::function<QWidget*(PageStack&)>& makeScreen)
        : fixture(fixture)
        , screen(makeScreen(section.stack)) {
        section.place(screen);
        // running() and the button checks use isVisible(), which is true only when the ancestors
        // are shown too.
        section.stack.show();
        // The usual answer of the save dialog; a test that needs another one sets it after
        // building the harness.
        fixture.files.setAnswer(path());
    }

    QString path() const { return folder.filePath(u"export.csv"_s); }
    QPushButton* button() const { return screen->findChild<QPushButton*>(u"exportCsvButton"_s); }
    bool running() const {
        return screen->findChild<QProgressBar*>(u"exportProgress"_s)->isVisible();
    }
    // The label is looked up in the stack, not in the screen. No label reads as an empty text, so
    // tests can compare with QString() for "no notice".
    QString notice() const {
        auto* notice = section.stack.findChild<QLabel*>(u"briefNotice"_s);
        return notice ? notice->text() : QString();
    }
    // The button stays disabled until the screen has loaded, hence the wait. The function returns
    // void because QTRY_VERIFY leaves it with a plain return.
    void exportNow() const {
        QTRY_VERIFY(button()->isEnabled());
        QTest::mouseClick(button(), Qt::LeftButton);
    }

    GuiFixture& fixture;
    // Declared before the section, so it is destroyed after it: the folder is still there while
    // the screen goes away.
    QTemporaryDir folder;
    SectionWithPages section;
    // Initialized from section.stack, so it has to stay declared after section. Once a test
    // deletes the screen, button() and running() must not be called.
    QWidget* screen;
};

// The fixture is captured by reference and has to outlive the returned function and the screen it
// makes.
std::function<QWidget*(PageStack&)> jobList(GuiFixture& fixture) {
    return [&fixture](PageStack& pages) { return new JobListScreen(fixture.services(), pages); };
}

std::function<QWidget*(PageStack&)> reports(GuiFixture& fixture) {
    return [&fixture](PageStack& pages) {
        return new AccountingReportsScreen(fixture.services(), pages);
    };
}

} // namespace

class CsvExportTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test function and data row. Objects given to deleteLater would otherwise
    // wait for an event loop and could live on into the next test.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void theJobListExportsTheShownJobsInOrder_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("billing");
        QTest::newRow("all jobs, service addresses") << QString() << false;
        QTest::newRow("all jobs, billing addresses") << QString() << true;
        QTest::newRow("one customer's jobs") << u"Lovelace"_s << false;
    }

    void theJobListExportsTheShownJobsInOrder() {
        QFETCH(QString, filter);
        QFETCH(bool, billing);
        GuiFixture fixture;
        const TrickyJobs jobs(fixture);
        // The suggested file name carries the day of this clock, which is why 2025-03-05 is
        // expected further down.
        fixture.clock.set(localNoon(reportDay));
        ExportHarness harness(fixture, jobList(fixture));
        // The service scope is the one the screen starts with, so only the billing row has to
        // click.
        if (billing)
            QTest::mouseClick(harness.screen->findChild<QWidget*>(u"billingScopeRadio"_s),
                              Qt::LeftButton);
        typeInto(harness.screen, u"filterField"_s, filter);
        click(harness.screen, u"applyButton"_s);
        QCOMPARE(harness.button()->text(), u"Export CSV…"_s);
        harness.exportNow();
        // The file is written on the executor; the notice is the sign that it is complete and may
        // be read.
        QTRY_COMPARE(harness.notice(), u"The CSV file was saved."_s);

        const std::optional<Records> records = exported(harness.path());
        QVERIFY(records);
        QCOMPARE(
            records->front(),
            (QStringList{u"Job number"_s, u"Customer"_s, u"Status"_s, u"Created"_s,
                         billing ? u"Billing address"_s : u"Service address"_s, u"City"_s,
                         u"State"_s, u"Postal code"_s, u"Appliance"_s, u"Reported problem"_s}));
        // The header was compared above; what remains must match the stored jobs in number and in
        // order, newest first.
        const Records rows(records->begin() + 1, records->end());
        QCOMPARE(rows, storedJobRecords(fixture, billing, filter));
        // Two empty lists would also compare equal, so this makes sure that the filter matched
        // something.
        QVERIFY(!rows.empty());
        // The finished file is the folder's sole entry: no temporary file stays beside it.
        QCOMPARE(folderEntries(harness.folder.path()), QStringList{u"export.csv"_s});

        QCOMPARE(fixture.files.asked().back().kind, FakeFileChooser::Kind::save);
        const FileRequest& asked = fixture.files.asked().back().request;
        QCOMPARE(asked.title, u"Export CSV"_s);
        QCOMPARE(asked.suggestedName, u"Jobs-2025-03-05.csv"_s);
        QCOMPARE(asked.nameFilter, u"CSV files (*.csv)"_s);
        // The button is hidden while an export runs and has to be back afterwards.
        QVERIFY(harness.button()->isVisible());
    }

    // A list that has read only its first jobs exports every job of its
    // search, read whole when the file is written.
    void aListNotReadToItsEndExportsItsWholeSearch() {
        GuiFixture fixture;
        const TrickyJobs jobs(fixture);
        // Set before the screen exists, so that its very first search already waits for a permit.
        fixture.customerJobs.holdSearches();
        // The last argument makes the list read one job at a time, so with three stored jobs it is
        // far from its end when the export starts.
        ExportHarness harness(fixture, [&fixture](PageStack& pages) {
            return new JobListScreen(fixture.services(), pages, 1);
        });
        fixture.customerJobs.permitSearch();
        // One job listed; the read of the next page waits.
        QTRY_COMPARE(fixture.customerJobs.pagesRead().size(), std::size_t(1));
        QCOMPARE(harness.screen->findChild<QListView*>(u"jobList"_s)->model()->rowCount(), 1);
        harness.exportNow();
        // Gives more permits than the remaining reads of three jobs need, so that the export is
        // not left waiting for one.
        for (int permit = 0; permit < 8; ++permit)
            fixture.customerJobs.permitSearch();
        QTRY_COMPARE(harness.notice(), u"The CSV file was saved."_s);

        const std::optional<Records> records = exported(harness.path());
        QVERIFY(records);
        const Records rows(records->begin() + 1, records->end());
        QCOMPARE(rows, storedJobRecords(fixture, false, QString()));
        QCOMPARE(rows.size(), std::size_t(3));
        // The first page's search, then the export's whole read.
        QCOMPARE(fixture.customerJobs.searchedQueries().size(), std::size_t(2));
    }

    void aFileThatCannotBeSavedShowsWhyAndLeavesNothing() {
        GuiFixture fixture;
        const TrickyJobs jobs(fixture);
        ExportHarness harness(fixture, jobList(fixture));
        // The folder "missing" does not exist, so the file cannot be created in it.
        const QString target = harness.folder.filePath(u"missing/export.csv"_s);
        fixture.files.setAnswer(target);
        harness.exportNow();
        QTRY_VERIFY(harness.notice().startsWith(u"The CSV file could not be saved: "_s));
        // Longer than the fixed sentence, so a reason follows the colon; its wording is left open.
        QVERIFY(harness.notice().size() > u"The CSV file could not be saved: "_s.size());
        // The export did not create the missing folder either.
        QCOMPARE(folderEntries(harness.folder.path()), QStringList());
        QVERIFY(harness.button()->isEnabled());
    }

    void aCanceledDialogWritesNothing() {
        GuiFixture fixture;
        ExportHarness harness(fixture, jobList(fixture));
        // No path stands for a dialog that the user canceled.
        fixture.files.setAnswer(std::nullopt);
        harness.exportNow();
        QTRY_VERIFY(harness.button()->isEnabled());
        // Lets work that might have been started run to its end before the folder is looked at.
        finishPendingWork(fixture.executor);
        QCOMPARE(harness.notice(), QString());
        QCOMPARE(folderEntries(harness.folder.path()), QStringList());
    }

    void cancelStopsTheExportAndLeavesTheEarlierFile() {
        GuiFixture fixture;
        const TrickyJobs jobs(fixture);
        ExportHarness harness(fixture, jobList(fixture));
        // Same path as the chooser's answer, so a completed export would replace these bytes.
        QVERIFY(writeFileBytes(harness.path(), "earlier export"));
        // The list has to be loaded before the executor is held; otherwise its load would be held
        // too and the button would stay disabled.
        QTRY_VERIFY(harness.button()->isEnabled());
        ExecutorHold hold(fixture.executor);
        harness.exportNow();
        QTRY_VERIFY(harness.running());
        QVERIFY(!harness.button()->isVisible());
        QCOMPARE(harness.screen->findChild<QProgressBar*>(u"exportProgress"_s)->accessibleName(),
                 u"Exporting…"_s);
        // Cancel is clicked while the writing is held and the hold is released afterwards, so the
        // export meets the cancellation before it can finish.
        click(harness.screen, u"cancelExportButton"_s);
        hold.release();
        QTRY_COMPARE(harness.notice(), u"The export was canceled."_s);
        QVERIFY(!harness.running());
        QCOMPARE(readFileBytes(harness.path()), QByteArray("earlier export"));
        QCOMPARE(folderEntries(harness.folder.path()), QStringList{u"export.csv"_s});
    }

    void closingTheScreenDuringAnExportIsSafeAndWritesNothing_data() {
        QTest::addColumn<bool>("dialogOpen");
        QTest::newRow("while the save dialog is open") << true;
        QTest::newRow("while the writing is held on the executor") << false;
    }

    void closingTheScreenDuringAnExportIsSafeAndWritesNothing() {
        QFETCH(bool, dialogOpen);
        GuiFixture fixture;
        const TrickyJobs jobs(fixture);
        auto harness = std::make_unique<ExportHarness>(fixture, jobList(fixture));
        QTRY_VERIFY(harness->button()->isEnabled());
        ExecutorHold hold(fixture.executor);
        // Keeps the dialog open after the click, so the screen can be deleted before a path is
        // chosen.
        if (dialogOpen)
            fixture.files.holdNextDialog();
        harness->exportNow();
        // With the dialog still open nothing is being written yet, so there is no progress to wait
        // for in that row.
        if (!dialogOpen)
            QTRY_VERIFY(harness->running());
        delete harness->screen;
        // In the first row the chosen path arrives here, after the screen that asked for it is
        // gone.
        fixture.files.answerOpenDialog();
        // Released before finishPendingWork, which could not see the held work end otherwise.
        hold.release();
        finishPendingWork(fixture.executor);
        QCOMPARE(folderEntries(harness->folder.path()), QStringList());
    }

    void theReportExportsItsTotalsReceivablesAndJobs() {
        GuiFixture fixture;
        const SmallBusiness business(fixture);

        ExportHarness harness(fixture, reports(fixture));
        harness.exportNow();
        QTRY_COMPARE(harness.notice(), u"The CSV file was saved."_s);
        QCOMPARE(fixture.files.asked().back().request.suggestedName,
                 u"Accounting-report-2025-03-05.csv"_s);
        const std::optional<Records> records = exported(harness.path());
        QVERIFY(records);
        // The totals follow from the rows below them: revenue 100.00 + 20.00 = 120.00, cost 0.00 +
        // 50.00 = 50.00, margin 100.00 - 30.00 = 70.00. The invoice of 19 January is 12 + 28 + 5 =
        // 45 days old on 5 March, which puts it in 31-60 days. A blank line between sections reads
        // back as a record with one empty field.
        const Records expected{
            {u"As of"_s, u"2025-03-05"_s},
            {QString()},
            {u"Receivables"_s, u"Posted payments"_s, u"Unapplied credit"_s, u"Revenue"_s, u"Cost"_s,
             u"Margin"_s},
            {u"100.00"_s, u"0.00"_s, u"0.00"_s, u"120.00"_s, u"50.00"_s, u"70.00"_s},
            {QString()},
            {u"Open receivables and aging"_s},
            {u"Invoice"_s, u"Recipient"_s, u"Job"_s, u"Account"_s, u"Issue date"_s, u"Age (days)"_s,
             u"Aging"_s, u"Total"_s, u"Paid"_s, u"Outstanding"_s},
            {business.invoiceNumber, u"Ada Lovelace"_s, u"10001"_s, u"customer"_s, u"2025-01-19"_s,
             u"45"_s, u"31-60 days"_s, u"100.00"_s, u"0.00"_s, u"100.00"_s},
            {QString()},
            {u"Job profitability and balances"_s},
            {u"Job"_s, u"Customer"_s, u"Revenue"_s, u"Cost"_s, u"Margin"_s, u"Balance"_s},
            {u"10001"_s, u"Ada Lovelace"_s, u"100.00"_s, u"0.00"_s, u"100.00"_s, u"100.00"_s},
            {u"10002"_s, u"Grace Hopper"_s, u"20.00"_s, u"50.00"_s, u"-30.00"_s, u"20.00"_s},
        };
        QCOMPARE(*records, expected);
    }

    void theReportOffersNoExportBeforeItIsLoaded() {
        GuiFixture fixture;
        // Taken before the screen is made, so its load cannot finish before the button is checked.
        ExecutorHold hold(fixture.executor);
        auto harness = std::make_unique<ExportHarness>(fixture, reports(fixture));
        QVERIFY(!harness->button()->isEnabled());
        hold.release();
        QTRY_VERIFY(harness->button()->isEnabled());
    }
};

// The class has Q_OBJECT and is defined in a .cpp file, so the moc output has to be included
// below, where the class is visible.
TOLVANE_TEST_CLASS(CsvExportTest)

#include "csv_export_test.moc"
