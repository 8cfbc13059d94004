#include "gui/jobs/job_entry_draft.h"
#include "gui/jobs/job_entry_screen.h"
#include "gui/jobs/job_screen_texts.h"
#include "gui/widgets/brief_notice.h"
#include "gui/widgets/outlined_drop_down.h"
#include "gui/widgets/outlined_text_area.h"
#include "job_screens_support.h"
#include "storage/calendar_date.h"
#include "support/test_registry.h"

#include <QCheckBox>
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

using Json = nlohmann::ordered_json;

// Job entry opened from a section, with what it reports when it leaves.
struct JobEntryHarness : SectionWithPages {
    explicit JobEntryHarness(GuiFixture& fixture, std::optional<ScheduledSlot> slot = std::nullopt)
        : entry(new JobEntryScreen(fixture.services(), stack, nullptr, slot)) {
        QObject::connect(entry, &JobEntryScreen::finished,
                         [this](bool jobCreated) { reported.push_back(jobCreated); });
        stack.push(entry);
    }

    QString message() const {
        auto* label = entry->findChild<QLabel*>(u"messageLabel"_s);
        return label->isVisibleTo(entry) ? label->text() : QString();
    }
    bool shows(const QString& name) const {
        auto* widget = entry->findChild<QWidget*>(name);
        return widget && widget->isVisibleTo(entry);
    }
    OutlinedDropDown* dropDown(const QString& name) const {
        return entry->findChild<OutlinedDropDown*>(name);
    }

    QPointer<JobEntryScreen> entry;
    std::vector<bool> reported;
};

void typeAddress(QWidget* entry, const QString& prefix, const QString& line1, const QString& city,
                 const QString& state, const QString& zip) {
    typeInto(entry, prefix + u"Line1Field"_s, line1);
    typeInto(entry, prefix + u"CityField"_s, city);
    typeInto(entry, prefix + u"StateField"_s, state);
    typeInto(entry, prefix + u"ZipField"_s, zip);
}

void typeIntoArea(QWidget* entry, const QString& name, const QString& text) {
    auto* area = entry->findChild<OutlinedTextArea*>(name);
    QVERIFY2(area, qPrintable(name));
    QTest::keyClicks(area->input(), text);
}

// Grace Hopper with her cabin, typed with stray spaces and a lower-case state.
void typeNewCustomer(QWidget* entry) {
    click(entry, u"newCustomerButton"_s);
    typeInto(entry, u"firstNameField"_s, u"  Grace "_s);
    typeInto(entry, u"lastNameField"_s, u" Hopper"_s);
    typeInto(entry, u"primaryPhoneField"_s, u" 555-0199 "_s);
    typeInto(entry, u"emailField"_s, u" grace@example.com"_s);
    typeInto(entry, u"propertyLabelField"_s, u" Cabin "_s);
    typeAddress(entry, u"service"_s, u" 7 Oak Ave "_s, u"Capital City "_s, u" il"_s, u"62702 "_s);
}

void typeJob(QWidget* entry) {
    typeInto(entry, u"contractIdField"_s, u" W-1234 "_s);
    typeInto(entry, u"applianceTypeField"_s, u"Washer "_s);
    typeInto(entry, u"applianceBrandField"_s, u" Maytag"_s);
    typeIntoArea(entry, u"reportedProblemField"_s, u" Leaks "_s);
    typeIntoArea(entry, u"notesField"_s, u"Gate code 4411 "_s);
}

// Finds the customer by the query and picks the first match.
void selectCustomer(JobEntryHarness& harness, const QString& query) {
    typeInto(harness.entry, u"customerSearchField"_s, query);
    click(harness.entry, u"findButton"_s);
    auto* matches = harness.entry->findChild<QListView*>(u"customerMatchList"_s);
    QTRY_VERIFY(matches->model()->rowCount() > 0);
    matches->setCurrentIndex(matches->model()->index(0, 0));
    QTest::keyClick(matches, Qt::Key_Return);
    QTRY_VERIFY(harness.shows(u"selectedCustomerName"_s));
}

void saveAndWaitUntilLeft(JobEntryHarness& harness) {
    click(harness.entry, u"saveButton"_s);
    QTRY_COMPARE(harness.reported, std::vector<bool>{true});
    QVERIFY(!harness.stack.hasPages());
}

// The brief notice that the window shows once the page has left.
QString shownNotice(const JobEntryHarness& harness) {
    const auto* notice = harness.stack.window()->findChild<BriefNotice*>(u"briefNotice"_s);
    return notice ? notice->text() : QString();
}

Json onlyRow(GuiFixture& fixture, std::string_view sql) {
    const auto rows = storedRows(fixture, sql);
    if (rows.size() != 1)
        qFatal("expected one row, found %d", int(rows.size()));
    return rows.front();
}

QString dumped(const Json& row) {
    return QString::fromStdString(row.dump());
}

QString now(GuiFixture& fixture) {
    return instantText(fixture.clock.now());
}

// The job's copy of one of its addresses, as "line 1|line 2|line 3|city|state|ZIP|id".
QString jobAddressCopy(const Json& job, const char* prefix) {
    const std::string p = prefix;
    const auto text = [&](const std::string& column) {
        return QString::fromStdString(job.at(column).get<std::string>());
    };
    return QStringList{text(p + "_address_1"), text(p + "_address_2"), text(p + "_address_3"),
                       text(p + "_city"),      text(p + "_state"),     text(p + "_postal_code"),
                       text(p + "_address_id")}
        .join(u'|');
}

QString addressRowText(const Json& address) {
    return QStringList{storedText(address, "address_line_1"), storedText(address, "address_line_2"),
                       storedText(address, "address_line_3"), storedText(address, "city"),
                       storedText(address, "state"),          storedText(address, "postal_code"),
                       storedText(address, "address_id")}
        .join(u'|');
}

// Ada with her default home (also her billing address), an unlabelled cabin,
// and, in the variant, a separate PO box for billing.
struct AdaWithProperties {
    AdaWithProperties(GuiFixture& fixture, bool separateBilling) {
        home = storedAddress(fixture, u"a-home"_s, u"12 Elm St"_s, u"Springfield"_s, u"IL"_s,
                             u"62701"_s);
        cabin = storedAddress(fixture, u"a-cabin"_s, u"7 Oak Ave"_s, u"Capital City"_s, u"IL"_s,
                              u"62702"_s);
        box = storedAddress(fixture, u"a-box"_s, u"PO Box 9"_s, u"Shelbyville"_s, u"IL"_s,
                            u"62565"_s);
        ada = storedCustomer(fixture, u"c-ada"_s, u"Ada"_s, u"Lovelace"_s,
                             separateBilling ? u"a-box"_s : u"a-home"_s);
        linkAddress(fixture, ada, cabin, QString(), false);
        linkAddress(fixture, ada, home, u"Home"_s, true);
    }

    Address home;
    Address cabin;
    Address box;
    Customer ada;
};

} // namespace

class JobEntryScreenTest : public QObject {
    Q_OBJECT

private slots:
    void refusesIncompleteInputInOrderAndWritesNothing_data() {
        QTest::addColumn<int>("progress");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing entered") << 0 << u"Select an existing customer or create one."_s;
        QTest::newRow("new customer without names")
            << 1 << u"The customer first and last name are required."_s;
        QTest::newRow("first name only")
            << 2 << u"The customer first and last name are required."_s;
        QTest::newRow("no service address") << 3 << u"Complete the service address."_s;
        QTest::newRow("service address without ZIP") << 4 << u"Complete the service address."_s;
        QTest::newRow("billing address incomplete") << 5 << u"Complete the billing address."_s;
    }

    void refusesIncompleteInputInOrderAndWritesNothing() {
        QFETCH(int, progress);
        QFETCH(QString, message);
        GuiFixture fixture;
        JobEntryHarness harness(fixture);
        QWidget* entry = harness.entry;
        if (progress >= 1)
            click(entry, u"newCustomerButton"_s);
        if (progress >= 2)
            typeInto(entry, u"firstNameField"_s, u"Grace"_s);
        if (progress >= 3)
            typeInto(entry, u"lastNameField"_s, u"  "_s);
        if (progress >= 3)
            typeInto(entry, u"lastNameField"_s, u"Hopper"_s);
        if (progress >= 4)
            typeAddress(entry, u"service"_s, u"7 Oak Ave"_s, u"Capital City"_s, u"IL"_s, u" "_s);
        if (progress >= 5) {
            typeInto(entry, u"serviceZipField"_s, u"62702"_s);
            click(entry, u"billingSameCheckBox"_s);
            typeInto(entry, u"billingLine1Field"_s, u"PO Box 9"_s);
        }
        click(entry, u"saveButton"_s);

        QCOMPARE(harness.message(), message);
        QVERIFY(harness.stack.hasPages());
        QVERIFY(harness.reported.empty());
        QCOMPARE(storedCounts(fixture), StoredCounts{});
        if (progress >= 2)
            QCOMPARE(input(entry, u"firstNameField"_s)->text(), u"Grace"_s);
    }

    void aSavedPropertyMustBeChosen() {
        const Instant at = parseInstant(u"2025-01-10T09:00:00Z"_s);
        const Address home{u"a-home"_s, u"12 Elm St"_s, {}, {}, u"Springfield"_s,
                           u"IL"_s,     u"62701"_s,     at, at};
        JobEntryDraft draft;
        draft.selectedCustomer =
            Customer{u"c-ada"_s, u"Ada"_s, u"Lovelace"_s, {}, {}, {}, {}, at, at};
        draft.savedAddresses = {CustomerServiceAddress{u"c-ada"_s, home, u"Home"_s, true, true}};
        QCOMPARE(jobEntryValidationMessage(draft), std::optional(u"Select a service address."_s));
        draft.selectedServiceAddressId = u"a-gone"_s;
        QCOMPARE(jobEntryValidationMessage(draft), std::optional(u"Select a service address."_s));
        draft.selectedServiceAddressId = u"a-home"_s;
        QCOMPARE(jobEntryValidationMessage(draft), std::nullopt);
    }

    void newCustomerBilledAtTheServiceProperty() {
        GuiFixture fixture;
        JobEntryHarness harness(fixture);
        QCOMPARE(harness.entry->title(), u"Create deferred job"_s);
        typeNewCustomer(harness.entry);
        typeJob(harness.entry);
        saveAndWaitUntilLeft(harness);

        const Json address = onlyRow(fixture, "SELECT * FROM address;");
        const QString addressId = storedText(address, "address_id");
        QCOMPARE(addressRowText(address), u"7 Oak Ave|||Capital City|IL|62702|"_s + addressId);
        QCOMPARE(storedText(address, "created_at"), now(fixture));
        QCOMPARE(storedText(address, "updated_at"), now(fixture));

        const Json customer = onlyRow(fixture, "SELECT * FROM customer;");
        const QString customerId = storedText(customer, "customer_id");
        QCOMPARE(storedText(customer, "first_name"), u"Grace"_s);
        QCOMPARE(storedText(customer, "last_name"), u"Hopper"_s);
        QCOMPARE(storedText(customer, "primary_phone"), u"555-0199"_s);
        QCOMPARE(storedText(customer, "secondary_phone"), QString());
        QCOMPARE(storedText(customer, "email"), u"grace@example.com"_s);
        QCOMPARE(storedText(customer, "billing_address_id"), addressId);
        QCOMPARE(storedText(customer, "created_at"), now(fixture));

        const Json link = onlyRow(fixture, "SELECT * FROM customer_service_address;");
        QCOMPARE(storedText(link, "customer_id"), customerId);
        QCOMPARE(storedText(link, "address_id"), addressId);
        QCOMPARE(storedText(link, "label"), u"Cabin"_s);
        QCOMPARE(link.at("is_default").get<int>(), 1);
        QCOMPARE(link.at("active").get<int>(), 1);

        const Json job = onlyRow(fixture, "SELECT * FROM job;");
        QCOMPARE(storedText(job, "customer_id"), customerId);
        QCOMPARE(storedText(job, "job_number"), u"1000017"_s);
        QCOMPARE(shownNotice(harness), u"Job 1000017 created."_s);
        QCOMPARE(storedText(job, "original_job_number"), QString());
        QCOMPARE(storedText(job, "entry_source"), u"Manual"_s);
        QCOMPARE(job.at("current_status").get<int>(), 1);
        QCOMPARE(jobAddressCopy(job, "service"), addressRowText(address));
        QCOMPARE(jobAddressCopy(job, "billing"), addressRowText(address));
        QCOMPARE(storedText(job, "contract_id"), u"W-1234"_s);
        QCOMPARE(storedText(job, "appliance_type"), u"Washer"_s);
        QCOMPARE(storedText(job, "appliance_brand"), u"Maytag"_s);
        QCOMPARE(storedText(job, "reported_problem"), u"Leaks"_s);
        QCOMPARE(storedText(job, "notes"), u"Gate code 4411"_s);
        for (const char* empty : {"contract_source", "contract_authorization",
                                  "contract_deductible_type", "contract_charge_type",
                                  "contract_notes", "appliance_model", "appliance_serial_number"}) {
            QVERIFY2(storedText(job, empty).isEmpty(), empty);
        }
        QVERIFY(job.at("contract_limit_cents").is_null());
        QVERIFY(job.at("contract_deductible_cents").is_null());
        QCOMPARE(storedText(job, "created_at"), now(fixture));
        QCOMPARE(storedText(job, "updated_at"), now(fixture));
        // A deferred job has no appointment and no history.
        QCOMPARE(storedCounts(fixture).events, 0);
    }

    void newCustomerWithASeparateBillingAddress() {
        GuiFixture fixture;
        JobEntryHarness harness(fixture);
        typeNewCustomer(harness.entry);
        QVERIFY(!harness.shows(u"billingAddressFields"_s));
        click(harness.entry, u"billingSameCheckBox"_s);
        QVERIFY(harness.shows(u"billingAddressFields"_s));
        typeAddress(harness.entry, u"billing"_s, u"PO Box 9"_s, u"Shelbyville"_s, u"il "_s,
                    u"62565"_s);
        saveAndWaitUntilLeft(harness);

        const Json customer = onlyRow(fixture, "SELECT * FROM customer;");
        const Json billing = onlyRow(fixture, "SELECT a.* FROM address a JOIN customer c ON "
                                              "c.billing_address_id = a.address_id;");
        QCOMPARE(addressRowText(billing), u"PO Box 9|||Shelbyville|IL|62565|"_s +
                                              storedText(customer, "billing_address_id"));
        const auto links = storedRows(
            fixture, "SELECT l.label, l.is_default, a.address_line_1 FROM customer_service_address "
                     "l JOIN address a ON a.address_id = l.address_id ORDER BY l.label;");
        QCOMPARE(links.size(), std::size_t(2));
        QCOMPARE(dumped(links[0]),
                 uR"({"label":"Billing","is_default":0,"address_line_1":"PO Box 9"})"_s);
        QCOMPARE(dumped(links[1]),
                 uR"({"label":"Cabin","is_default":1,"address_line_1":"7 Oak Ave"})"_s);

        const Json job = onlyRow(fixture, "SELECT * FROM job;");
        QCOMPARE(jobAddressCopy(job, "billing"), addressRowText(billing));
        QCOMPARE(storedText(job, "service_address_1"), u"7 Oak Ave"_s);
    }

    void existingCustomerWithoutSavedAddressesGetsADefaultProperty() {
        GuiFixture fixture;
        const Customer ada =
            storedCustomer(fixture, u"c-ada"_s, u"Ada"_s, u"Lovelace"_s, std::nullopt);
        const Json before = onlyRow(fixture, "SELECT * FROM customer;");
        JobEntryHarness harness(fixture);
        selectCustomer(harness, u"lovelace"_s);

        QCOMPARE(harness.entry->findChild<QLabel*>(u"selectedCustomerContact"_s)->text(),
                 u"555-0100  ada@example.com"_s);
        QVERIFY(!harness.shows(u"customerBillingLabel"_s));
        QVERIFY(!harness.shows(u"billToDropDown"_s));
        QVERIFY(harness.shows(u"serviceLine1Field"_s));
        QVERIFY(!harness.shows(u"useSavedPropertyButton"_s));
        QVERIFY(!harness.shows(u"billingSameCheckBox"_s));
        typeAddress(harness.entry, u"service"_s, u"12 Elm St"_s, u"Springfield"_s, u"IL"_s,
                    u"62701"_s);
        saveAndWaitUntilLeft(harness);

        QCOMPARE(dumped(onlyRow(fixture, "SELECT * FROM customer;")), dumped(before));
        const Json link = onlyRow(fixture, "SELECT * FROM customer_service_address;");
        QCOMPARE(storedText(link, "label"), u"Home"_s);
        QCOMPARE(link.at("is_default").get<int>(), 1);
        const Json job = onlyRow(fixture, "SELECT * FROM job;");
        QCOMPARE(storedText(job, "customer_id"), ada.customer_id);
        // Without a billing address the job is billed at its service property.
        QCOMPARE(jobAddressCopy(job, "billing"), jobAddressCopy(job, "service"));
        QCOMPARE(storedText(job, "service_address_id"), storedText(link, "address_id"));
    }

    void existingCustomerStartsAtTheDefaultPropertyAndMayAddAnother() {
        GuiFixture fixture;
        AdaWithProperties stored(fixture, false);
        JobEntryHarness harness(fixture);
        selectCustomer(harness, u"ada"_s);

        QCOMPARE(harness.entry->findChild<QLabel*>(u"customerBillingLabel"_s)->text(),
                 u"Billing: 12 Elm St, Springfield, IL 62701"_s);
        OutlinedDropDown* service = harness.dropDown(u"serviceAddressDropDown"_s);
        QVERIFY(service->isVisibleTo(harness.entry));
        QCOMPARE(itemTexts(service), (QStringList{u"Home — 12 Elm St, Springfield"_s,
                                                  u"Property — 7 Oak Ave, Capital City"_s}));
        QCOMPARE(service->currentValue().toString(), u"a-home"_s);
        OutlinedDropDown* billTo = harness.dropDown(u"billToDropDown"_s);
        QCOMPARE(itemTexts(billTo), (QStringList{u"Home — 12 Elm St, Springfield"_s,
                                                 u"Service property — 7 Oak Ave, Capital City"_s}));
        QCOMPARE(billTo->currentValue().toString(), u"a-home"_s);

        click(harness.entry, u"addPropertyButton"_s);
        QVERIFY(harness.shows(u"serviceLine1Field"_s));
        QVERIFY(!service->isVisibleTo(harness.entry));
        typeInto(harness.entry, u"propertyLabelField"_s, u"Rental"_s);
        typeAddress(harness.entry, u"service"_s, u"3 Park Rd"_s, u"Decatur"_s, u"IL"_s, u"62521"_s);
        saveAndWaitUntilLeft(harness);

        const auto links = storedRows(
            fixture, "SELECT label, is_default FROM customer_service_address ORDER BY label;");
        QCOMPARE(links.size(), std::size_t(3));
        QCOMPARE(dumped(links[2]), uR"({"label":"Rental","is_default":0})"_s);
        QCOMPARE(dumped(links[1]), uR"({"label":"Home","is_default":1})"_s);
        const Json job = onlyRow(fixture, "SELECT * FROM job;");
        QCOMPARE(storedText(job, "service_address_1"), u"3 Park Rd"_s);
        QCOMPARE(storedText(job, "billing_address_id"), u"a-home"_s);
        QCOMPARE(storedCounts(fixture).customers, 1);
    }

    void theBillToChoiceBillsTheJobWithoutChangingTheCustomer() {
        GuiFixture fixture;
        AdaWithProperties stored(fixture, true);
        const Json before = onlyRow(fixture, "SELECT * FROM customer;");
        JobEntryHarness harness(fixture);
        selectCustomer(harness, u"555-0100"_s);

        OutlinedDropDown* billTo = harness.dropDown(u"billToDropDown"_s);
        QCOMPARE(itemTexts(billTo), (QStringList{u"Home — 12 Elm St, Springfield"_s,
                                                 u"Service property — 7 Oak Ave, Capital City"_s,
                                                 u"Billing — PO Box 9, Shelbyville"_s}));
        QCOMPARE(billTo->currentValue().toString(), u"a-box"_s);
        choose(billTo, u"Service property — 7 Oak Ave, Capital City"_s);
        saveAndWaitUntilLeft(harness);

        QCOMPARE(dumped(onlyRow(fixture, "SELECT * FROM customer;")), dumped(before));
        const Json job = onlyRow(fixture, "SELECT * FROM job;");
        QCOMPARE(jobAddressCopy(job, "billing"), u"7 Oak Ave|||Capital City|IL|62702|a-cabin"_s);
        QCOMPARE(jobAddressCopy(job, "service"), u"12 Elm St|||Springfield|IL|62701|a-home"_s);
        QCOMPARE(storedCounts(fixture).links, 2);
    }

    // Another save took the number between numbering and writing.
    void aTakenJobNumberStoresNothingAndKeepsTheInputs() {
        GuiFixture fixture;
        AdaWithProperties stored(fixture, false);
        storedJob(fixture, stored.ada, u"1000017"_s, stored.home, fixture.clock.now());
        const StoredCounts before = storedCounts(fixture);
        fixture.customerJobs.forceNextJobNumber(u"1000017"_s);
        JobEntryHarness harness(fixture);
        typeNewCustomer(harness.entry);
        typeJob(harness.entry);
        click(harness.entry, u"saveButton"_s);

        QTRY_COMPARE(harness.message(), u"The job could not be created."_s);
        QCOMPARE(storedCounts(fixture), before);
        QVERIFY(harness.reported.empty());
        QVERIFY(harness.stack.hasPages());
        auto* save = harness.entry->findChild<QPushButton*>(u"saveButton"_s);
        QVERIFY(save->isEnabled());
        QCOMPARE(save->text(), u"Create deferred job"_s);
        QVERIFY(harness.entry->backButton()->isEnabled());
        QCOMPARE(input(harness.entry, u"firstNameField"_s)->text(), u"  Grace "_s);
        QCOMPARE(input(harness.entry, u"applianceBrandField"_s)->text(), u" Maytag"_s);
    }

    void aSaveFreezesThePageAndUsesTheInputsAsTheyWere() {
        GuiFixture fixture;
        JobEntryHarness harness(fixture);
        typeNewCustomer(harness.entry);
        {
            ExecutorHold hold(fixture.executor);
            click(harness.entry, u"saveButton"_s);
            auto* save = harness.entry->findChild<QPushButton*>(u"saveButton"_s);
            QCOMPARE(save->text(), u"Creating…"_s);
            QVERIFY(!save->isEnabled());
            QVERIFY(!harness.entry->backButton()->isEnabled());
            for (const char16_t* name :
                 {u"firstNameField", u"serviceLine1Field", u"notesField", u"billingSameCheckBox"}) {
                QVERIFY2(!harness.entry->findChild<QWidget*>(QString::fromUtf16(name))->isEnabled(),
                         qPrintable(QString::fromUtf16(name)));
            }
            // Neither a change of the inputs nor the back action reaches the save.
            input(harness.entry, u"firstNameField"_s)->setText(u"Changed"_s);
            harness.entry->backButton()->click();
            QVERIFY(harness.stack.hasPages());
        }
        QTRY_COMPARE(harness.reported, std::vector<bool>{true});
        QCOMPARE(storedText(onlyRow(fixture, "SELECT * FROM customer;"), "first_name"), u"Grace"_s);
    }

    void closingWhileTheSaveIsHeldStillStoresTheJob() {
        GuiFixture fixture;
        auto harness = std::make_unique<JobEntryHarness>(fixture);
        typeNewCustomer(harness->entry);
        ExecutorHold hold(fixture.executor);
        click(harness->entry, u"saveButton"_s);
        harness.reset();
        hold.release();
        QCOMPARE(storedCounts(fixture).jobs, 1);
        QCoreApplication::processEvents();
    }

    void scheduledModeNamesItsSlot_data() {
        QTest::addColumn<int>("period");
        QTest::addColumn<bool>("capacityOverride");
        QTest::addColumn<QString>("line");
        QTest::newRow("morning") << int(AppointmentPeriod::morning) << false
                                 << u"Appointment: 3/7/2025 — Morning"_s;
        QTest::newRow("afternoon over capacity")
            << int(AppointmentPeriod::afternoon) << true
            << u"Appointment: 3/7/2025 — Afternoon (capacity override)"_s;
    }

    void scheduledModeNamesItsSlot() {
        QFETCH(int, period);
        QFETCH(bool, capacityOverride);
        QFETCH(QString, line);
        GuiFixture fixture;
        JobEntryHarness harness(
            fixture, ScheduledSlot{QDate(2025, 3, 7), AppointmentPeriod(period), capacityOverride});
        QCOMPARE(harness.entry->title(), u"Create scheduled job"_s);
        QCOMPARE(harness.entry->findChild<QLabel*>(u"appointmentLabel"_s)->text(), line);
        QCOMPARE(harness.entry->findChild<QPushButton*>(u"saveButton"_s)->text(),
                 u"Create scheduled job"_s);
        JobEntryHarness deferred(fixture);
        QVERIFY(!deferred.entry->findChild<QLabel*>(u"appointmentLabel"_s));
    }

    void scheduledSaveStoresTheJobWithItsAppointment_data() {
        QTest::addColumn<bool>("capacityOverride");
        QTest::newRow("within capacity") << false;
        QTest::newRow("over capacity") << true;
    }

    void scheduledSaveStoresTheJobWithItsAppointment() {
        QFETCH(bool, capacityOverride);
        GuiFixture fixture;
        JobEntryHarness harness(
            fixture,
            ScheduledSlot{QDate(2025, 3, 7), AppointmentPeriod::afternoon, capacityOverride});
        typeNewCustomer(harness.entry);
        typeJob(harness.entry);
        saveAndWaitUntilLeft(harness);

        const Json job = onlyRow(fixture, "SELECT * FROM job;");
        QCOMPARE(job.at("current_status").get<int>(), 2);
        QCOMPARE(shownNotice(harness), u"Job "_s + storedText(job, "job_number") + u" created."_s);
        QCOMPARE(storedText(job, "contract_id"), u"W-1234"_s);
        const Json appointment = onlyRow(fixture, "SELECT * FROM appointment;");
        const QString appointmentId = storedText(appointment, "appointment_id");
        QCOMPARE(storedText(appointment, "job_id"), storedText(job, "job_id"));
        QCOMPARE(storedText(appointment, "scheduled_date"), u"2025-03-07"_s);
        QCOMPARE(storedText(appointment, "period"), u"afternoon"_s);
        QCOMPARE(appointment.at("capacity_override").get<int>(), capacityOverride ? 1 : 0);
        QCOMPARE(appointment.at("active").get<int>(), 1);
        QCOMPARE(storedText(appointment, "disposition"), u"scheduled"_s);
        QCOMPARE(storedText(appointment, "created_at"), now(fixture));
        QCOMPARE(storedText(appointment, "updated_at"), now(fixture));
        const Json event = onlyRow(fixture, "SELECT * FROM job_event;");
        QCOMPARE(storedText(event, "event_id"), u"appointment-created:"_s + appointmentId);
        QCOMPARE(storedText(event, "job_id"), storedText(job, "job_id"));
        QCOMPARE(storedText(event, "status"), u"Scheduled"_s);
        // History dates are the local midnight of the day.
        QCOMPARE(storedText(event, "event_date"),
                 instantText(localMidnightInstant(QDate(2025, 3, 7))));
    }

    void aFailedScheduledSaveStoresNothing_data() {
        QTest::addColumn<bool>("takenNumber");
        QTest::newRow("job number taken") << true;
        QTest::newRow("no acting user for the history") << false;
    }

    void aFailedScheduledSaveStoresNothing() {
        QFETCH(bool, takenNumber);
        GuiFixture fixture;
        AdaWithProperties stored(fixture, false);
        storedJob(fixture, stored.ada, u"1000017"_s, stored.home, fixture.clock.now());
        if (takenNumber)
            fixture.customerJobs.forceNextJobNumber(u"1000017"_s);
        else
            fixture.jobs.clearActingUser();
        const StoredCounts before = storedCounts(fixture);
        JobEntryHarness harness(fixture,
                                ScheduledSlot{QDate(2025, 3, 7), AppointmentPeriod::morning, true});
        typeNewCustomer(harness.entry);
        click(harness.entry, u"saveButton"_s);

        QTRY_COMPARE(harness.message(), u"The job could not be created."_s);
        QCOMPARE(storedCounts(fixture), before);
        QVERIFY(storedRows(fixture, "SELECT * FROM appointment;").empty());
        QVERIFY(harness.reported.empty());
        QCOMPARE(harness.entry->findChild<QPushButton*>(u"saveButton"_s)->text(),
                 u"Create scheduled job"_s);
    }

    void customerSearchExplainsItself() {
        GuiFixture fixture;
        storedCustomer(fixture, u"c-odd"_s, u"<b>Bold</b>"_s, u"<i>Name</i>"_s, std::nullopt);
        JobEntryHarness harness(fixture);
        click(harness.entry, u"findButton"_s);
        QCOMPARE(harness.message(), u"Enter a customer name, phone, or email."_s);
        typeInto(harness.entry, u"customerSearchField"_s, u"nobody"_s);
        QTest::keyClick(input(harness.entry, u"customerSearchField"_s), Qt::Key_Return);
        QTRY_COMPARE(harness.message(), u"No existing customers match."_s);

        // A name that looks like markup stays a name.
        selectCustomer(harness, u"<b>"_s);
        QVERIFY(harness.message().isEmpty());
        auto* name = harness.entry->findChild<QLabel*>(u"selectedCustomerName"_s);
        QCOMPARE(name->textFormat(), Qt::PlainText);
        QCOMPARE(name->text(), u"<b>Bold</b> <i>Name</i>"_s);

        click(harness.entry, u"changeCustomerButton"_s);
        QVERIFY(harness.shows(u"customerSearchField"_s));
        QVERIFY(!harness.shows(u"customerMatchList"_s));
        QVERIFY(!harness.shows(u"servicePropertyHeading"_s));
    }
};

TOLVANE_TEST_CLASS(JobEntryScreenTest)
#include "job_entry_screen_test.moc"
