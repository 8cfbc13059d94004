#include "gui/jobs/customer_address_screen.h"
#include "gui/widgets/outlined_drop_down.h"
#include "gui/widgets/outlined_text_area.h"
#include "job_edit_support.h"
#include "support/database_dump.h"
#include "support/test_registry.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

namespace {

using Json = nlohmann::ordered_json;

Json storedJobRow(GuiFixture& fixture) {
    return storedRows(fixture, "SELECT * FROM job;").front();
}

// A stored value as its JSON text ("125050", "null").
QString storedValue(const Json& row, const char* column) {
    return QString::fromStdString(row.at(column).dump());
}

void fillArea(QWidget* screen, const QString& name, const QString& text) {
    auto* area = screen->findChild<OutlinedTextArea*>(name);
    QVERIFY2(area, qPrintable(name));
    area->setText(text);
}

} // namespace

class JobEditScreenTest : public QObject {
    Q_OBJECT

private slots:
    void showsItsTexts_data() {
        QTest::addColumn<QString>("text");
        for (const QString& text :
             {u"Edit job 1000017"_s,
              u"Appointment and history"_s,
              u"Billing"_s,
              u"Manage saved addresses"_s,
              u"Customer"_s,
              u"First name *"_s,
              u"Last name *"_s,
              u"Primary phone"_s,
              u"Secondary phone"_s,
              u"Email"_s,
              u"Job billing address"_s,
              u"Used for this job only; changes do not affect other jobs."_s,
              u"Address line 1 *"_s,
              u"Address line 2"_s,
              u"City *"_s,
              u"State *"_s,
              u"ZIP *"_s,
              u"Job service location"_s,
              u"Property label"_s,
              u"Service address line 1 *"_s,
              u"Service address line 2"_s,
              u"Service city *"_s,
              u"Service state *"_s,
              u"Service ZIP *"_s,
              u"Changes apply to this job only; the saved address is unchanged."_s,
              u"Job status"_s,
              u"Contract"_s,
              u"Contract source"_s,
              u"Order/contract ID"_s,
              u"Authorization"_s,
              u"Contract limit (dollars)"_s,
              u"Deductible (dollars)"_s,
              u"Deductible type"_s,
              u"Charge type"_s,
              u"Appliance and service details"_s,
              u"Appliance type"_s,
              u"Appliance brand"_s,
              u"Model"_s,
              u"Serial number"_s,
              u"Save changes"_s,
              u"Collapse section"_s})
            QTest::newRow(qPrintable(text)) << text;
    }

    void showsItsTexts() {
        QFETCH(QString, text);
        GuiFixture fixture;
        AdaJob ada(fixture);
        JobEditHarness harness(fixture, ada.loaded());
        waitLoaded(harness);
        QStringList texts = shownTexts(harness.screen);
        for (const auto* dropDown : harness.screen->findChildren<OutlinedDropDown*>())
            texts << dropDown->label();
        for (const auto* area : harness.screen->findChildren<OutlinedTextArea*>())
            texts << area->label();
        QVERIFY2(texts.contains(text), qPrintable(text));
    }

    void fillsTheInputsAndAddressChoices() {
        GuiFixture fixture;
        AdaJob ada(fixture);
        ada.job.contract_limit_cents = 125050;
        ada.job.contract_deductible_cents = -5;
        fixture.jobs.saveJob(ada.job);
        JobEditHarness harness(fixture, ada.loaded());
        QVERIFY(harness.loading());
        waitLoaded(harness);
        QCOMPARE(input(harness.screen, u"firstNameField"_s)->text(), u"Ada"_s);
        QCOMPARE(input(harness.screen, u"contractLimitField"_s)->text(), u"1250.50"_s);
        QCOMPARE(input(harness.screen, u"contractDeductibleField"_s)->text(), u"-0.05"_s);
        QCOMPARE(input(harness.screen, u"billingLine1Field"_s)->text(), u"PO Box 9"_s);
        QCOMPARE(input(harness.screen, u"serviceLine1Field"_s)->text(), u"12 Elm St"_s);
        QCOMPARE(input(harness.screen, u"propertyLabelField"_s)->text(), u"Home"_s);
        QCOMPARE(
            itemTexts(harness.dropDown(u"serviceAddressDropDown"_s)),
            (QStringList{u"Home — 12 Elm St, Springfield"_s, u"Cabin — 3 Lake Rd, Lakeside"_s}));
        // The billing address is not a saved one: it is offered under "Billing".
        QCOMPARE(itemTexts(harness.dropDown(u"billingChoiceDropDown"_s)),
                 (QStringList{u"Home — 12 Elm St, Springfield"_s, u"Cabin — 3 Lake Rd, Lakeside"_s,
                              u"Billing — PO Box 9, Shelbyville"_s}));
        QCOMPARE(harness.dropDown(u"billingChoiceDropDown"_s)->comboBox()->currentText(),
                 u"Billing — PO Box 9, Shelbyville"_s);
        QCOMPARE(itemTexts(harness.dropDown(u"statusDropDown"_s)),
                 (QStringList{u"Deferred"_s, u"Scheduled"_s, u"In process"_s, u"Completed"_s,
                              u"Canceled"_s}));
    }

    // The page reads the job as it is stored now, not as the list had it.
    void opensWithTheJobAsStored() {
        GuiFixture fixture;
        AdaJob ada(fixture);
        const JobSearchResult listed = ada.loaded();
        ada.job.current_status = 4;
        ada.job.notes = u"Fresh notes"_s;
        fixture.jobs.saveJob(ada.job);
        JobEditHarness harness(fixture, listed);
        waitLoaded(harness);
        QCOMPARE(harness.statusShown(), u"Completed"_s);
        QCOMPARE(harness.screen->findChild<OutlinedTextArea*>(u"notesField"_s)->text(),
                 u"Fresh notes"_s);
        click(harness.screen, u"saveButton"_s);
        QTRY_COMPARE(harness.reported, std::vector<bool>{true});
        QCOMPARE(storedCounts(fixture).events, 0);
        QCOMPARE(storedJobRow(fixture).at("current_status").get<int>(), 4);
    }

    void savingWithoutAStatusChangeWritesNoHistory() {
        GuiFixture fixture;
        AdaJob ada(fixture);
        JobEditHarness harness(fixture, ada.loaded());
        waitLoaded(harness);
        fixture.clock.set(parseInstant(u"2025-03-06T10:00:00Z"_s));
        typeInto(harness.screen, u"firstNameField"_s, u"  Augusta "_s);
        typeInto(harness.screen, u"serviceStateField"_s, u" il "_s);
        typeInto(harness.screen, u"propertyLabelField"_s, u"Main house"_s);
        typeInto(harness.screen, u"applianceModelField"_s, u" WF45 "_s);
        fillArea(harness.screen, u"notesField"_s, u"Call first"_s);
        click(harness.screen, u"saveButton"_s);
        QTRY_COMPARE(harness.reported, std::vector<bool>{true});
        QVERIFY(!harness.stack.hasPages());

        const Json job = storedJobRow(fixture);
        QCOMPARE(storedText(job, "notes"), u"Call first"_s);
        QCOMPARE(storedText(job, "appliance_model"), u"WF45"_s);
        QCOMPARE(storedText(job, "service_state"), u"IL"_s);
        // The unseen third lines stay as loaded.
        QCOMPARE(storedText(job, "service_address_3"), u"Rear door"_s);
        QCOMPARE(storedText(job, "billing_address_3"), u"Attn: Ada"_s);
        QCOMPARE(storedText(job, "created_at"), u"2025-01-10T09:00:00.000Z"_s);
        QCOMPARE(storedText(job, "updated_at"), u"2025-03-06T10:00:00.000Z"_s);
        const Json customer = storedRows(fixture, "SELECT * FROM customer;").front();
        QCOMPARE(storedText(customer, "first_name"), u"Augusta"_s);
        QCOMPARE(storedText(customer, "billing_address_id"), u"a-box"_s);
        QCOMPARE(storedText(customer, "updated_at"), u"2025-03-06T10:00:00.000Z"_s);
        // The property label is the saved address's, never the job's.
        QCOMPARE(storedText(storedRows(fixture, "SELECT label FROM customer_service_address "
                                                "WHERE address_id = 'a-elm';")
                                .front(),
                            "label"),
                 u"Home"_s);
        QCOMPARE(storedCounts(fixture).events, 0);
    }

    void contractAmounts_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("dollar sign and comma") << u"$1,250.50"_s << u"125050"_s;
        QTest::newRow("third decimal rounds") << u"12.345"_s << u"1235"_s;
        // Read as exact decimal text: 1.005 is 100.5 cents, half away from zero.
        QTest::newRow("exact half") << u"1.005"_s << u"101"_s;
        QTest::newRow("negative") << u"-20"_s << u"-2000"_s;
        QTest::newRow("blank") << u"  "_s << u"null"_s;
    }

    void contractAmounts() {
        QFETCH(QString, typed);
        GuiFixture fixture;
        AdaJob ada(fixture);
        ada.job.contract_limit_cents = 999;
        fixture.jobs.saveJob(ada.job);
        JobEditHarness harness(fixture, ada.loaded());
        waitLoaded(harness);
        typeInto(harness.screen, u"contractLimitField"_s, typed);
        click(harness.screen, u"saveButton"_s);
        QTRY_COMPARE(harness.reported, std::vector<bool>{true});
        QTEST(storedValue(storedJobRow(fixture), "contract_limit_cents"), "stored");
        QCOMPARE(storedValue(storedJobRow(fixture), "contract_deductible_cents"), u"null"_s);
    }

    // Each row breaks its rule and every later one: the first rule's message
    // shows, and nothing is written.
    void refusesInOrderAndWritesNothing_data() {
        QTest::addColumn<int>("firstBroken");
        QTest::addColumn<QString>("message");
        QTest::newRow("names") << 1 << u"The customer first and last name are required."_s;
        QTest::newRow("billing") << 2 << u"Complete the billing address."_s;
        QTest::newRow("service choice") << 3 << u"Select a service property."_s;
        QTest::newRow("service inputs") << 4 << u"Complete the job service location."_s;
        QTest::newRow("amounts") << 5 << u"Contract amounts must be valid numbers."_s;
    }

    void refusesInOrderAndWritesNothing() {
        QFETCH(int, firstBroken);
        GuiFixture fixture;
        AdaJob ada(fixture);
        if (firstBroken <= 3) {
            // The job's property is no longer an active saved address.
            fixture.jobs.linkServiceAddress(
                {ada.customer.customer_id, ada.elm, u"Home"_s, false, false});
        }
        JobEditHarness harness(fixture, ada.loaded());
        waitLoaded(harness);
        if (firstBroken <= 1)
            typeInto(harness.screen, u"lastNameField"_s, u"  "_s);
        if (firstBroken <= 2)
            typeInto(harness.screen, u"billingCityField"_s, QString());
        if (firstBroken == 4)
            typeInto(harness.screen, u"serviceZipField"_s, u" "_s);
        typeInto(harness.screen, u"contractDeductibleField"_s, u"ten"_s);
        const QStringList before = dump(fixture);

        click(harness.screen, u"saveButton"_s);
        QTEST(harness.message(), "message");
        QCOMPARE(dump(fixture), before);
        QVERIFY(harness.reported.empty());
        QVERIFY(harness.screen->findChild<QPushButton*>(u"saveButton"_s)->isEnabled());
    }

    // A job whose property was deactivated opens without one; choosing
    // another fills the inputs and lets the job be saved.
    void aDeactivatedPropertyMustBeReplaced() {
        GuiFixture fixture;
        AdaJob ada(fixture);
        fixture.jobs.linkServiceAddress(
            {ada.customer.customer_id, ada.elm, u"Home"_s, false, false});
        JobEditHarness harness(fixture, ada.loaded());
        waitLoaded(harness);
        QVERIFY(!harness.shows(u"serviceLine1Field"_s));
        QCOMPARE(harness.dropDown(u"serviceAddressDropDown"_s)->currentValue(), QVariant());
        click(harness.screen, u"saveButton"_s);
        QCOMPARE(harness.message(), u"Select a service property."_s);

        choose(harness.dropDown(u"serviceAddressDropDown"_s), u"Cabin — 3 Lake Rd, Lakeside"_s);
        QVERIFY(harness.shows(u"serviceLine1Field"_s));
        QCOMPARE(input(harness.screen, u"serviceLine1Field"_s)->text(), u"3 Lake Rd"_s);
        QCOMPARE(input(harness.screen, u"propertyLabelField"_s)->text(), u"Cabin"_s);
        click(harness.screen, u"saveButton"_s);
        QTRY_COMPARE(harness.reported, std::vector<bool>{true});
        QCOMPARE(storedText(storedJobRow(fixture), "service_address_id"), u"a-cabin"_s);
    }

    void noSavedPropertiesSaySo() {
        GuiFixture fixture;
        AdaJob ada(fixture);
        for (const Address& address : {ada.elm, ada.cabin})
            fixture.jobs.linkServiceAddress(
                {ada.customer.customer_id, address, QString(), false, false});
        JobEditHarness harness(fixture, ada.loaded());
        waitLoaded(harness);
        QVERIFY(harness.shows(u"noServiceLabel"_s));
        QCOMPARE(harness.screen->findChild<QLabel*>(u"noServiceLabel"_s)->text(),
                 u"No saved service properties are available."_s);
        QVERIFY(!harness.shows(u"serviceAddressDropDown"_s));
    }

    // Another saved address brings its own third line into the job's copy.
    void aChosenAddressBringsItsThirdLine() {
        GuiFixture fixture;
        AdaJob ada(fixture);
        JobEditHarness harness(fixture, ada.loaded());
        waitLoaded(harness);
        choose(harness.dropDown(u"serviceAddressDropDown"_s), u"Cabin — 3 Lake Rd, Lakeside"_s);
        choose(harness.dropDown(u"billingChoiceDropDown"_s), u"Cabin — 3 Lake Rd, Lakeside"_s);
        QCOMPARE(input(harness.screen, u"billingLine2Field"_s)->text(), u"Dock side"_s);
        click(harness.screen, u"saveButton"_s);
        QTRY_COMPARE(harness.reported, std::vector<bool>{true});
        const Json job = storedJobRow(fixture);
        for (const char* column : {"service_address_3", "billing_address_3"})
            QCOMPARE(storedText(job, column), u"Unit 4"_s);
        QCOMPARE(storedText(job, "billing_address_id"), u"a-cabin"_s);
        QCOMPARE(storedText(job, "service_city"), u"Lakeside"_s);
    }

    // Without a billing copy the job shows, and then stores, the customer's
    // billing address.
    void anEmptyBillingCopyTakesTheCustomersAddress() {
        GuiFixture fixture;
        AdaJob ada(fixture);
        ada.job.billing_address_id.reset();
        ada.job.billing_address_1.clear();
        ada.job.billing_city.clear();
        ada.job.billing_state.clear();
        ada.job.billing_postal_code.clear();
        fixture.jobs.saveJob(ada.job);
        JobEditHarness harness(fixture, ada.loaded());
        waitLoaded(harness);
        QCOMPARE(input(harness.screen, u"billingLine1Field"_s)->text(), u"PO Box 9"_s);
        click(harness.screen, u"saveButton"_s);
        QTRY_COMPARE(harness.reported, std::vector<bool>{true});
        const Json job = storedJobRow(fixture);
        QCOMPARE(storedText(job, "billing_address_1"), u"PO Box 9"_s);
        QCOMPARE(storedText(job, "billing_city"), u"Shelbyville"_s);
        QCOMPARE(storedText(job, "billing_address_id"), u"a-box"_s);
    }

    // Returning from the saved addresses loads them again and the address
    // inputs from the job, replacing unsaved edits to them.
    void returningFromSavedAddressesReloadsThem() {
        GuiFixture fixture;
        AdaJob ada(fixture);
        JobEditHarness harness(fixture, ada.loaded());
        waitLoaded(harness);
        typeInto(harness.screen, u"firstNameField"_s, u" Augusta "_s);
        typeInto(harness.screen, u"serviceLine1Field"_s, u"Typed over"_s);
        click(harness.screen, u"savedAddressesButton"_s);
        auto* addresses = qobject_cast<CustomerAddressScreen*>(harness.stack.topPage());
        QVERIFY(addresses);
        const auto* customerName = addresses->findChild<QLabel*>(u"customerNameLabel"_s);
        QCOMPARE(customerName->text(), u"Augusta Lovelace"_s);

        // The customer's billing choice moves to a new address there, stored
        // as the address screen stores it.
        const Address shop =
            storedAddress(fixture, u"a-shop"_s, u"8 Mill Ln"_s, u"Decatur"_s, u"IL"_s, u"62521"_s);
        linkAddress(fixture, ada.customer, shop, u"Shop"_s, false);
        fixture.jobs.setDefaultBillingAddress(
            {ada.customer.customer_id, shop, u"Shop"_s, false, true}, fixture.clock.now());
        Customer returned = ada.customer;
        returned.billing_address_id = u"a-shop"_s;
        harness.screen->savedAddressesClosed(returned);
        QTRY_VERIFY(!harness.loading());
        QCOMPARE(input(harness.screen, u"serviceLine1Field"_s)->text(), u"12 Elm St"_s);
        QCOMPARE(input(harness.screen, u"firstNameField"_s)->text(), u" Augusta "_s);
        QVERIFY(itemTexts(harness.dropDown(u"serviceAddressDropDown"_s))
                    .contains(u"Shop — 8 Mill Ln, Decatur"_s));
        click(harness.screen, u"saveButton"_s);
        QTRY_COMPARE(harness.reported, std::vector<bool>{true});
        QCOMPARE(storedText(storedRows(fixture, "SELECT * FROM customer;").front(),
                            "billing_address_id"),
                 u"a-shop"_s);
    }

    // The customer's billing choice moved after the list was read (job entry's
    // saved addresses, left without a job): the list's customer is stale, and
    // a save here keeps the choice as stored.
    void keepsTheBillingChoiceMadeSinceTheListWasRead() {
        GuiFixture fixture;
        AdaJob ada(fixture);
        const JobSearchResult listed = ada.loaded();
        fixture.jobs.setDefaultBillingAddress(
            {ada.customer.customer_id, ada.elm, u"Home"_s, true, true}, fixture.clock.now());
        JobEditHarness harness(fixture, listed);
        waitLoaded(harness);
        fillArea(harness.screen, u"notesField"_s, u"Call first"_s);
        click(harness.screen, u"saveButton"_s);
        QTRY_COMPARE(harness.reported, std::vector<bool>{true});
        const Json customer = storedRows(fixture, "SELECT * FROM customer;").front();
        QCOMPARE(storedText(customer, "billing_address_id"), u"a-elm"_s);
        QCOMPARE(storedText(storedJobRow(fixture), "notes"), u"Call first"_s);
    }

    void billingOpensOverTheJob() {
        GuiFixture fixture;
        AdaJob ada(fixture);
        JobEditHarness harness(fixture, ada.loaded());
        waitLoaded(harness);
        click(harness.screen, u"billingButton"_s);
        StackedPage* billing = harness.stack.topPage();
        QCOMPARE(billing->objectName(), u"billingScreen"_s);
        QCOMPARE(billing->title(), u"Billing · "_s + ada.loaded().job.job_number);
        click(billing, u"backButton"_s);
        QTRY_COMPARE(harness.stack.topPage(), harness.screen.data());
    }

    void aFoldedSectionKeepsItsInputs() {
        GuiFixture fixture;
        AdaJob ada(fixture);
        JobEditHarness harness(fixture, ada.loaded());
        waitLoaded(harness);
        QWidget* section = harness.screen->findChild<QWidget*>(u"contractSection"_s);
        auto* toggle = section->findChild<QToolButton*>(u"sectionToggle"_s);
        typeInto(harness.screen, u"contractSourceField"_s, u"Acme Warranty"_s);
        QCOMPARE(toggle->accessibleName(), u"Collapse section"_s);
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(!harness.shows(u"contractSourceField"_s));
        QCOMPARE(toggle->accessibleName(), u"Expand section"_s);
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(harness.shows(u"contractSourceField"_s));
        QCOMPARE(input(harness.screen, u"contractSourceField"_s)->text(), u"Acme Warranty"_s);
    }

    void aSaveFreezesThePageUntilItEnds() {
        GuiFixture fixture;
        AdaJob ada(fixture);
        JobEditHarness harness(fixture, ada.loaded());
        waitLoaded(harness);
        ExecutorHold hold(fixture.executor);
        click(harness.screen, u"saveButton"_s);
        auto* save = harness.screen->findChild<QPushButton*>(u"saveButton"_s);
        QCOMPARE(save->text(), u"Saving…"_s);
        QVERIFY(!save->isEnabled());
        QVERIFY(!harness.screen->backButton()->isEnabled());
        for (const QString& name :
             {u"historyButton"_s, u"billingButton"_s, u"savedAddressesButton"_s})
            QVERIFY(!harness.screen->findChild<QPushButton*>(name)->isEnabled());
        QVERIFY(!harness.screen->findChild<QWidget*>(u"jobEditForm"_s)->isEnabled());
        click(harness.screen, u"backButton"_s);
        QVERIFY(harness.stack.hasPages());
        hold.release();
        QTRY_COMPARE(harness.reported, std::vector<bool>{true});
    }

    void goingBackReportsNothingSaved() {
        GuiFixture fixture;
        AdaJob ada(fixture);
        JobEditHarness harness(fixture, ada.loaded());
        waitLoaded(harness);
        typeInto(harness.screen, u"firstNameField"_s, u"Augusta"_s);
        const QStringList before = dump(fixture);
        click(harness.screen, u"backButton"_s);
        QCOMPARE(harness.reported, std::vector<bool>{false});
        QCOMPARE(dump(fixture), before);
    }

    void closingWhileTheReadIsHeldIsHarmless() {
        GuiFixture fixture;
        AdaJob ada(fixture);
        ExecutorHold hold(fixture.executor);
        auto harness = std::make_unique<JobEditHarness>(fixture, ada.loaded());
        QVERIFY(harness->loading());
        click(harness->screen, u"backButton"_s);
        QCOMPARE(harness->reported, std::vector<bool>{false});
        harness.reset();
        hold.release();
        finishPendingWork(fixture.executor);
    }

    // The save that was under way completes even though the page is gone.
    // Another desk saves the job after it opened here: the save is refused
    // with the store's sentence, nothing is written, and every input stays as
    // typed for another attempt.
    void aJobChangedElsewhereKeepsWhatWasTyped_data() {
        QTest::addColumn<QString>("status");
        QTest::newRow("status kept") << QString();
        QTest::newRow("status changed") << u"Completed"_s;
    }

    void aJobChangedElsewhereKeepsWhatWasTyped() {
        QFETCH(QString, status);
        GuiFixture fixture;
        AdaJob ada(fixture);
        JobEditHarness harness(fixture, ada.loaded());
        waitLoaded(harness);
        Job elsewhere = ada.job;
        elsewhere.reported_problem = u"Door seal torn"_s;
        elsewhere.updated_at = parseInstant(u"2025-03-06T09:00:00Z"_s);
        fixture.jobs.saveJob(elsewhere);
        const QStringList before = databaseDump(fixture.database.connection());

        typeInto(harness.screen, u"firstNameField"_s, u"Augusta"_s);
        typeInto(harness.screen, u"applianceModelField"_s, u"WF45"_s);
        fillArea(harness.screen, u"notesField"_s, u"Call first"_s);
        if (!status.isEmpty()) {
            choose(harness.dropDown(u"statusDropDown"_s), status);
            QTRY_VERIFY(harness.dropDown(u"statusDropDown"_s)->isEnabled());
        }
        click(harness.screen, u"saveButton"_s);
        QTRY_COMPARE(harness.message(),
                     u"This job was changed at another desk. Reload it to see the changes."_s);

        QCOMPARE(databaseDump(fixture.database.connection()), before);
        QCOMPARE(input(harness.screen, u"firstNameField"_s)->text(), u"Augusta"_s);
        QCOMPARE(input(harness.screen, u"applianceModelField"_s)->text(), u"WF45"_s);
        QCOMPARE(harness.screen->findChild<OutlinedTextArea*>(u"notesField"_s)->text(),
                 u"Call first"_s);
        if (!status.isEmpty())
            QCOMPARE(harness.statusShown(), status);
        QVERIFY(harness.screen->findChild<QPushButton*>(u"saveButton"_s)->isEnabled());
        QVERIFY(harness.stack.hasPages());
        QVERIFY(harness.reported.empty());
    }

    void closingWhileTheSaveIsHeldStillSaves() {
        GuiFixture fixture;
        AdaJob ada(fixture);
        auto harness = std::make_unique<JobEditHarness>(fixture, ada.loaded());
        waitLoaded(*harness);
        choose(harness->dropDown(u"statusDropDown"_s), u"Completed"_s);
        QTRY_VERIFY(harness->dropDown(u"statusDropDown"_s)->isEnabled());
        ExecutorHold hold(fixture.executor);
        click(harness->screen, u"saveButton"_s);
        harness.reset();
        hold.release();
        finishPendingWork(fixture.executor);
        QCOMPARE(storedJobRow(fixture).at("current_status").get<int>(), 4);
        QCOMPARE(storedCounts(fixture).events, 1);
    }
};

TOLVANE_TEST_CLASS(JobEditScreenTest)
#include "job_edit_screen_test.moc"
