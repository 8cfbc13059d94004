/*
 * Drives the billing page of one job against the fixture's SQLite database. A test stores a job
 * and its entries, opens the page through BillingHarness and waits for it to load, then works its
 * buttons, rows and dialogs and checks both the screen and the tables. The page loads and writes
 * through the fixture's executor, so results arrive after the click and are awaited with the QTRY
 * macros; comparing at once would see the state before. Drafts are inserted with plain SQL, and
 * some tests close the connection or hold the executor to catch failures and the moments in
 * between.
 */
#include "billing/billing_entry.h"
#include "gui/billing/billing_entry_dialog.h"
#include "gui/billing/billing_screen.h"
#include "gui/billing/payment_dialog.h"
#include "gui/billing/tax_rate_dialog.h"
#include "gui/scheduling/history_dates.h"
#include "gui/widgets/list_row_delegate.h"
#include "gui/widgets/outlined_drop_down.h"
#include "job_screens_support.h"
#include "storage/calendar_date.h"
#include "support/database_dump.h"
#include "support/test_registry.h"

#include <QAbstractButton>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

namespace {

// Lies before the fixture's today, which is 2025-03-05. Stored entries carry it as updatedAt, so a
// test can produce a later change by adding hours to it.
const Instant openedAt = parseInstant(u"2025-03-01T10:00:00Z"_s);

// Ada's job 1000017, billed to her and, when named, to an agency.
Job storedBillingJob(GuiFixture& fixture, const QString& agency = QString()) {
    // The address comes first, then the customer who refers to it by id, then the job that needs
    // both.
    const Address elm =
        storedAddress(fixture, u"a-elm"_s, u"12 Elm St"_s, u"Springfield"_s, u"IL"_s, u"62701"_s);
    const Customer ada = storedCustomer(fixture, u"c-ada"_s, u"Ada"_s, u"Lovelace"_s, u"a-elm"_s);
    Job job = storedJob(fixture, ada, u"1000017"_s, elm, openedAt);
    // Without an agency name the job has no agency, which is what makes an agency payment fail in
    // failuresShowTheirTextWhereTheyBelong.
    if (!agency.isEmpty()) {
        job.contract_source = agency;
        fixture.jobs.saveJob(job);
    }
    return job;
}

// The amount is stored as given, so the caller supplies the sign: a credit of $20.00 is -2000. The
// returned copy lets a test change the entry and save it again, as another desk would.
BillingEntry storedEntry(GuiFixture& fixture, const Job& job, const QString& id,
                         const QString& category, BillingAccount account, std::int64_t amount,
                         QDate day, std::int64_t cost = 0, const QString& description = {},
                         const QString& reference = {}, bool taxable = false) {
    const BillingEntry entry{.entryId = id,
                             .jobId = job.job_id,
                             .entryDate = day,
                             .account = account,
                             .category = category,
                             .description = description,
                             .amountCents = amount,
                             .costCents = cost,
                             .reference = reference,
                             .taxable = taxable,
                             .createdAt = openedAt,
                             .updatedAt = openedAt};
    fixture.jobs.saveBillingEntry(entry);
    return entry;
}

// A draft invoice of the customer account billing one entry, as older
// releases left them (generation issues at once).
void storedDraft(GuiFixture& fixture, const Job& job, const BillingEntry& entry, std::int64_t rate,
                 std::int64_t tax) {
    SqliteConnection& connection = fixture.database.connection();
    const QString at = instantText(openedAt);
    // The tax is not worked out here but passed in by the caller: 10000 cents at 725 basis points
    // need a tax of 725, and the total becomes 10725, shown as $107.25. No invoice number is
    // written, because a draft gets one when it is issued. The ids are fixed, so a database takes
    // one such draft.
    connection.execute(
        "INSERT INTO invoice (invoice_id, job_id, account, payer_key, state,"
        " tax_rate_basis_points, subtotal_cents, tax_cents, total_cents, recipient_name,"
        " created_by_user_id, created_at, updated_at) VALUES ('i-draft', ?, 'customer', ?,"
        " 'draft', ?, ?, ?, ?, 'Ada Lovelace', 'user-ada', ?, ?);",
        {job.job_id, u"customer:"_s + job.customer_id, rate, entry.amountCents, tax,
         entry.amountCents + tax, at, at});
    // Written after the invoice because it refers to it. It is the single line, so it carries the
    // whole tax of the invoice.
    connection.execute(
        "INSERT INTO invoice_line (line_id, invoice_id, source_entry_id, position, category,"
        " description, amount_cents, taxable, tax_cents) VALUES ('l1', 'i-draft', ?, 0, ?, ?, ?,"
        " ?, ?);",
        {entry.entryId, entry.category, entry.description, entry.amountCents,
         std::int64_t(entry.taxable ? 1 : 0), tax});
}

// The billing page over a section, in a window, so rows are clicked where
// they are drawn.
struct BillingHarness : SectionWithPages {
    // The stack comes from the base class and therefore exists before the page is built on it. The
    // window gets its size and is shown so that list rows have real rectangles, which clickRow
    // needs.
    BillingHarness(GuiFixture& fixture, const Job& job)
        : screen(new BillingScreen(fixture.services(), stack, job.job_id, job.job_number)) {
        stack.push(screen);
        stack.resize(1280, 800);
        stack.show();
    }

    // Both waits are needed before a test uses the page: the progress display has to be gone, and
    // the actions have to be enabled. Clicking a disabled button would do nothing.
    void waitLoaded() const {
        QTRY_VERIFY(!shows(u"loadingProgress"_s));
        QTRY_VERIFY(button(u"addEntryButton"_s)->isEnabled());
    }
    // False both for a widget that does not exist and for one that is hidden, so tests need not
    // tell the two apart.
    bool shows(const QString& name) const {
        auto* widget = screen->findChild<QWidget*>(name);
        return widget && widget->isVisibleTo(screen);
    }
    QPushButton* button(const QString& name) const { return screen->findChild<QPushButton*>(name); }
    QListView* list(const QString& name) const { return screen->findChild<QListView*>(name); }
    // The area's error, or nothing while it is hidden.
    QString error(const QString& name) const {
        return shows(name) ? screen->findChild<QLabel*>(name)->text() : QString();
    }
    // The accessible name holds the caption and the amount together, as in Customer: $85.00, so
    // one comparison covers both.
    QString figure(const QString& name) const {
        return screen->findChild<QLabel*>(name)->accessibleName();
    }
    // The notice is searched from the stack and not from the page, and an absent notice reads as
    // empty text.
    QString notice() const {
        auto* notice = stack.findChild<QLabel*>(u"briefNotice"_s);
        return notice ? notice->text() : QString();
    }
    // The pointers belong to the page. Tests fetch the cards again after an action instead of
    // relying on one they found before it.
    std::vector<QWidget*> cards() const {
        std::vector<QWidget*> shown;
        for (QWidget* card : screen->findChildren<QWidget*>(u"invoiceCard"_s))
            shown.push_back(card);
        return shown;
    }
    // Clicks a row of a list, on its trailing mark or on its text.
    void clickRow(const QString& listName, int row, bool onMark) const {
        // visualRect() is given in viewport coordinates, so the click has to go to the viewport
        // and not to the list itself. The mark's place comes from the delegate's own geometry; the
        // other point lies 40 pixels in and 12 down from the row's corner, on the text.
        QListView* view = list(listName);
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        const QPoint at = onMark ? ListRowDelegate::trailingMarkRect(rect).center()
                                 : rect.topLeft() + QPoint(40, 12);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    }

    // Turns null once the page has been closed and deleted, which the last test waits for.
    QPointer<BillingScreen> screen;
};

QString confirmationText(const QDialog* dialog) {
    return dialog->findChild<QLabel*>(u"confirmationText"_s)->text();
}

// One text per entry with the columns joined by bars, such as Service Charge|customer|4500|0|visit
// 1. The order is fixed by date and id, so the result can be compared as a list.
QStringList entryRows(GuiFixture& fixture) {
    return columns(fixture, "SELECT * FROM billing_entry ORDER BY entry_date, entry_id;",
                   {"category", "account", "amount_cents", "cost_cents", "reference"});
}

QVariant rowData(const QListView* view, int row, int role) {
    return view->model()->index(row, 0).data(role);
}

} // namespace

class BillingScreenTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheFiguresAndEntriesOfASmallLedger() {
        GuiFixture fixture;
        const Job job = storedBillingJob(fixture);
        // The four entries differ in how they count: two charges with costs, one for each account,
        // then a credit and a refund. Leaving one out of a sum, or counting it twice, changes at
        // least one figure below.
        storedEntry(fixture, job, u"e1"_s, u"Service Charge"_s, BillingAccount::customer, 10000,
                    QDate(2025, 3, 1), 4000, u"Diagnosis"_s);
        storedEntry(fixture, job, u"e2"_s, u"Parts"_s, BillingAccount::agency, 5000,
                    QDate(2025, 3, 2), 16000);
        storedEntry(fixture, job, u"e3"_s, u"Customer Credit"_s, BillingAccount::customer, -2000,
                    QDate(2025, 3, 3));
        storedEntry(fixture, job, u"e4"_s, u"Customer Refund"_s, BillingAccount::customer, 500,
                    QDate(2025, 3, 4), 0, QString(), u"chq 9"_s);
        BillingHarness harness(fixture, job);
        QCOMPARE(harness.screen->title(), u"Billing · 1000017"_s);
        harness.waitLoaded();

        const QStringList figures{
            harness.figure(u"customerFigure"_s),   harness.figure(u"agencyFigure"_s),
            harness.figure(u"creditsFigure"_s),    harness.figure(u"costFigure"_s),
            harness.figure(u"revenueFigure"_s),    harness.figure(u"marginFigure"_s),
            harness.figure(u"outstandingFigure"_s)};
        // The customer figure is 100.00 - 20.00 + 5.00 = 85.00, and with the agency's 50.00 it
        // gives 135.00 outstanding. Revenue takes the credit but not the refund: 100.00 + 50.00 -
        // 20.00 = 130.00. The costs are 40.00 + 160.00 = 200.00, which leaves a margin of -70.00.
        // The credit is shown without its sign under Payments/credits.
        QCOMPARE(figures, QStringList({u"Customer: $85.00"_s, u"Agency: $50.00"_s,
                                       u"Payments/credits: $20.00"_s, u"Cost: $200.00"_s,
                                       u"Revenue: $130.00"_s, u"Margin: -$70.00"_s,
                                       u"Outstanding: $135.00"_s}));
        QVERIFY(harness.screen->findChild<QLabel*>(u"outstandingFigure"_s)->font().bold());

        QListView* entries = harness.list(u"entryList"_s);
        // Rows run from the newest entry to the oldest. Description, reference and cost appear
        // where the entry has them, so a cost of zero adds nothing to the text.
        QCOMPARE(
            rowTexts(entries),
            QStringList({u"Customer Refund | customer · 3/4/2025 | Reference: chq 9"_s,
                         u"Customer Credit | customer · 3/3/2025"_s,
                         u"Parts | agency · 3/2/2025 | Cost: $160.00"_s,
                         u"Service Charge | customer · 3/1/2025 | Diagnosis | Cost: $40.00"_s}));
        // The amount is not part of the row's text but has its own role, and there it keeps its
        // sign.
        QCOMPARE(rowData(entries, 1, list_row::figures).toStringList(), QStringList{u"-$20.00"_s});
        QCOMPARE(rowData(entries, 3, list_row::figures).toStringList(), QStringList{u"$100.00"_s});

        const QStringList texts = shownTexts(harness.screen);
        for (const QString& expected :
             {u"Add entry"_s, u"Quick Bill"_s, u"Quick Pay"_s, u"Quick Agency Pay"_s, u"Payments"_s,
              u"No posted payments."_s, u"Invoices"_s, u"Entries"_s, u"Generate customer invoice"_s,
              u"Generate agency invoice"_s, u"No invoices."_s})
            QVERIFY2(texts.contains(expected), qPrintable(expected));
    }

    void anEmptyLedgerSaysSo() {
        GuiFixture fixture;
        BillingHarness harness(fixture, storedBillingJob(fixture));
        harness.waitLoaded();
        QVERIFY(harness.shows(u"noEntriesLabel"_s));
        QVERIFY(shownTexts(harness.screen).contains(u"No billing entries."_s));
        // Every empty list says so alike: centred, with room around it.
        for (const QString& name :
             {u"noEntriesLabel"_s, u"noPaymentsLabel"_s, u"noInvoicesLabel"_s}) {
            auto* empty = harness.screen->findChild<QLabel*>(name);
            QVERIFY2(empty->isVisibleTo(harness.screen), qPrintable(name));
            QCOMPARE(empty->alignment(), Qt::AlignCenter);
            // The label must be at least as tall as its text needs at this width, or the sentence
            // would be cut off.
            QVERIFY2(empty->height() >= empty->heightForWidth(empty->width()), qPrintable(name));
            QVERIFY2(empty->margin() > 0, qPrintable(name));
        }
        QCOMPARE(harness.figure(u"outstandingFigure"_s), u"Outstanding: $0.00"_s);
    }

    void issuedInvoicesLockTheirEntriesAndShowTheirActivity() {
        GuiFixture fixture;
        const Job job = storedBillingJob(fixture);
        // The order of these steps matters. The charge exists when the invoice is created and is
        // billed by it, the payment then finds an invoice to settle, and the part is stored last
        // so that it stays free.
        storedEntry(fixture, job, u"e1"_s, u"Service Charge"_s, BillingAccount::customer, 10000,
                    QDate(2025, 3, 1), 0, QString(), QString(), true);
        fixture.jobs.createInvoice(BillingAccount::customer, job.job_id, 1000);
        fixture.jobs.postPayment(BillingAccount::customer, 5000, job.job_id, u"chq 1"_s);
        storedEntry(fixture, job, u"e2"_s, u"Parts"_s, BillingAccount::customer, 700,
                    QDate(2025, 3, 9));
        BillingHarness harness(fixture, job);
        harness.waitLoaded();

        // Newest first: the free part, then the payment and tax of today, then the charge.
        QListView* entries = harness.list(u"entryList"_s);
        // Two entries were stored here; the other two are the tax and the payment, which creating
        // the invoice and posting the payment added to the ledger.
        QCOMPARE(entries->model()->rowCount(), 4);
        QStringList marks;
        // Joins title and mark into one text, such as Parts: followed by the number of the remove
        // mark, so a failure shows which row is wrong.
        for (int row = 0; row < 4; ++row)
            marks << rowData(entries, row, Qt::DisplayRole).toString() + u':' +
                         QString::number(int(rowData(entries, row, list_row::trailingMark)
                                                 .value<list_row::TrailingMark>()));
        const auto lock = QString::number(int(list_row::TrailingMark::lock));
        const auto remove = QString::number(int(list_row::TrailingMark::remove));
        QCOMPARE(marks.first(), u"Parts:"_s + remove);
        for (int row = 1; row < 4; ++row)
            QVERIFY2(marks[row].endsWith(u':' + lock), qPrintable(marks[row]));
        QStringList lockSentences;
        // Counts the sentence in each row, giving 0 or 1, so the comparison also shows that it is
        // not repeated.
        for (const QString& row : rowTexts(entries))
            lockSentences << QString::number(
                row.count(u"Locked by issued invoice; use an adjustment."_s));
        // Only the charge is on the invoice; the tax and payment entries are generated.
        QCOMPARE(lockSentences, QStringList({u"0"_s, u"0"_s, u"0"_s, u"1"_s}));
        // A locked entry opens nothing.
        harness.clickRow(u"entryList"_s, 3, false);
        QVERIFY(!openDialog<BillingEntryDialog>(harness.screen));
        harness.clickRow(u"entryList"_s, 3, true);
        QVERIFY(!openConfirmation(harness.screen));

        QCOMPARE(rowTexts(harness.list(u"paymentList"_s)),
                 QStringList{
                     u"customer payment | posted · chq 1 | Applied: $50.00 · Unapplied: $0.00"_s});

        const std::vector<QWidget*> cards = harness.cards();
        QCOMPARE(cards.size(), std::size_t(1));
        QWidget* card = cards.front();
        QCOMPARE(card->findChild<QLabel*>(u"invoiceTitle"_s)->text(),
                 u"customer invoice 1000017"_s);
        QVERIFY(
            card->findChild<QLabel*>(u"invoiceSubtitle"_s)->text().endsWith(u" · Total $110.00"_s));
        QVERIFY(card->findChild<QPushButton*>(u"viewInvoiceButton"_s));
        QVERIFY(card->findChild<QPushButton*>(u"printInvoiceButton"_s));
        QVERIFY(!card->findChild<QPushButton*>(u"issueInvoiceButton"_s));
        auto* rows = card->findChild<QListView*>(u"invoiceRows"_s);
        // A card starts folded, with its rows present but hidden until the toggle is clicked.
        QVERIFY(!rows->isVisibleTo(card));
        card->findChild<QToolButton*>(u"invoiceToggle"_s)->click();
        QVERIFY(rows->isVisibleTo(card));
        // Today is taken from the fixture's clock and not from the machine, so the expected text
        // matches on whatever day the test runs.
        const QString today = numericDateText(localCalendarDate(fixture.clock.now()));
        QCOMPARE(rowTexts(rows),
                 QStringList({u"Invoice activity"_s, u"Starting balance"_s,
                              u"Service Charge | 3/1/2025"_s, u"Sales tax | "_s + today,
                              u"Payment chq 1 | "_s + today, u"Balance due"_s}));
        QStringList figures;
        for (int row = 0; row < rows->model()->rowCount(); ++row)
            figures << rowData(rows, row, list_row::figures).toStringList().join(u' ');
        // The second number of a row is the running balance: 100.00 for the charge, 110.00 after
        // 10 percent tax, and 60.00 after the payment of 50.00. The closing row repeats that
        // 60.00.
        QCOMPARE(figures, QStringList({QString(), u"$0.00"_s, u"$100.00 $100.00"_s,
                                       u"$10.00 $110.00"_s, u"-$50.00 $60.00"_s, u"$60.00"_s}));
        QVERIFY(rowData(rows, 5, list_row::strongTitle).toBool());
    }

    void printOutcomesShowInTheInvoiceCard_data() {
        // The print service's answer travels as an int and is cast back in the test. An empty
        // shown text means that the card must show no error.
        QTest::addColumn<bool>("printerInstalled");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("shown");
        using Answer = FakePrintService::Answer;
        QTest::newRow("printed") << true << int(Answer::printed) << QString();
        QTest::newRow("canceled") << true << int(Answer::canceled)
                                  << u"The invoice print job was canceled."_s;
        QTest::newRow("printer failed")
            << true << int(Answer::failed)
            << u"The invoice could not be printed: Bad state: The printer is out of paper."_s;
        // The answer is set to printed but does not matter here, because without a printer no job
        // reaches the print service.
        QTest::newRow("no printer")
            << false << int(Answer::printed)
            << u"The invoice could not be printed: Bad state: No printer is installed on this "
               u"computer."_s;
    }

    // Print goes to the print service under the invoice's job name, and its
    // end shows in the invoice's card.
    void printOutcomesShowInTheInvoiceCard() {
        QFETCH(bool, printerInstalled);
        QFETCH(int, answer);
        QFETCH(QString, shown);
        GuiFixture fixture;
        // The print service is prepared before the page exists, so the page meets the same printer
        // state from its start to the click.
        fixture.printing.setCanPrint(printerInstalled);
        fixture.printing.setAnswer(FakePrintService::Answer(answer));
        const Job job = storedBillingJob(fixture);
        storedEntry(fixture, job, u"e1"_s, u"Service Charge"_s, BillingAccount::customer, 10000,
                    QDate(2025, 3, 1));
        fixture.jobs.createInvoice(BillingAccount::customer, job.job_id, 0);
        BillingHarness harness(fixture, job);
        harness.waitLoaded();
        QWidget* card = harness.cards().front();
        card->findChild<QPushButton*>(u"printInvoiceButton"_s)->click();

        // The name is built from the invoice number. Without a printer the expected list is empty
        // and matches at once, so in that row the wait for the error text below is the one that
        // counts.
        QTRY_COMPARE(fixture.printing.jobNames(),
                     printerInstalled ? QStringList{u"Invoice-1000017"_s} : QStringList{});
        card = harness.cards().front();
        auto* error = card->findChild<QLabel*>(u"invoiceError"_s);
        QTRY_COMPARE(error->isVisibleTo(card) ? error->text() : QString(), shown);
    }

    void viewingAnIssuedInvoiceOpensItsPreview() {
        GuiFixture fixture;
        const Job job = storedBillingJob(fixture);
        storedEntry(fixture, job, u"e1"_s, u"Service Charge"_s, BillingAccount::customer, 10000,
                    QDate(2025, 3, 1));
        fixture.jobs.createInvoice(BillingAccount::customer, job.job_id, 0);
        BillingHarness harness(fixture, job);
        harness.waitLoaded();
        harness.cards().front()->findChild<QPushButton*>(u"viewInvoiceButton"_s)->click();
        // The preview is a page of its own, pushed on the same stack, so it is recognized by the
        // title of the top page.
        QTRY_COMPARE(harness.stack.topPage()->title(), u"Invoice 1000017"_s);
    }

    void addingAndEditingAnEntryStoresIt() {
        GuiFixture fixture;
        const Job job = storedBillingJob(fixture);
        BillingHarness harness(fixture, job);
        harness.waitLoaded();
        // Quick Bill opens the ordinary entry dialog, with Service Charge already chosen.
        click(harness.screen, u"quickBillButton"_s);
        auto* dialog = openDialog<BillingEntryDialog>(harness.screen);
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<OutlinedDropDown*>(u"categoryDropDown"_s)->currentValue(),
                 QVariant(u"Service Charge"_s));
        typeInto(dialog, u"amountField"_s, u"45"_s);
        typeInto(dialog, u"referenceField"_s, u" visit 1 "_s);
        click(dialog, u"saveButton"_s);
        QTRY_COMPARE(rowTexts(harness.list(u"entryList"_s)).size(), 1);
        QCOMPARE(entryRows(fixture), QStringList{u"Service Charge|customer|4500|0|visit 1"_s});
        // No date was picked, so the entry takes the day of the fixture's clock.
        QCOMPARE(columns(fixture, "SELECT * FROM billing_entry;", {"job_id", "entry_date"}),
                 QStringList{job.job_id + u"|2025-03-05"_s});

        harness.clickRow(u"entryList"_s, 0, false);
        dialog = openDialog<BillingEntryDialog>(harness.screen);
        QVERIFY(dialog);
        typeInto(dialog, u"amountField"_s, u"1,045.50"_s);
        choose(dialog->findChild<OutlinedDropDown*>(u"categoryDropDown"_s), u"Agency Credit"_s);
        click(dialog, u"saveButton"_s);
        // The amount was typed without a sign. The new category makes it a credit of the agency,
        // so 1,045.50 is stored as -104550 and moves from the customer's figure to the agency's.
        QTRY_COMPARE(harness.figure(u"agencyFigure"_s), u"Agency: -$1045.50"_s);
        // There is still one row: editing rewrites the entry, and the reference that was not
        // touched is kept.
        QCOMPARE(entryRows(fixture), QStringList{u"Agency Credit|agency|-104550|0|visit 1"_s});
        // Both saves leave their own audit record, the first as created and the second as updated.
        QCOMPARE(columns(fixture, "SELECT * FROM accounting_audit ORDER BY action;", {"action"}),
                 QStringList({u"created"_s, u"updated"_s}));
    }

    void deletingAnEntryAsksFirst() {
        GuiFixture fixture;
        const Job job = storedBillingJob(fixture);
        storedEntry(fixture, job, u"e1"_s, u"Service Charge"_s, BillingAccount::customer, 10000,
                    QDate(2025, 3, 1));
        BillingHarness harness(fixture, job);
        harness.waitLoaded();
        QCOMPARE(rowData(harness.list(u"entryList"_s), 0, Qt::ToolTipRole).toString(),
                 u"Delete entry"_s);
        // Taken before the question opens, so the comparison after Keep shows that neither asking
        // nor declining writes anything.
        const QStringList before = dump(fixture);
        harness.clickRow(u"entryList"_s, 0, true);
        QDialog* confirmation = openConfirmation(harness.screen);
        QVERIFY(confirmation);
        QCOMPARE(confirmation->windowTitle(), u"Delete billing entry?"_s);
        QCOMPARE(confirmationText(confirmation), u"Service Charge $100.00 will be removed."_s);
        QCOMPARE(confirmation->findChild<QPushButton*>(u"cancelButton"_s)->text(), u"Keep"_s);
        QCOMPARE(confirmation->findChild<QPushButton*>(u"confirmButton"_s)->text(), u"Delete"_s);
        click(confirmation, u"cancelButton"_s);
        QCOMPARE(dump(fixture), before);

        harness.clickRow(u"entryList"_s, 0, true);
        click(openConfirmation(harness.screen), u"confirmButton"_s);
        // Deleting the last entry brings back the sentence for an empty ledger, which also shows
        // that the page has read the data again.
        QTRY_VERIFY(harness.shows(u"noEntriesLabel"_s));
        QCOMPARE(entryRows(fixture), QStringList());
    }

    // Another desk rewrites the entry after the ledger was read here: an edit
    // or a deletion of it is refused with the store's sentence, nothing is
    // written, and the edit dialog stays open with what was typed.
    void anEntryChangedElsewhereIsNotOverwritten_data() {
        QTest::addColumn<bool>("deleting");
        QTest::newRow("edit") << false;
        QTest::newRow("delete") << true;
    }

    void anEntryChangedElsewhereIsNotOverwritten() {
        QFETCH(bool, deleting);
        GuiFixture fixture;
        const Job job = storedBillingJob(fixture);
        BillingEntry entry = storedEntry(fixture, job, u"e1"_s, u"Service Charge"_s,
                                         BillingAccount::customer, 10000, QDate(2025, 3, 1));
        BillingHarness harness(fixture, job);
        harness.waitLoaded();
        // The change goes straight to the repository, so the page does not learn of it. It still
        // holds the entry with 10000 cents and the earlier updatedAt.
        entry.amountCents = 20000;
        entry.updatedAt = openedAt + std::chrono::hours(2);
        fixture.jobs.saveBillingEntry(entry);
        // Taken after the other desk's change, so an equal dump later means that this change
        // survived and the refused one left no trace.
        const QStringList before = dump(fixture);
        const QString refusal =
            u"Bad state: This entry was changed at another desk. Reload it to see the changes."_s;

        // Stays null when deleting, which skips the dialog checks at the end.
        BillingEntryDialog* dialog = nullptr;
        if (deleting) {
            harness.clickRow(u"entryList"_s, 0, true);
            click(openConfirmation(harness.screen), u"confirmButton"_s);
        } else {
            harness.clickRow(u"entryList"_s, 0, false);
            dialog = openDialog<BillingEntryDialog>(harness.screen);
            QVERIFY(dialog);
            typeInto(dialog, u"amountField"_s, u"45"_s);
            typeInto(dialog, u"referenceField"_s, u"visit 2"_s);
            click(dialog, u"saveButton"_s);
        }
        // The refusal shows on the page in both cases; an edit repeats it inside its dialog.
        QTRY_COMPARE(harness.error(u"entryError"_s), refusal);
        QCOMPARE(dump(fixture), before);
        QVERIFY(harness.button(u"addEntryButton"_s)->isEnabled());
        if (dialog) {
            // It has to be the same dialog, not a new one opened after the failure, because a new
            // one would have lost the typed values.
            QCOMPARE(openDialog<BillingEntryDialog>(harness.screen), dialog);
            QCOMPARE(dialog->findChild<QLabel*>(u"dialogError"_s)->text(), refusal);
            QCOMPARE(input(dialog, u"amountField"_s)->text(), u"45"_s);
            QCOMPARE(input(dialog, u"referenceField"_s)->text(), u"visit 2"_s);
            QVERIFY(dialog->findChild<QPushButton*>(u"saveButton"_s)->isEnabled());
        }
    }

    void paymentsArePostedAndVoided() {
        GuiFixture fixture;
        const Job job = storedBillingJob(fixture);
        BillingHarness harness(fixture, job);
        harness.waitLoaded();
        click(harness.screen, u"quickPayButton"_s);
        auto* dialog = openDialog<PaymentDialog>(harness.screen);
        QVERIFY(dialog);
        typeInto(dialog, u"amountField"_s, u"$50"_s);
        typeInto(dialog, u"referenceField"_s, u" chq 7 "_s);
        click(dialog, u"recordPaymentButton"_s);
        QTRY_COMPARE(harness.list(u"paymentList"_s)->model()->rowCount(), 1);
        // The job has no invoice yet, so there is nothing to apply the payment to and the whole
        // $50.00 stays unapplied.
        QCOMPARE(harness.notice(), u"Customer payment recorded: $50.00. Applied $0.00; "
                                   u"unapplied $50.00."_s);
        QCOMPARE(columns(fixture, "SELECT * FROM account_payment;",
                         {"account", "amount_cents", "unapplied_cents", "reference", "state"}),
                 QStringList{u"customer|5000|5000|chq 7|posted"_s});

        // Only the row's void mark asks; a click elsewhere on the row selects it.
        QListView* payments = harness.list(u"paymentList"_s);
        harness.clickRow(u"paymentList"_s, 0, false);
        QVERIFY(!openConfirmation(harness.screen));
        QCOMPARE(payments->currentIndex().row(), 0);
        QVERIFY(payments->selectionModel()->isRowSelected(0));
        // The void mark is a real button inside the list, with a name of its own for assistive
        // tools. It is therefore found as a child, where the entry marks are clicked by position.
        auto* mark = payments->findChild<QAbstractButton*>(u"voidPaymentButton"_s);
        QVERIFY(mark);
        QCOMPARE(mark->accessibleName(), u"Void payment"_s);
        // The button has to sit where the delegate reserves room for the mark, or it would cover
        // the row's text.
        QVERIFY(
            ListRowDelegate::trailingMarkRect(payments->visualRect(payments->model()->index(0, 0)))
                .contains(mark->geometry().center()));

        const QStringList before = dump(fixture);
        QTest::mouseClick(mark, Qt::LeftButton);
        QDialog* confirmation = openConfirmation(harness.screen);
        QVERIFY(confirmation);
        QCOMPARE(confirmation->windowTitle(), u"Void payment?"_s);
        QCOMPARE(confirmationText(confirmation),
                 u"The payment and allocations will remain in history. Reversing ledger entries "
                 u"will restore the affected invoice balances."_s);
        QCOMPARE(confirmation->findChild<QPushButton*>(u"cancelButton"_s)->text(),
                 u"Keep payment"_s);
        QCOMPARE(confirmation->findChild<QPushButton*>(u"confirmButton"_s)->text(),
                 u"Void payment"_s);
        click(confirmation, u"cancelButton"_s);
        QCOMPARE(dump(fixture), before);
        // Declining leaves the payment posted, so the same button can ask a second time.
        QTest::mouseClick(mark, Qt::LeftButton);
        click(openConfirmation(harness.screen), u"confirmButton"_s);
        QTRY_VERIFY(rowTexts(harness.list(u"paymentList"_s)).front().contains(u"voided"_s));
        // Voiding changes the state and keeps the row, in line with the promise in the question
        // that the payment stays in history.
        QCOMPARE(columns(fixture, "SELECT * FROM account_payment;", {"state"}),
                 QStringList{u"voided"_s});
        // A voided payment offers nothing more.
        QTRY_VERIFY(!payments->findChild<QAbstractButton*>(u"voidPaymentButton"_s));
        // Clicks the place where the button was, to make sure that the bare row does not react
        // there either.
        harness.clickRow(u"paymentList"_s, 0, true);
        QVERIFY(!openConfirmation(harness.screen));
    }

    void everyGenerationAsksTheRateStartingFromTheDefault() {
        GuiFixture fixture;
        const Job job = storedBillingJob(fixture);
        storedEntry(fixture, job, u"e1"_s, u"Service Charge"_s, BillingAccount::customer, 10000,
                    QDate(2025, 3, 1), 0, QString(), QString(), true);
        BillingHarness harness(fixture, job);
        harness.waitLoaded();
        // Generates with the typed rate; gives the rate the dialog offered.
        const auto generate = [&](const QString& typed) -> QString {
            click(harness.screen, u"generateCustomerInvoiceButton"_s);
            TaxRateDialog* dialog = nullptr;
            // The rate dialog may appear only after the event loop has run, so it is awaited. The
            // QVERIFY macros return without a value and cannot be used in a lambda that gives a
            // QString; a text that is no rate makes the caller's comparison fail instead.
            if (!QTest::qWaitFor(
                    [&] { return (dialog = openDialog<TaxRateDialog>(harness.screen)); }))
                return u"no dialog"_s;
            const QString shown = input(dialog, u"taxRateField"_s)->text();
            if (!typed.isEmpty())
                typeInto(dialog, u"taxRateField"_s, typed);
            click(dialog, u"createDraftButton"_s);
            return shown;
        };
        // Nothing has set a default yet, so the dialog offers 0.00. The typed 7.25 becomes the
        // default that the next generation offers.
        QCOMPARE(generate(u"7.25"_s), u"0.00"_s);
        QTRY_COMPARE(harness.cards().size(), std::size_t(1));
        QCOMPARE(harness.notice(), u"Invoice 1000017 generated."_s);
        // Stored behind the page, without a reload. The second invoice still bills it, so
        // generation works from the database and not from the rows on screen.
        storedEntry(fixture, job, u"e2"_s, u"Parts"_s, BillingAccount::customer, 2000,
                    QDate(2025, 3, 2), 0, QString(), QString(), true);
        // Accepted unchanged, the stored rate applies again.
        QCOMPARE(generate(QString()), u"7.25"_s);
        QTRY_COMPARE(harness.cards().size(), std::size_t(2));
        QCOMPARE(harness.notice(), u"Invoice 1000025 generated."_s);
        // At 725 basis points the charge of 10000 cents gives 725 tax, and the part of 2000 gives
        // 145. The second invoice bills the part alone, because the charge is already on the
        // first.
        QCOMPARE(columns(fixture, "SELECT * FROM invoice ORDER BY invoice_number;",
                         {"invoice_number", "state", "tax_rate_basis_points", "tax_cents"}),
                 QStringList({u"1000017|issued|725|725"_s, u"1000025|issued|725|145"_s}));
    }

    // Follows one draft from its card through the question to the issued invoice. Deleting a draft
    // is covered by aDraftIsDeletedWithoutAsking.
    void draftsAreIssuedOnceAndDeletedWithoutAsking() {
        GuiFixture fixture;
        const Job job = storedBillingJob(fixture);
        const BillingEntry charge =
            storedEntry(fixture, job, u"e1"_s, u"Service Charge"_s, BillingAccount::customer, 10000,
                        QDate(2025, 3, 1), 0, u"Door seal"_s, QString(), true);
        storedDraft(fixture, job, charge, 725, 725);
        BillingHarness harness(fixture, job);
        harness.waitLoaded();
        QWidget* card = harness.cards().front();
        QCOMPARE(card->findChild<QLabel*>(u"invoiceTitle"_s)->text(), u"customer invoice draft"_s);
        QCOMPARE(card->findChild<QLabel*>(u"invoiceSubtitle"_s)->text(),
                 u"Ada Lovelace · Total $107.25"_s);
        card->findChild<QToolButton*>(u"invoiceToggle"_s)->click();
        auto* rows = card->findChild<QListView*>(u"invoiceRows"_s);
        // A draft lists its lines and the tax rate. The activity with a running balance belongs to
        // issued invoices.
        QCOMPARE(rowTexts(rows), QStringList({u"Service Charge | 3/1/2025 · Door seal · Taxable"_s,
                                              u"Tax | 7.25%"_s}));

        QPushButton* issue = card->findChild<QPushButton*>(u"issueInvoiceButton"_s);
        issue->click();
        QDialog* confirmation = openConfirmation(harness.screen);
        QVERIFY(confirmation);
        QCOMPARE(confirmation->windowTitle(), u"Issue invoice?"_s);
        QCOMPARE(confirmationText(confirmation),
                 u"Issuing assigns a permanent checked invoice number. The invoice and its lines "
                 u"cannot be changed afterward."_s);
        QCOMPARE(confirmation->findChild<QPushButton*>(u"cancelButton"_s)->text(), u"Keep draft"_s);
        QCOMPARE(confirmation->findChild<QPushButton*>(u"confirmButton"_s)->text(),
                 u"Issue invoice"_s);
        // While it is asked and while it is written, the draft takes no second issue.
        QVERIFY(!issue->isEnabled());
        {
            // Holds back the executor's work for the length of this block, so the page stays in
            // the middle of the write while its buttons are checked. Leaving the block lets the
            // write go on; the waits below depend on that.
            ExecutorHold hold(fixture.executor);
            click(confirmation, u"confirmButton"_s);
            QVERIFY(!issue->isEnabled());
            // Leaving the page and starting other actions are blocked as well until the write has
            // ended.
            QVERIFY(!harness.screen->backButton()->isEnabled());
            QVERIFY(!harness.button(u"addEntryButton"_s)->isEnabled());
            // A click on a disabled button does nothing, so no second question may open.
            issue->click();
            QVERIFY(!openConfirmation(harness.screen));
        }
        QTRY_COMPARE(harness.notice(), u"Invoice 1000017 issued."_s);
        QTRY_VERIFY(harness.screen->backButton()->isEnabled());
        // A single record shows that the invoice was issued once despite the extra click.
        QCOMPARE(columns(fixture, "SELECT * FROM accounting_audit WHERE record_type = 'invoice';",
                         {"action"}),
                 QStringList{u"issued"_s});
        QCOMPARE(columns(fixture, "SELECT * FROM invoice;", {"invoice_number", "state"}),
                 QStringList{u"1000017|issued"_s});
    }

    void aDraftIsDeletedWithoutAsking() {
        GuiFixture fixture;
        const Job job = storedBillingJob(fixture);
        const BillingEntry charge = storedEntry(fixture, job, u"e1"_s, u"Service Charge"_s,
                                                BillingAccount::customer, 10000, QDate(2025, 3, 1));
        storedDraft(fixture, job, charge, 0, 0);
        BillingHarness harness(fixture, job);
        harness.waitLoaded();
        // Keeping the draft at the question leaves it as it was.
        const QStringList before = dump(fixture);
        harness.cards().front()->findChild<QPushButton*>(u"issueInvoiceButton"_s)->click();
        click(openConfirmation(harness.screen), u"cancelButton"_s);
        QCOMPARE(dump(fixture), before);
        // The card is fetched again and its button awaited, because the draft's actions may still
        // be disabled just after the question has closed.
        QTRY_VERIFY(
            harness.cards().front()->findChild<QPushButton*>(u"deleteDraftButton"_s)->isEnabled());
        harness.cards().front()->findChild<QPushButton*>(u"deleteDraftButton"_s)->click();
        QVERIFY(!openConfirmation(harness.screen));
        QTRY_VERIFY(harness.shows(u"noInvoicesLabel"_s));
        // The invoice is gone, but the entry it billed stays in the ledger unchanged and can be
        // invoiced again.
        QCOMPARE(columns(fixture, "SELECT * FROM invoice;", {"state"}), QStringList());
        QCOMPARE(entryRows(fixture), QStringList{u"Service Charge|customer|10000|0|"_s});
    }

    // The number picks the branch in the test: 0 records an agency payment, 1 generates an
    // invoice, 2 saves an entry. The area is the label that has to show the failure.
    void failuresShowTheirTextWhereTheyBelong_data() {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("shown");
        QTest::newRow("agency payment without an agency")
            << 0 << u"paymentError"_s
            << u"Bad state: The job has no agency for an agency payment."_s;
        QTest::newRow("invoice without entries")
            << 1 << u"invoiceError"_s
            << u"Bad state: There are no uninvoiced entries for this account."_s;
        QTest::newRow("entry while the database is lost")
            << 2 << u"entryError"_s << u"Bad state: The local database is not open."_s;
    }

    void failuresShowTheirTextWhereTheyBelong() {
        QFETCH(int, action);
        QFETCH(QString, area);
        QFETCH(QString, shown);
        GuiFixture fixture;
        // The job has neither an agency nor entries, which is what makes the payment and the
        // invoice fail.
        BillingHarness harness(fixture, storedBillingJob(fixture));
        harness.waitLoaded();
        if (action == 0) {
            click(harness.screen, u"quickAgencyPayButton"_s);
            auto* dialog = openDialog<PaymentDialog>(harness.screen);
            typeInto(dialog, u"amountField"_s, u"5"_s);
            click(dialog, u"recordPaymentButton"_s);
        } else if (action == 1) {
            click(harness.screen, u"generateCustomerInvoiceButton"_s);
            TaxRateDialog* dialog = nullptr;
            QTRY_VERIFY((dialog = openDialog<TaxRateDialog>(harness.screen)));
            click(dialog, u"createDraftButton"_s);
        } else {
            click(harness.screen, u"addEntryButton"_s);
            auto* dialog = openDialog<BillingEntryDialog>(harness.screen);
            typeInto(dialog, u"amountField"_s, u"5"_s);
            // Closed only after the page has loaded and the dialog is open, so the save itself is
            // the step that fails.
            fixture.connection.setOpen(false);
            click(dialog, u"saveButton"_s);
        }
        QTRY_COMPARE(harness.error(area), shown);
        // A failure must not spill into the other areas, so those have to stay hidden.
        for (const QString& other : {u"paymentError"_s, u"invoiceError"_s, u"entryError"_s}) {
            if (other != area)
                QCOMPARE(harness.error(other), QString());
        }
        QVERIFY(harness.button(u"addEntryButton"_s)->isEnabled());
    }

    void aFailedIssueShowsInItsCard() {
        GuiFixture fixture;
        const Job job = storedBillingJob(fixture);
        const BillingEntry charge = storedEntry(fixture, job, u"e1"_s, u"Service Charge"_s,
                                                BillingAccount::customer, 10000, QDate(2025, 3, 1));
        storedDraft(fixture, job, charge, 0, 0);
        BillingHarness harness(fixture, job);
        harness.waitLoaded();
        harness.cards().front()->findChild<QPushButton*>(u"issueInvoiceButton"_s)->click();
        // The database goes away while the question is open. The issue then fails, and so does the
        // reading that follows it.
        fixture.connection.setOpen(false);
        click(openConfirmation(harness.screen), u"confirmButton"_s);
        // The reread fails too: what was shown stays, with the card's error.
        QTRY_COMPARE(harness.error(u"loadError"_s), u"Billing entries could not be loaded."_s);
        QWidget* card = harness.cards().front();
        auto* error = card->findChild<QLabel*>(u"invoiceError"_s);
        QVERIFY(error->isVisibleTo(card));
        QCOMPARE(error->text(), u"Bad state: The local database is not open."_s);
        // The draft is still a draft, so its button has to be usable for another attempt.
        QVERIFY(card->findChild<QPushButton*>(u"issueInvoiceButton"_s)->isEnabled());
    }

    void aLostDatabaseShowsTheLoadError() {
        GuiFixture fixture;
        const Job job = storedBillingJob(fixture);
        // Closed before the page is built, so its first load fails. waitLoaded() is not used,
        // since this page does not finish loading.
        fixture.connection.setOpen(false);
        BillingHarness harness(fixture, job);
        QTRY_COMPARE(harness.error(u"loadError"_s), u"Billing entries could not be loaded."_s);
        QVERIFY(!harness.shows(u"loadingProgress"_s));
    }

    void canceledDialogsChangeNothing() {
        GuiFixture fixture;
        // The job has an agency, so canceling is what keeps the agency payment from being written,
        // and not a refusal for want of an agency.
        const Job job = storedBillingJob(fixture, u"Acme Warranty"_s);
        storedEntry(fixture, job, u"e1"_s, u"Service Charge"_s, BillingAccount::customer, 10000,
                    QDate(2025, 3, 1));
        BillingHarness harness(fixture, job);
        harness.waitLoaded();
        // One dump serves the whole test: four dialogs are opened and left in turn, and a write by
        // any of them would show in the comparison at the end.
        const QStringList before = dump(fixture);
        click(harness.screen, u"addEntryButton"_s);
        auto* entry = openDialog<BillingEntryDialog>(harness.screen);
        typeInto(entry, u"amountField"_s, u"5"_s);
        click(entry, u"cancelButton"_s);
        harness.clickRow(u"entryList"_s, 0, false);
        // Leaves the edit dialog without its button, in the way Escape does.
        openDialog<BillingEntryDialog>(harness.screen)->reject();
        click(harness.screen, u"quickAgencyPayButton"_s);
        auto* payment = openDialog<PaymentDialog>(harness.screen);
        typeInto(payment, u"amountField"_s, u"5"_s);
        click(payment, u"cancelButton"_s);
        click(harness.screen, u"generateAgencyInvoiceButton"_s);
        TaxRateDialog* rate = nullptr;
        QTRY_VERIFY((rate = openDialog<TaxRateDialog>(harness.screen)));
        click(rate, u"cancelButton"_s);
        QCOMPARE(dump(fixture), before);
        QCOMPARE(harness.notice(), QString());
    }

    void closingWhileTheLoadIsHeldDropsIt() {
        GuiFixture fixture;
        const Job job = storedBillingJob(fixture);
        // Taken before the page is built, so its load cannot run and the progress display stays.
        // The harness is held by a pointer so that it can be destroyed while the load is still
        // waiting.
        ExecutorHold hold(fixture.executor);
        auto harness = std::make_unique<BillingHarness>(fixture, job);
        QVERIFY(harness->shows(u"loadingProgress"_s));
        harness->screen->backButton()->click();
        QTRY_VERIFY(!harness->screen);
        harness.reset();
        // The load goes on only now, when the page and its window no longer exist. Finishing the
        // pending work here gives a late result its chance to arrive inside the test, where
        // touching the deleted page would show.
        hold.release();
        finishPendingWork(fixture.executor);
    }
};

TOLVANE_TEST_CLASS(BillingScreenTest)
#include "billing_screen_test.moc"
