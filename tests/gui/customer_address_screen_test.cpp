/*
 * Clicks through the customer address screen, its edit dialog and the way there from job entry,
 * and checks both what the page shows and what the database then holds. AdaWithAddresses stores a
 * customer with three kinds of address; AddressHarness opens the page for a customer and keeps
 * what it reports on leaving. The page loads and writes on the executor and hides its content
 * meanwhile, so tests wait for loaded() before they click and again after each change. Tests of
 * refused or failed changes compare a dump of the whole database from before and after.
 */
#include "gui/jobs/address_edit_dialog.h"
#include "gui/jobs/customer_address_screen.h"
#include "gui/jobs/job_entry_screen.h"
#include "gui/widgets/list_row_delegate.h"
#include "gui/widgets/outlined_drop_down.h"
#include "gui/widgets/progress_ring.h"
#include "job_screens_support.h"
#include "support/database_dump.h"
#include "support/test_registry.h"

#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

namespace {

// Ada with her default home, an inactive unlabelled cabin, and a PO box she
// is billed at that was never saved as one of her addresses.
struct AdaWithAddresses {
    // Ids are fixed so that expected links can be written out and sort as a-box, a-cabin, a-home.
    explicit AdaWithAddresses(GuiFixture& fixture) {
        home = storedAddress(fixture, u"a-home"_s, u"12 Elm St"_s, u"Springfield"_s, u"IL"_s,
                             u"62701"_s);
        cabin = storedAddress(fixture, u"a-cabin"_s, u"7 Oak Ave"_s, u"Capital City"_s, u"IL"_s,
                              u"62702"_s);
        box = storedAddress(fixture, u"a-box"_s, u"PO Box 9"_s, u"Shelbyville"_s, u"IL"_s,
                            u"62565"_s);
        // Ada refers to the box as her billing address by id alone; no link is stored for it,
        // which makes it the unsaved row of the list.
        ada = storedCustomer(fixture, u"c-ada"_s, u"Ada"_s, u"Lovelace"_s, u"a-box"_s);
        linkAddress(fixture, ada, home, u"Home"_s, true);
        // Stored with an empty label, not default and not active, which storedLinks shows as
        // "a-cabin||0|0".
        fixture.jobs.linkServiceAddress(
            CustomerServiceAddress{ada.customer_id, cabin, QString(), false, false});
    }

    Address home;
    Address cabin;
    Address box;
    // The customer as stored. Tests hand it to the screen and can compare it with what the screen
    // gives back.
    Customer ada;
};

// The address screen opened from a section, with what it reports when it leaves.
struct AddressHarness : SectionWithPages {
    // The base class comes first, so the stack exists before the page is pushed on it.
    AddressHarness(GuiFixture& fixture, const Customer& customer)
        : screen(new CustomerAddressScreen(fixture.services(), customer)) {
        // Keeps each report instead of the last one, so a comparison with a one-element vector
        // also proves that the page reported once.
        QObject::connect(screen, &CustomerAddressScreen::finished,
                         [this](const Customer& returned) { reported.push_back(returned); });
        stack.push(screen);
    }

    QListView* list() const { return screen->findChild<QListView*>(u"savedAddressList"_s); }
    // isVisibleTo asks whether the content would show if the screen did, so the window itself need
    // not be visible. It is true after a failed load as well; message() tells the two apart.
    bool loaded() const {
        return screen->findChild<QWidget*>(u"addressContent"_s)->isVisibleTo(screen);
    }
    QStringList rows() const { return rowTexts(list()); }
    // Looks for the title in the display text and returns the first match, so the titles a test
    // uses must be unique. An unlabelled address is titled "Address" and an unsaved billing
    // address "Billing". An unknown title ends the whole test program through qFatal.
    int row(const QString& title) const {
        for (int row = 0; row < list()->model()->rowCount(); ++row) {
            if (list()->model()->index(row, 0).data().toString() == title)
                return row;
        }
        qFatal("no row %s", qPrintable(title));
    }
    QVariant rowData(const QString& title, int role) const {
        return list()->model()->index(row(title), 0).data(role);
    }
    // A hidden label counts as no message even if it still holds an old text.
    QString message() const {
        auto* label = screen->findChild<QLabel*>(u"messageLabel"_s);
        return label->isVisibleTo(screen) ? label->text() : QString();
    }
    // Clicks the row, as a user opens its menu.
    QMenu* openMenu(const QString& title) {
        QListView* view = list();
        const QModelIndex index = view->model()->index(row(title), 0);
        // Item views take mouse events on their viewport, and visualRect gives its coordinates in
        // that same system.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        // Menus that closed before go at the next turn of the event loop.
        for (auto* menu : screen->findChildren<QMenu*>(u"addressMenu"_s)) {
            if (menu->isVisible())
                return menu;
        }
        qFatal("no menu for %s", qPrintable(title));
    }
    // Returns the entries' texts, while choose() goes by object names. The menu is closed again so
    // that it does not take the next click.
    QStringList menuTexts(const QString& title) {
        QMenu* menu = openMenu(title);
        QStringList texts;
        for (const QAction* action : menu->actions())
            texts << action->text();
        menu->close();
        return texts;
    }
    void choose(const QString& title, const QString& action) {
        QMenu* menu = openMenu(title);
        // The actions are children of the menu, so an entry that the row does not offer is not
        // found and stops the run.
        auto* entry = menu->findChild<QAction*>(action);
        if (!entry)
            qFatal("no %s for %s", qPrintable(action), qPrintable(title));
        // Clicks the entry where it is drawn instead of triggering the action, so a disabled entry
        // would do nothing.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    }
    // A closed dialog may still be a child of the screen for a while, so only a visible one
    // counts. Null means that none is open, which tests wait for after saving or canceling.
    AddressEditDialog* dialog() const {
        for (auto* dialog : screen->findChildren<AddressEditDialog*>()) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    // Turns null when the page is deleted. After the Back button, tests look only at the stack and
    // at reported.
    QPointer<CustomerAddressScreen> screen;
    std::vector<Customer> reported;
};

void fillDialog(QWidget* dialog, const QString& label, const QString& line1, const QString& city,
                const QString& state, const QString& zip) {
    typeInto(dialog, u"addressLabelField"_s, label);
    typeInto(dialog, u"addressLine1Field"_s, line1);
    typeInto(dialog, u"addressCityField"_s, city);
    typeInto(dialog, u"addressStateField"_s, state);
    typeInto(dialog, u"addressZipField"_s, zip);
}

// The stored links, each "address id|label|default|active", by address id.
QStringList storedLinks(GuiFixture& fixture) {
    QStringList links;
    // The fixed order lets whole lists be compared, so an added or lost link fails the test too.
    for (const auto& row : storedRows(fixture, "SELECT * FROM customer_service_address ORDER BY"
                                               " address_id;")) {
        links << u"%1|%2|%3|%4"_s.arg(storedText(row, "address_id"), storedText(row, "label"))
                     .arg(row.at("is_default").get<int>())
                     .arg(row.at("active").get<int>());
    }
    return links;
}

// The row as JSON text with its column names, so a test can compare all columns at once. It takes
// the first customer and suits fixtures that store one.
QString storedCustomerRow(GuiFixture& fixture) {
    return QString::fromStdString(storedRows(fixture, "SELECT * FROM customer;").at(0).dump());
}

} // namespace

class CustomerAddressScreenTest : public QObject {
    Q_OBJECT

private slots:
    void listsEveryAddressWithItsMarks() {
        GuiFixture fixture;
        const AdaWithAddresses data(fixture);
        AddressHarness harness(fixture, data.ada);
        QTRY_VERIFY(harness.loaded());

        QCOMPARE(harness.screen->title(), u"Customer addresses"_s);
        QCOMPARE(harness.screen->findChild<QLabel*>(u"customerNameLabel"_s)->text(),
                 u"Ada Lovelace"_s);
        // The saved addresses come first and the unsaved billing address last. The inactive one is
        // still listed, with "Inactive" after its lines.
        QCOMPARE(harness.rows(),
                 (QStringList{u"Home | 12 Elm St | Springfield, IL 62701"_s,
                              u"Address | 7 Oak Ave | Capital City, IL 62702 | Inactive"_s,
                              u"Billing | PO Box 9 | Shelbyville, IL 62565"_s}));
        QCOMPARE(harness.rowData(u"Home"_s, list_row::chips).toStringList(),
                 QStringList{u"Default service"_s});
        QCOMPARE(harness.rowData(u"Address"_s, list_row::chips).toStringList(), QStringList());
        QCOMPARE(harness.rowData(u"Billing"_s, list_row::chips).toStringList(),
                 QStringList{u"Default billing"_s});
        // Being inactive shows twice, as a word in the row and as this dimmed look.
        QVERIFY(harness.rowData(u"Address"_s, list_row::dimmed).toBool());
        QVERIFY(!harness.rowData(u"Home"_s, list_row::dimmed).toBool());
        QVERIFY(!harness.screen->findChild<QLabel*>(u"noSavedAddressesLabel"_s)
                     ->isVisibleTo(harness.screen));
        QCOMPARE(harness.message(), QString());
    }

    // A default is not offered to the row that already has it. An inactive address can still be
    // made either default, and gets Reactivate in place of Deactivate.
    void eachRowOffersWhatItIsNot_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("default service")
            << u"Home"_s
            << QStringList{u"Edit saved address"_s, u"Set as default billing address"_s,
                           u"Deactivate address"_s};
        QTest::newRow("inactive") << u"Address"_s
                                  << QStringList{u"Edit saved address"_s,
                                                 u"Set as default service address"_s,
                                                 u"Set as default billing address"_s,
                                                 u"Reactivate address"_s};
        // Deactivate is on offer here although choosing it is refused with a message, as
        // anUnsavedBillingAddressIsLinkedByItsFirstChange shows.
        QTest::newRow("billing, not saved")
            << u"Billing"_s
            << QStringList{u"Edit saved address"_s, u"Set as default service address"_s,
                           u"Deactivate address"_s};
    }

    void eachRowOffersWhatItIsNot() {
        QFETCH(QString, row);
        QFETCH(QStringList, entries);
        GuiFixture fixture;
        const AdaWithAddresses data(fixture);
        AddressHarness harness(fixture, data.ada);
        QTRY_VERIFY(harness.loaded());
        QCOMPARE(harness.menuTexts(row), entries);
    }

    void showsItsTexts_data() {
        QTest::addColumn<QString>("text");
        // The text doubles as the row's name, so a failure says which text is not there.
        for (const QString& text :
             {u"Customer addresses"_s, u"Add address"_s,
              u"These are reusable addresses for future jobs. Editing one does not change an"
              " existing job."_s,
              u"No saved addresses."_s}) {
            QTest::newRow(qPrintable(text)) << text;
        }
    }

    void showsItsTexts() {
        QFETCH(QString, text);
        GuiFixture fixture;
        // Without a link and without a billing address the list has nothing to show, which brings
        // up "No saved addresses."
        const Customer grace =
            storedCustomer(fixture, u"c-grace"_s, u"Grace"_s, u"Hopper"_s, std::nullopt);
        AddressHarness harness(fixture, grace);
        QTRY_VERIFY(harness.loaded());
        QVERIFY(shownTexts(harness.screen).contains(text));
        QVERIFY(!harness.list()->isVisibleTo(harness.screen));
    }

    // The billing address was never linked: it cannot be deactivated, and
    // making it the default service address links it.
    void anUnsavedBillingAddressIsLinkedByItsFirstChange() {
        GuiFixture fixture;
        const AdaWithAddresses data(fixture);
        AddressHarness harness(fixture, data.ada);
        QTRY_VERIFY(harness.loaded());
        const QStringList before = databaseDump(fixture.database.connection());

        harness.choose(u"Billing"_s, u"deactivateAddressAction"_s);
        // Compared without waiting: the refusal comes during the click, before any work is handed
        // to the executor.
        QCOMPARE(harness.message(),
                 u"Choose another default billing address before deactivating this one."_s);
        QVERIFY(harness.loaded());
        QCOMPARE(databaseDump(fixture.database.connection()), before);

        harness.choose(u"Billing"_s, u"setDefaultServiceAction"_s);
        // The new link takes "Billing" as its label and becomes the default, and Home drops from 1
        // to 0, since a customer keeps one default service address.
        QTRY_COMPARE(storedLinks(fixture), (QStringList{u"a-box|Billing|1|1"_s, u"a-cabin||0|0"_s,
                                                        u"a-home|Home|0|1"_s}));
        QTRY_VERIFY(harness.loaded());
        QCOMPARE(harness.message(), QString());
        // The address is now saved under the label "Billing", so the title still finds it, and it
        // carries both marks.
        QCOMPARE(harness.rowData(u"Billing"_s, list_row::chips).toStringList(),
                 (QStringList{u"Default service"_s, u"Default billing"_s}));
    }

    void onlyTheFirstActiveAddressBecomesTheDefault() {
        GuiFixture fixture;
        const Address shed =
            storedAddress(fixture, u"a-shed"_s, u"1 Shed Rd"_s, u"Peoria"_s, u"IL"_s, u"61602"_s);
        const Customer grace =
            storedCustomer(fixture, u"c-grace"_s, u"Grace"_s, u"Hopper"_s, std::nullopt);
        // The shed is linked but inactive, so it must not count as an earlier address when Office
        // is added.
        fixture.jobs.linkServiceAddress({grace.customer_id, shed, u"Shed"_s, false, false});
        AddressHarness harness(fixture, grace);
        QTRY_VERIFY(harness.loaded());

        // The spaces around the inputs and the lower-case state must be gone from what is stored:
        // " Office " becomes "Office" and " il" becomes "IL".
        for (const QString& label : {u" Office "_s, u"Rental"_s}) {
            click(harness.screen, u"addAddressButton"_s);
            QTRY_VERIFY(harness.dialog());
            fillDialog(harness.dialog(), label, u" 1 Main St "_s, u"Chicago "_s, u" il"_s,
                       u"60601 "_s);
            click(harness.dialog(), u"saveAddressButton"_s);
            // The dialog closes once the address is written; the page then reloads, and the next
            // round may not start before that.
            QTRY_VERIFY(!harness.dialog());
            QTRY_VERIFY(harness.loaded());
        }

        // New addresses get ids the test does not know, so they are found by leaving out the shed.
        // Sorted by label, Office is rows[0] and Rental rows[1], the order in which they were
        // added.
        const auto rows =
            storedRows(fixture, "SELECT a.*, csa.label, csa.is_default, csa.active FROM"
                                " customer_service_address csa JOIN address a USING"
                                " (address_id) WHERE a.address_id <> 'a-shed' ORDER BY"
                                " csa.label;");
        QCOMPARE(rows.size(), std::size_t(2));
        // Both rounds expect the same instant, as the test does not move the fixture's clock.
        const QString now = instantText(fixture.clock.now());
        for (const auto& row : rows) {
            QCOMPARE(
                QStringList({storedText(row, "address_line_1"), storedText(row, "address_line_2"),
                             storedText(row, "address_line_3"), storedText(row, "city"),
                             storedText(row, "state"), storedText(row, "postal_code"),
                             storedText(row, "created_at"), storedText(row, "updated_at")}),
                (QStringList{u"1 Main St"_s, QString(), QString(), u"Chicago"_s, u"IL"_s,
                             u"60601"_s, now, now}));
        }
        QCOMPARE(storedText(rows[0], "label"), u"Office"_s);
        // Office was the first active address and became the default; Rental came second and did
        // not take the mark away.
        QCOMPARE(rows[0].at("is_default").get<int>(), 1);
        QCOMPARE(storedText(rows[1], "label"), u"Rental"_s);
        QCOMPARE(rows[1].at("is_default").get<int>(), 0);
    }

    // Editing the billing address changes its row; jobs keep their copies.
    void editingAnAddressLeavesJobsAsTheyWere() {
        GuiFixture fixture;
        const AdaWithAddresses data(fixture);
        // The job gets its own copies of both addresses; the billing copy is the one the edit
        // below must leave alone.
        storedJob(fixture, data.ada, u"10004"_s, data.home, data.home.created_at, data.box);
        const auto jobsBefore = storedRows(fixture, "SELECT * FROM job;");
        AddressHarness harness(fixture, data.ada);
        QTRY_VERIFY(harness.loaded());

        harness.choose(u"Billing"_s, u"editAddressAction"_s);
        QTRY_VERIFY(harness.dialog());
        QCOMPARE(harness.dialog()->windowTitle(), u"Edit saved address"_s);
        // The dialog opens with the stored values, and typing replaces them instead of adding to
        // them.
        QCOMPARE(input(harness.dialog(), u"addressLine1Field"_s)->text(), u"PO Box 9"_s);
        typeInto(harness.dialog(), u"addressLine1Field"_s, u"PO Box 10"_s);
        click(harness.dialog(), u"saveAddressButton"_s);
        // The content is hidden as soon as a change starts, so this wait ends after the write and
        // the reload.
        QTRY_VERIFY(harness.loaded());

        const auto box = storedRows(fixture, "SELECT * FROM address WHERE address_id = 'a-box';");
        QCOMPARE(storedText(box.at(0), "address_line_1"), u"PO Box 10"_s);
        // An edit keeps the creation instant and moves only the update instant to the clock's
        // time.
        QCOMPARE(storedText(box.at(0), "created_at"), instantText(data.box.created_at));
        QCOMPARE(storedText(box.at(0), "updated_at"), instantText(fixture.clock.now()));
        QCOMPARE(storedRows(fixture, "SELECT * FROM job;"), jobsBefore);
        // Saving the edit also links the billing address, active and not default; Home stays the
        // default.
        QCOMPARE(storedLinks(fixture),
                 (QStringList{u"a-box|Billing|0|1"_s, u"a-cabin||0|0"_s, u"a-home|Home|1|1"_s}));
    }

    void aDeactivatedDefaultStaysUnmarkedWhenReactivated() {
        GuiFixture fixture;
        const AdaWithAddresses data(fixture);
        AddressHarness harness(fixture, data.ada);
        QTRY_VERIFY(harness.loaded());

        harness.choose(u"Home"_s, u"deactivateAddressAction"_s);
        // Deactivating clears both flags at once, from "1|1" to "0|0", so an inactive address is
        // not left as the default.
        QTRY_COMPARE(storedLinks(fixture), (QStringList{u"a-cabin||0|0"_s, u"a-home|Home|0|0"_s}));
        QTRY_VERIFY(harness.loaded());
        QVERIFY(harness.rowData(u"Home"_s, list_row::dimmed).toBool());

        harness.choose(u"Home"_s, u"reactivateAddressAction"_s);
        // Only the active flag returns. Home is now the sole active address and still not the
        // default, unlike a newly added first address.
        QTRY_COMPARE(storedLinks(fixture), (QStringList{u"a-cabin||0|0"_s, u"a-home|Home|0|1"_s}));
        QTRY_VERIFY(harness.loaded());
        QCOMPARE(harness.rowData(u"Home"_s, list_row::chips).toStringList(), QStringList());
    }

    // The held customer carries inputs nobody saved (as from job edit): only
    // the billing choice and the save instant reach the stored row.
    void billingAnInactiveAddressReactivatesItAndReturnsTheChoice() {
        GuiFixture fixture;
        const AdaWithAddresses data(fixture);
        const QString storedBefore = storedCustomerRow(fixture);
        // A copy with changed name and email, so that the screen's customer and the stored row
        // differ from the start.
        Customer held = data.ada;
        held.first_name = u"Augusta"_s;
        held.email = u"unsaved@example.com"_s;
        AddressHarness harness(fixture, held);
        QTRY_VERIFY(harness.loaded());

        harness.choose(u"Address"_s, u"setDefaultBillingAction"_s);
        // The cabin's active flag goes from 0 to 1 while Home remains the default service address.
        QTRY_COMPARE(storedLinks(fixture), (QStringList{u"a-cabin||0|1"_s, u"a-home|Home|1|1"_s}));
        QTRY_VERIFY(harness.loaded());
        // The expected row is the old one with two values replaced in its JSON text. Had the held
        // name or email been written, the texts would differ.
        QString expected = storedBefore;
        expected.replace(u"\"billing_address_id\":\"a-box\""_s,
                         u"\"billing_address_id\":\"a-cabin\""_s);
        // Relies on the exact update instant that storedCustomer writes. If that changes, nothing
        // is replaced here and the comparison fails.
        expected.replace(u"\"updated_at\":\"2025-01-10T09:00:00.000Z\""_s,
                         u"\"updated_at\":\""_s + instantText(fixture.clock.now()) + u'"');
        QCOMPARE(storedCustomerRow(fixture), expected);
        QCOMPARE(harness.rowData(u"Address"_s, list_row::chips).toStringList(),
                 QStringList{u"Default billing"_s});
        QVERIFY(!harness.rowData(u"Address"_s, list_row::dimmed).toBool());
        // No longer anyone's billing address and not saved: it leaves the list.
        QCOMPARE(harness.list()->model()->rowCount(), 2);

        click(harness.screen, u"backButton"_s);
        QVERIFY(!harness.stack.hasPages());
        // The returned customer keeps its unsaved name and email and takes over just the two
        // values that were stored, so the caller loses no input.
        held.billing_address_id = u"a-cabin"_s;
        held.updated_at = fixture.clock.now();
        QCOMPARE(harness.reported, std::vector<Customer>{held});
    }

    void theDialogKeepsIncompleteAddresses_data() {
        QTest::addColumn<QString>("field");
        QTest::newRow("no city") << u"addressCityField"_s;
        QTest::newRow("blank line 1") << u"addressLine1Field"_s;
        QTest::newRow("no state") << u"addressStateField"_s;
        QTest::newRow("no ZIP") << u"addressZipField"_s;
    }

    void theDialogKeepsIncompleteAddresses() {
        QFETCH(QString, field);
        GuiFixture fixture;
        const AdaWithAddresses data(fixture);
        AddressHarness harness(fixture, data.ada);
        QTRY_VERIFY(harness.loaded());
        const QStringList before = databaseDump(fixture.database.connection());

        click(harness.screen, u"addAddressButton"_s);
        QTRY_VERIFY(harness.dialog());
        AddressEditDialog* dialog = harness.dialog();
        QCOMPARE(dialog->windowTitle(), u"Add saved address"_s);
        QCOMPARE(dialog->width(), 520);
        fillDialog(dialog, u"Office"_s, u"1 Main St"_s, u"Chicago"_s, u"IL"_s, u"60601"_s);
        // The address is complete until this step, so the refusal can come only from the field
        // under test. Two spaces count as empty.
        typeInto(dialog, field, u"  "_s);
        click(dialog, u"saveAddressButton"_s);

        // Read right after the click: the dialog checks its inputs itself and does not wait for
        // the executor.
        QCOMPARE(dialog->findChild<QLabel*>(u"messageLabel"_s)->text(),
                 u"Complete the required address fields."_s);
        QVERIFY(dialog->findChild<QLabel*>(u"messageLabel"_s)->isVisible());
        QVERIFY(dialog->isVisible());
        QCOMPARE(harness.dialog(), dialog);
        QCOMPARE(databaseDump(fixture.database.connection()), before);

        click(dialog, u"cancelButton"_s);
        QTRY_VERIFY(!harness.dialog());
        QVERIFY(harness.loaded());
        // Lets anything that was queued run first, so the dump would show a write that came late.
        finishPendingWork(fixture.executor);
        QCOMPARE(databaseDump(fixture.database.connection()), before);
    }

    void dialogShowsItsTexts_data() {
        QTest::addColumn<QString>("text");
        for (const QString& text : {u"Add saved address"_s, u"Label (Home, Office, Rental, etc.)"_s,
                                    u"Address line 1 *"_s, u"Address line 2"_s, u"City *"_s,
                                    u"State *"_s, u"ZIP *"_s, u"Cancel"_s, u"Save address"_s}) {
            QTest::newRow(qPrintable(text)) << text;
        }
    }

    void dialogShowsItsTexts() {
        QFETCH(QString, text);
        // No address means that one is being added, so the title is "Add saved address" and not
        // the one for editing.
        AddressEditDialog dialog(std::nullopt);
        QVERIFY(shownTexts(&dialog).contains(text));
    }

    // A failed write keeps the list as it was and says which change failed.
    void aFailedChangeShowsItsMessage_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message");
        // Each row pairs a change with a row whose menu offers it, since choose() stops the run on
        // an entry that is not there.
        QTest::newRow("edit") << u"Home"_s << u"editAddressAction"_s
                              << u"The saved address could not be updated."_s;
        QTest::newRow("default service") << u"Billing"_s << u"setDefaultServiceAction"_s
                                         << u"The default service address could not be changed."_s;
        QTest::newRow("default billing") << u"Address"_s << u"setDefaultBillingAction"_s
                                         << u"The default billing address could not be changed."_s;
        QTest::newRow("status") << u"Home"_s << u"deactivateAddressAction"_s
                                << u"The saved address status could not be changed."_s;
    }

    void aFailedChangeShowsItsMessage() {
        QFETCH(QString, row);
        QFETCH(QString, action);
        QFETCH(QString, message);
        GuiFixture fixture;
        const AdaWithAddresses data(fixture);
        AddressHarness harness(fixture, data.ada);
        QTRY_VERIFY(harness.loaded());
        const QStringList rows = harness.rows();
        const QStringList before = databaseDump(fixture.database.connection());

        // Closed after the list has loaded, so the page is filled and only the write can fail.
        fixture.connection.setOpen(false);
        harness.choose(row, action);
        // Choosing Edit only opens the dialog; the write that is meant to fail starts with its
        // Save button.
        if (action == u"editAddressAction"_s) {
            QTRY_VERIFY(harness.dialog());
            click(harness.dialog(), u"saveAddressButton"_s);
        }
        QTRY_COMPARE(harness.message(), message);
        QVERIFY(harness.loaded());
        QCOMPARE(harness.rows(), rows);
        // Back and Add are disabled during a change, so a failure has to enable them again or the
        // user would be stuck on the page.
        QVERIFY(harness.screen->backButton()->isEnabled());
        QVERIFY(harness.screen->findChild<QPushButton*>(u"addAddressButton"_s)->isEnabled());
        // The dump is read through fixture.database, so it works although fixture.connection is
        // closed.
        QCOMPARE(databaseDump(fixture.database.connection()), before);

        click(harness.screen, u"backButton"_s);
        // The customer is handed back unchanged: in the default billing row, the choice that was
        // not stored must not reach the caller.
        QCOMPARE(harness.reported, std::vector<Customer>{data.ada});
    }

    // Another desk rewrites the address after the list was read here: the
    // edit is refused with the store's sentence, nothing is written, and the
    // dialog stays open with what was typed.
    void anAddressChangedElsewhereKeepsWhatWasTyped() {
        GuiFixture fixture;
        const AdaWithAddresses data(fixture);
        AddressHarness harness(fixture, data.ada);
        QTRY_VERIFY(harness.loaded());
        Address elsewhere = data.home;
        elsewhere.postal_code = u"62704"_s;
        elsewhere.updated_at = data.home.updated_at + std::chrono::hours(2);
        // Stored behind the screen's back; the list still holds the address as first read, with
        // ZIP 62701 and the older update instant.
        fixture.jobs.saveAddress(elsewhere);
        // Taken after the other desk's save, so that change belongs to the state that must stay as
        // it is.
        const QStringList before = databaseDump(fixture.database.connection());

        harness.choose(u"Home"_s, u"editAddressAction"_s);
        QTRY_VERIFY(harness.dialog());
        AddressEditDialog* dialog = harness.dialog();
        typeInto(dialog, u"addressLabelField"_s, u"Main house"_s);
        typeInto(dialog, u"addressLine1Field"_s, u"14 Elm St"_s);
        click(dialog, u"saveAddressButton"_s);
        const QString refusal =
            u"This address was changed at another desk. Reload it to see the changes."_s;
        QTRY_COMPARE(harness.message(), refusal);

        finishPendingWork(fixture.executor);
        QCOMPARE(databaseDump(fixture.database.connection()), before);
        // The same object, not a new dialog that happens to be open, so the typed values were not
        // rebuilt from the store.
        QCOMPARE(harness.dialog(), dialog);
        // The refusal appears in the dialog as well as on the page, where the line above waited
        // for it.
        QCOMPARE(dialog->findChild<QLabel*>(u"messageLabel"_s)->text(), refusal);
        QCOMPARE(input(dialog, u"addressLabelField"_s)->text(), u"Main house"_s);
        QCOMPARE(input(dialog, u"addressLine1Field"_s)->text(), u"14 Elm St"_s);
        QVERIFY(dialog->findChild<QPushButton*>(u"saveAddressButton"_s)->isEnabled());
        QVERIFY(harness.screen->backButton()->isEnabled());
    }

    void aFailedLoadSaysSo() {
        GuiFixture fixture;
        const AdaWithAddresses data(fixture);
        // Closed before the screen is made, so its first read already fails.
        fixture.connection.setOpen(false);
        AddressHarness harness(fixture, data.ada);
        QTRY_COMPARE(harness.message(), u"Saved addresses could not be loaded."_s);
        // The page leaves its loading state after a failure too, so the user sees the message and
        // can go back.
        QVERIFY(harness.loaded());
    }

    // While its write runs nothing can start another or take the page away;
    // afterwards the list is loaded again.
    void aRunningChangeHoldsThePage() {
        GuiFixture fixture;
        const AdaWithAddresses data(fixture);
        AddressHarness harness(fixture, data.ada);
        QTRY_VERIFY(harness.loaded());
        // The button belongs to the page and not to its rows, so the pointer stays good across the
        // reload.
        auto* add = harness.screen->findChild<QPushButton*>(u"addAddressButton"_s);
        {
            // The block limits the hold: its end lets the write run, and the checks after it see
            // the finished change.
            ExecutorHold hold(fixture.executor);
            harness.choose(u"Address"_s, u"reactivateAddressAction"_s);
            // No wait here: the page goes into its loading state during the click itself.
            QVERIFY(!harness.loaded());
            QVERIFY(harness.screen->findChild<ProgressRing*>(u"loadingIndicator"_s)
                        ->isVisibleTo(harness.screen));
            QVERIFY(!add->isEnabled());
            QVERIFY(!harness.screen->backButton()->isEnabled());
            // click() does nothing on a disabled button, so the page stays on the stack and
            // reports nothing.
            harness.screen->backButton()->click();
            QVERIFY(harness.stack.hasPages());
            QVERIFY(harness.reported.empty());
        }
        QTRY_VERIFY(harness.loaded());
        QVERIFY(add->isEnabled());
        QVERIFY(harness.screen->backButton()->isEnabled());
        QVERIFY(!harness.rowData(u"Address"_s, list_row::dimmed).toBool());
    }

    void closedWhileLoadingTakesNoResult() {
        GuiFixture fixture;
        const AdaWithAddresses data(fixture);
        // Both objects are held by pointers because the order of their ends matters: the screen
        // goes first, and the load it started runs after that.
        auto hold = std::make_unique<ExecutorHold>(fixture.executor);
        auto harness = std::make_unique<AddressHarness>(fixture, data.ada);
        QVERIFY(!harness->loaded());
        harness.reset();
        hold.reset();
        // Nothing is compared; the test passes if the late result finds no screen and the program
        // lives on.
        finishPendingWork(fixture.executor);
    }

    void closedWhileWritingStillWrites() {
        GuiFixture fixture;
        const AdaWithAddresses data(fixture);
        auto harness = std::make_unique<AddressHarness>(fixture, data.ada);
        QTRY_VERIFY(harness->loaded());
        {
            ExecutorHold hold(fixture.executor);
            harness->choose(u"Address"_s, u"setDefaultBillingAction"_s);
            // The page is destroyed while its write is still queued. The hold ends with the block,
            // after that, so the write runs without a page.
            harness.reset();
        }
        finishPendingWork(fixture.executor);
        // Both parts of the change were stored, the reactivated link here and the customer's
        // billing address below. A change that has begun does not depend on the page that started
        // it.
        QCOMPARE(storedLinks(fixture), (QStringList{u"a-cabin||0|1"_s, u"a-home|Home|1|1"_s}));
        QCOMPARE(
            storedText(storedRows(fixture, "SELECT * FROM customer;").at(0), "billing_address_id"),
            u"a-cabin"_s);
    }

    // Job entry opens the screen for its selected customer and, when it
    // returns, shows that customer again with its addresses reloaded.
    void jobEntryManagesTheSelectedCustomersAddresses() {
        GuiFixture fixture;
        const AdaWithAddresses data(fixture);
        SectionWithPages section;
        // Job entry gets the stack because it pushes the address page on it itself; no harness is
        // used here.
        auto* entry = new JobEntryScreen(fixture.services(), section.stack);
        section.stack.push(entry);
        const auto manage = [entry] {
            return entry->findChild<QPushButton*>(u"manageAddressesButton"_s);
        };
        // There is nobody to manage addresses for until a customer has been picked from the
        // matches.
        QVERIFY(!manage()->isVisibleTo(entry));
        typeInto(entry, u"customerSearchField"_s, u"Lovelace"_s);
        click(entry, u"findButton"_s);
        auto* matches = entry->findChild<QListView*>(u"customerMatchList"_s);
        QTRY_COMPARE(matches->model()->rowCount(), 1);
        QTest::mouseClick(matches->viewport(), Qt::LeftButton, {},
                          matches->visualRect(matches->model()->index(0, 0)).center());
        QTRY_VERIFY(manage()->isVisibleTo(entry));
        QCOMPARE(manage()->text(), u"Manage saved addresses"_s);
        QCOMPARE(entry->findChild<QLabel*>(u"customerBillingLabel"_s)->text(),
                 u"Billing: PO Box 9, Shelbyville, IL 62565"_s);

        click(entry, u"manageAddressesButton"_s);
        // The cast gives null if another kind of page is on top, so the check below also proves
        // which page was opened.
        auto* screen = qobject_cast<CustomerAddressScreen*>(section.stack.topPage());
        QVERIFY(screen);
        auto* list = screen->findChild<QListView*>(u"savedAddressList"_s);
        QTRY_COMPARE(list->model()->rowCount(), 3);
        // Row 0 is Home, the first of the saved addresses. The click opens its menu, which holds
        // the action triggered below.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(0, 0)).center());
        screen->findChild<QAction*>(u"setDefaultBillingAction"_s)->trigger();
        // Waits for the write and the reload: the PO box was listed only as the billing address,
        // so it goes and two rows remain.
        QTRY_COMPARE(list->model()->rowCount(), 2);
        click(screen, u"backButton"_s);

        QCOMPARE(section.stack.topPage(), entry);
        // The label changes when job entry has loaded the addresses again, which takes a moment
        // after the page is back on top.
        QTRY_COMPARE(entry->findChild<QLabel*>(u"customerBillingLabel"_s)->text(),
                     u"Billing: 12 Elm St, Springfield, IL 62701"_s);
        // The drop-down's value is an address id, so the new billing address is selected as well
        // as shown.
        QCOMPARE(entry->findChild<OutlinedDropDown*>(u"billToDropDown"_s)->currentValue(),
                 QVariant(u"a-home"_s));
    }
};

// Makes the class known to the test runner. The moc output is included here because the Q_OBJECT
// class lives in a .cpp file.
TOLVANE_TEST_CLASS(CustomerAddressScreenTest)
#include "customer_address_screen_test.moc"
