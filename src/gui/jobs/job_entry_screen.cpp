#include "gui/jobs/job_entry_screen.h"

#include "gui/database_executor.h"
#include "gui/deliver.h"
#include "gui/jobs/address_fields.h"
#include "gui/jobs/customer_address_screen.h"
#include "gui/jobs/customer_match_model.h"
#include "gui/jobs/job_screen_texts.h"
#include "gui/widgets/activating_list_view.h"
#include "gui/widgets/brief_notice.h"
#include "gui/widgets/buttons.h"
#include "gui/widgets/card_frame.h"
#include "gui/widgets/centered_page.h"
#include "gui/widgets/column_layout.h"
#include "gui/widgets/common_texts.h"
#include "gui/widgets/list_row_delegate.h"
#include "gui/widgets/outlined_drop_down.h"
#include "gui/widgets/outlined_text_area.h"
#include "gui/widgets/outlined_text_field.h"
#include "gui/widgets/text_style.h"
#include "jobs/customer_job_repository.h"
#include "jobs/job_status.h"
#include "scheduling/scheduling_repository.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace tolvane {

using namespace Qt::StringLiterals;

namespace {

constexpr int entryFormWidth = 760;
// Matches beyond this many rows scroll inside their list.
constexpr int visibleMatchRows = 5;

using CustomerAddresses = std::pair<std::vector<CustomerServiceAddress>, std::optional<Address>>;

QLabel* entryHeading(const char16_t* text, const QString& objectName, QWidget* parent) {
    QLabel* label =
        styledLabel(QString::fromUtf16(text), TextStyle::sectionHeading, objectName, parent);
    label->setContentsMargins(0, 12, 0, 0);
    return label;
}

QString addressChoiceText(const QString& label, const char16_t* fallback, const Address& address) {
    return (label.isEmpty() ? QString::fromUtf16(fallback) : label) +
           QString::fromUtf16(labelSeparator) + address.address_line_1 + u", "_s + address.city;
}

std::optional<QString> chosenAddressId(const OutlinedDropDown* dropDown) {
    const QVariant value = dropDown->currentValue();
    return value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
}

} // namespace

JobEntryScreen::JobEntryScreen(WorkspaceServices services, PageStack& pages, QWidget* parent,
                               std::optional<ScheduledSlot> slot)
    : StackedPage(u"jobEntryScreen"_s, QString(), parent)
    , m_services(services)
    , m_pages(pages)
    , m_slot(slot) {
    setTitle(saveText());
    m_form = new QWidget;
    m_form->setObjectName(u"jobEntryForm"_s);
    auto* form = column(m_form, 12);
    if (m_slot) {
        auto* appointment = styledLabel(scheduledSlotText(*m_slot), TextStyle::title,
                                        u"appointmentLabel"_s, m_form);
        form->addWidget(appointment);
    }
    m_manageAddresses = makeButton(QString::fromUtf16(manageSavedAddressesText),
                                   u"manageAddressesButton"_s, ButtonKind::outlined, m_form);

    // Finding an existing customer.
    m_finding = new QWidget(m_form);
    m_search = textField(u"customerSearchField"_s, customerSearchLabel, m_finding);
    auto* find =
        makeButton(QString::fromUtf16(findText), u"findButton"_s, ButtonKind::filled, m_finding);
    auto* newCustomer = makeButton(QString::fromUtf16(newCustomerText), u"newCustomerButton"_s,
                                   ButtonKind::outlined, m_finding);
    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(12);
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(find, 0, Qt::AlignBottom);
    searchRow->addWidget(newCustomer, 0, Qt::AlignBottom);
    m_matches = new CustomerMatchModel(this);
    m_matchList = new ActivatingListView(m_finding);
    m_matchList->setObjectName(u"customerMatchList"_s);
    m_matchList->setModel(m_matches);
    m_matchList->setItemDelegate(new ListRowDelegate(0, m_matchList));
    m_matchList->setUniformItemSizes(true);
    m_matchList->setFrameShape(QFrame::StyledPanel);
    m_matchList->hide();
    auto* finding = column(m_finding);
    finding->addLayout(searchRow);
    finding->addWidget(m_matchList);

    // A new customer.
    m_newCustomer = new QWidget(m_form);
    m_firstName = textField(u"firstNameField"_s, firstNameLabel, m_newCustomer);
    m_lastName = textField(u"lastNameField"_s, lastNameLabel, m_newCustomer);
    m_primaryPhone = textField(u"primaryPhoneField"_s, primaryPhoneLabel, m_newCustomer);
    m_secondaryPhone = textField(u"secondaryPhoneField"_s, secondaryPhoneLabel, m_newCustomer);
    m_email = textField(u"emailField"_s, emailLabel, m_newCustomer);
    auto* names = new QHBoxLayout;
    names->setSpacing(12);
    names->addWidget(m_firstName);
    names->addWidget(m_lastName);
    auto* newCustomerLayout = column(m_newCustomer);
    newCustomerLayout->addLayout(names);
    newCustomerLayout->addWidget(m_primaryPhone);
    newCustomerLayout->addWidget(m_secondaryPhone);
    newCustomerLayout->addWidget(m_email);

    // The selected customer.
    m_selected = new QWidget(m_form);
    auto* customerCard = new CardFrame(m_selected);
    customerCard->setContentsMargins(16, 12, 8, 12);
    m_selectedName =
        styledLabel(QString(), TextStyle::title, u"selectedCustomerName"_s, customerCard);
    m_selectedContact =
        styledLabel(QString(), TextStyle::secondary, u"selectedCustomerContact"_s, customerCard);
    auto* change = makeButton(QString::fromUtf16(changeText), u"changeCustomerButton"_s,
                              ButtonKind::text, customerCard);
    auto* nameColumn = new QVBoxLayout;
    nameColumn->setSpacing(2);
    nameColumn->addWidget(m_selectedName);
    nameColumn->addWidget(m_selectedContact);
    auto* cardRow = new QHBoxLayout(customerCard);
    cardRow->setContentsMargins(0, 0, 0, 0);
    cardRow->addLayout(nameColumn, 1);
    cardRow->addWidget(change, 0, Qt::AlignVCenter);
    m_selectedBilling =
        styledLabel(QString(), TextStyle::body, u"customerBillingLabel"_s, m_selected);
    m_selectedBilling->setWordWrap(true);
    m_billTo = new OutlinedDropDown(u"billToDropDown"_s, QString::fromUtf16(billThisJobToLabel),
                                    m_selected);
    auto* selected = column(m_selected);
    selected->addWidget(customerCard);
    selected->addWidget(m_selectedBilling);
    selected->addWidget(m_billTo);

    // Service property, billing address and job.
    m_details = new QWidget(m_form);
    m_newProperty = new QWidget(m_details);
    m_propertyLabel = textField(u"propertyLabelField"_s, propertyLabelLabel, m_newProperty);
    m_propertyLabel->setText(QString::fromUtf16(defaultPropertyLabel));
    m_serviceFields = new AddressFields(u"service"_s, m_newProperty);
    m_useSavedProperty = makeButton(QString::fromUtf16(useSavedPropertyText),
                                    u"useSavedPropertyButton"_s, ButtonKind::text, m_newProperty);
    auto* newProperty = column(m_newProperty);
    newProperty->addWidget(m_propertyLabel);
    newProperty->addWidget(m_serviceFields);
    newProperty->addWidget(m_useSavedProperty, 0, Qt::AlignLeft);

    m_savedProperty = new QWidget(m_details);
    m_serviceAddress = new OutlinedDropDown(
        u"serviceAddressDropDown"_s, QString::fromUtf16(serviceAddressLabel), m_savedProperty);
    auto* addProperty = makeButton(QString::fromUtf16(addAnotherPropertyText),
                                   u"addPropertyButton"_s, ButtonKind::text, m_savedProperty);
    auto* savedProperty = column(m_savedProperty);
    savedProperty->addWidget(m_serviceAddress);
    savedProperty->addWidget(addProperty, 0, Qt::AlignLeft);

    m_billingSame = new QCheckBox(QString::fromUtf16(billingSameAsServiceText), m_details);
    m_billingSame->setObjectName(u"billingSameCheckBox"_s);
    m_billingSame->setChecked(true);
    m_billing = new QWidget(m_details);
    m_billingFields = new AddressFields(u"billing"_s, m_billing);
    auto* billing = column(m_billing);
    billing->addWidget(entryHeading(billingAddressHeading, u"billingAddressHeading"_s, m_billing));
    billing->addWidget(m_billingFields);

    m_contractId = textField(u"contractIdField"_s, orderContractIdLabel, m_details);
    m_applianceType = textField(u"applianceTypeField"_s, applianceTypeLabel, m_details);
    m_applianceBrand = textField(u"applianceBrandField"_s, applianceBrandLabel, m_details);
    m_reportedProblem = new OutlinedTextArea(
        u"reportedProblemField"_s, QString::fromUtf16(reportedProblemLabel), 2, m_details);
    m_notes = new OutlinedTextArea(u"notesField"_s, QString::fromUtf16(notesLabel), 3, m_details);
    auto* appliance = new QHBoxLayout;
    appliance->setSpacing(12);
    appliance->addWidget(m_applianceType);
    appliance->addWidget(m_applianceBrand);

    auto* details = column(m_details);
    details->addWidget(
        entryHeading(servicePropertyHeading, u"servicePropertyHeading"_s, m_details));
    details->addWidget(m_newProperty);
    details->addWidget(m_savedProperty);
    details->addWidget(m_billingSame);
    details->addWidget(m_billing);
    details->addWidget(entryHeading(jobHeading, u"jobHeading"_s, m_details));
    details->addWidget(m_contractId);
    details->addLayout(appliance);
    details->addWidget(m_reportedProblem);
    details->addWidget(m_notes);

    // The save button stays in reach, so saving too early explains what is missing.
    m_saveButton = makeButton(saveText(), u"saveButton"_s, ButtonKind::filled, m_form);
    m_message = styledLabel(QString(), TextStyle::error, u"messageLabel"_s, m_form);
    m_message->setWordWrap(true);
    m_message->hide();

    form->addWidget(m_manageAddresses, 0, Qt::AlignLeft);
    form->addWidget(entryHeading(customerHeading, u"customerHeading"_s, m_form));
    form->addWidget(m_finding);
    form->addWidget(m_newCustomer);
    form->addWidget(m_selected);
    form->addWidget(m_details);
    form->addSpacing(8);
    form->addWidget(m_saveButton, 0, Qt::AlignLeft);
    form->addWidget(m_message);
    setBody(centeredPage(m_form, entryFormWidth, Qt::AlignTop));

    setFocusProxy(m_search);
    connect(m_search, &OutlinedTextField::submitted, this, &JobEntryScreen::searchCustomers);
    connect(find, &QPushButton::clicked, this, &JobEntryScreen::searchCustomers);
    connect(newCustomer, &QPushButton::clicked, this, &JobEntryScreen::startNewCustomer);
    connect(m_matchList, &ActivatingListView::rowActivated, this,
            [this](const QModelIndex& index) { selectCustomer(m_matches->match(index.row())); });
    connect(change, &QPushButton::clicked, this, &JobEntryScreen::changeCustomer);
    connect(m_manageAddresses, &QPushButton::clicked, this, &JobEntryScreen::manageAddresses);
    connect(m_useSavedProperty, &QPushButton::clicked, this,
            [this] { setEnteringNewProperty(false); });
    connect(addProperty, &QPushButton::clicked, this, [this] { setEnteringNewProperty(true); });
    connect(m_billingSame, &QCheckBox::toggled, this, &JobEntryScreen::showLayout);
    connect(m_saveButton, &QPushButton::clicked, this, &JobEntryScreen::save);
    showLayout();
}

void JobEntryScreen::goBack() {
    if (!m_saving)
        finish(false);
}

void JobEntryScreen::searchCustomers() {
    const QString query = m_search->text().trimmed();
    if (query.isEmpty()) {
        showMessage(QString::fromUtf16(enterCustomerSearchMessage));
        return;
    }
    const int number = ++m_searchCounter;
    deliver(this, m_services.executor.run([&repository = m_services.customerJobs, query] {
        return repository.searchCustomers(query);
    }),
            [this, number](std::vector<Customer> matches) {
                // Only the newest search counts, and only while still finding.
                if (number != m_searchCounter || m_selectedCustomer || m_newCustomerMode)
                    return;
                showMessage(matches.empty() ? QString::fromUtf16(noCustomersMatchMessage)
                                            : QString());
                m_matches->setMatches(std::move(matches));
                showLayout();
            });
}

void JobEntryScreen::selectCustomer(const Customer& customer) {
    const int choice = ++m_customerChoice;
    deliver(this,
            m_services.executor.run([&repository = m_services.customerJobs,
                                     customerId = customer.customer_id]() -> CustomerAddresses {
                auto saved = repository.listServiceAddresses(customerId, true);
                return {std::move(saved), repository.findBillingAddress(customerId)};
            }),
            // A failed load leaves the choice as it was.
            [this, choice, customer](CustomerAddresses addresses) {
                if (choice == m_customerChoice)
                    showSelectedCustomer(customer, std::move(addresses.first),
                                         std::move(addresses.second));
            });
}

void JobEntryScreen::showSelectedCustomer(const Customer& customer,
                                          std::vector<CustomerServiceAddress> saved,
                                          std::optional<Address> billing) {
    m_selectedCustomer = customer;
    m_newCustomerMode = false;
    m_matches->setMatches({});
    m_savedAddresses = std::move(saved);
    m_customerBillingAddress = std::move(billing);
    m_enteringNewProperty = m_savedAddresses.empty();
    fillAddressChoices();
    m_selectedName->setText(customerNameText(customer));
    m_selectedContact->setText(customerContactText(customer));
    if (m_customerBillingAddress) {
        const Address& address = *m_customerBillingAddress;
        m_selectedBilling->setText(QString::fromUtf16(billingAddressPrefix) +
                                   address.address_line_1 + u", "_s + address.city + u", "_s +
                                   address.state + u' ' + address.postal_code);
    }
    showMessage(QString());
    showLayout();
}

void JobEntryScreen::fillAddressChoices() {
    m_serviceAddress->clear();
    m_billTo->clear();
    for (const CustomerServiceAddress& saved : m_savedAddresses) {
        m_serviceAddress->addItem(
            addressChoiceText(saved.label, propertyFallbackLabel, saved.address),
            saved.address.address_id);
        m_billTo->addItem(
            addressChoiceText(saved.label, servicePropertyFallbackLabel, saved.address),
            saved.address.address_id);
    }
    if (m_customerBillingAddress &&
        m_billTo->comboBox()->findData(m_customerBillingAddress->address_id) < 0) {
        m_billTo->addItem(QString::fromUtf16(billingItemPrefix) +
                              m_customerBillingAddress->address_line_1 + u", "_s +
                              m_customerBillingAddress->city,
                          m_customerBillingAddress->address_id);
    }
    m_billTo->setCurrentValue(
        m_customerBillingAddress ? QVariant(m_customerBillingAddress->address_id) : QVariant());
    // The default property first, else the first one.
    const auto defaultAddress =
        std::find_if(m_savedAddresses.begin(), m_savedAddresses.end(),
                     [](const CustomerServiceAddress& saved) { return saved.is_default; });
    if (defaultAddress != m_savedAddresses.end())
        m_serviceAddress->setCurrentValue(defaultAddress->address.address_id);
    else if (!m_savedAddresses.empty())
        m_serviceAddress->setCurrentValue(m_savedAddresses.front().address.address_id);
    else
        m_serviceAddress->setCurrentValue(QVariant());
}

void JobEntryScreen::startNewCustomer() {
    ++m_customerChoice;
    m_selectedCustomer.reset();
    m_newCustomerMode = true;
    m_matches->setMatches({});
    m_savedAddresses.clear();
    m_customerBillingAddress.reset();
    fillAddressChoices();
    m_enteringNewProperty = true;
    showMessage(QString());
    showLayout();
    m_firstName->setFocus();
}

void JobEntryScreen::changeCustomer() {
    ++m_customerChoice;
    m_selectedCustomer.reset();
    showLayout();
    m_search->setFocus();
}

void JobEntryScreen::manageAddresses() {
    if (!m_selectedCustomer || m_saving)
        return;
    auto* addresses = new CustomerAddressScreen(m_services, *m_selectedCustomer);
    // The customer comes back with its latest billing choice; its addresses
    // and both address choices start over.
    connect(addresses, &CustomerAddressScreen::finished, this,
            [this](const Customer& customer) { selectCustomer(customer); });
    m_pages.push(addresses);
}

void JobEntryScreen::setEnteringNewProperty(bool entering) {
    m_enteringNewProperty = entering;
    showLayout();
}

void JobEntryScreen::showLayout() {
    const bool selected = m_selectedCustomer.has_value();
    m_manageAddresses->setVisible(selected);
    m_finding->setVisible(!selected && !m_newCustomerMode);
    m_matchList->setVisible(m_matches->rowCount() > 0);
    if (m_matches->rowCount() > 0) {
        const int rowHeight = m_matchList->sizeHintForRow(0);
        m_matchList->setFixedHeight(std::min(m_matches->rowCount(), visibleMatchRows) * rowHeight +
                                    2 * m_matchList->frameWidth());
    }
    m_newCustomer->setVisible(m_newCustomerMode);
    m_selected->setVisible(selected);
    m_selectedBilling->setVisible(m_customerBillingAddress.has_value());
    m_billTo->setVisible(!m_savedAddresses.empty() || m_customerBillingAddress.has_value());

    m_details->setVisible(selected || m_newCustomerMode);
    const bool newPropertyInputs = m_savedAddresses.empty() || m_enteringNewProperty;
    m_newProperty->setVisible(newPropertyInputs);
    m_useSavedProperty->setVisible(!m_savedAddresses.empty());
    m_savedProperty->setVisible(!newPropertyInputs);
    m_billingSame->setVisible(m_newCustomerMode);
    m_billing->setVisible(m_newCustomerMode && !m_billingSame->isChecked());
}

JobEntryDraft JobEntryScreen::draft() const {
    return JobEntryDraft{
        .selectedCustomer = m_selectedCustomer,
        .newCustomerMode = m_newCustomerMode,
        .firstName = m_firstName->text(),
        .lastName = m_lastName->text(),
        .primaryPhone = m_primaryPhone->text(),
        .secondaryPhone = m_secondaryPhone->text(),
        .email = m_email->text(),
        .savedAddresses = m_savedAddresses,
        .customerBillingAddress = m_customerBillingAddress,
        .selectedServiceAddressId = chosenAddressId(m_serviceAddress),
        .selectedBillToAddressId = chosenAddressId(m_billTo),
        .enteringNewProperty = m_enteringNewProperty,
        .propertyLabel = m_propertyLabel->text(),
        .service = m_serviceFields->input(),
        .billing = m_billingFields->input(),
        .billingSameAsService = m_billingSame->isChecked(),
        .contractId = m_contractId->text(),
        .applianceType = m_applianceType->text(),
        .applianceBrand = m_applianceBrand->text(),
        .reportedProblem = m_reportedProblem->text(),
        .notes = m_notes->text(),
    };
}

void JobEntryScreen::save() {
    if (m_saving)
        return;
    const JobEntryDraft entered = draft();
    if (const auto message = jobEntryValidationMessage(entered)) {
        showMessage(*message);
        return;
    }
    setSaving(true);
    showMessage(QString());
    // Everything the save writes comes from this moment's inputs and instant.
    deliver(
        this,
        m_services.executor.run([&repository = m_services.customerJobs,
                                 &scheduling = m_services.scheduling, entered, slot = m_slot,
                                 now = m_services.clock.now()] {
            const int status = slot ? JobStatus::scheduled().code : JobStatus::deferred().code;
            JobBundle bundle = buildJobEntryBundle(entered, now, status);
            bundle.job.job_number = repository.nextJobNumber();
            if (slot) {
                scheduling.createScheduledJobBundle(newAppointment(bundle.job.job_id, slot->date,
                                                                   slot->period,
                                                                   slot->capacityOverride, now),
                                                    bundle);
            } else {
                repository.createJobBundle(bundle);
            }
            return bundle.job.job_number;
        }),
        [this](const QString& jobNumber) {
            // Posted on the window, so it stays while the opener shows again.
            BriefNotice::post(this, QString::fromUtf16(jobCreatedPrefix) + jobNumber +
                                        QString::fromUtf16(jobCreatedSuffix));
            finish(true);
        },
        [this] {
            // Every input stays for another attempt.
            setSaving(false);
            showMessage(QString::fromUtf16(jobNotCreatedMessage));
        });
}

void JobEntryScreen::setSaving(bool saving) {
    m_saving = saving;
    m_form->setEnabled(!saving);
    setBackEnabled(!saving);
    m_saveButton->setText(saving ? QString::fromUtf16(creatingText) : saveText());
}

QString JobEntryScreen::saveText() const {
    return QString::fromUtf16(m_slot ? createScheduledJobText : createDeferredJobText);
}

void JobEntryScreen::finish(bool jobCreated) {
    if (m_finished)
        return;
    m_finished = true;
    emit finished(jobCreated);
    leave();
}

void JobEntryScreen::showMessage(const QString& message) {
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
}

} // namespace tolvane
