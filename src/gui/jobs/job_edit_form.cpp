/*
 * Builds the widget that holds the inputs of job edit and moves text between them and
 * JobEditInput. The constructor creates the sections in screen order and leaves both address
 * choices empty; setInput() then fills the text, while the option setters fill the drop-downs and
 * settle which service widgets are visible. Status and address choices travel outside
 * JobEditInput: the screen listens to the drop-downs, keeps the chosen codes and ids itself and
 * pushes a value back through showStatus() or the option setters. Nothing is validated or trimmed
 * here.
 */
#include "gui/jobs/job_edit_form.h"

#include "gui/jobs/address_fields.h"
#include "gui/jobs/job_edit_texts.h"
#include "gui/jobs/job_screen_texts.h"
#include "gui/widgets/collapsible_section.h"
#include "gui/widgets/common_texts.h"
#include "gui/widgets/divider.h"
#include "gui/widgets/outlined_drop_down.h"
#include "gui/widgets/outlined_text_area.h"
#include "gui/widgets/outlined_text_field.h"
#include "gui/widgets/text_style.h"
#include "gui/widgets/theme_colors.h"
#include "jobs/job_status.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tolvane {

using namespace Qt::StringLiterals;

namespace {

// The equal stretch of 1 shares the row evenly, so two fields get half the width each after the 12
// pixel gap. The layout has no parent yet; the caller must add it to another layout, which then
// owns it.
QHBoxLayout* sideBySide(std::initializer_list<QWidget*> widgets) {
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    for (QWidget* widget : widgets)
        row->addWidget(widget, 1);
    return row;
}

// A saved address labelled Home at 12 Oak St in Dayton reads as Home, the separator, then "12 Oak
// St, Dayton". An empty label is replaced by the fallback. The parentheses are needed because +
// binds tighter than the conditional operator.
QString optionText(const CustomerServiceAddress& saved, const char16_t* fallback) {
    return (saved.label.isEmpty() ? QString::fromUtf16(fallback) : saved.label) +
           QString::fromUtf16(labelSeparator) + saved.address.address_line_1 + u", "_s +
           saved.address.city;
}

// Rebuilds the list from nothing, so a second call leaves no old items behind. An item shows the
// text but carries the address id as its value, because two addresses may read the same.
void fillOptions(OutlinedDropDown* dropDown, const std::vector<CustomerServiceAddress>& options,
                 const char16_t* fallback, const std::optional<QString>& selected) {
    dropDown->clear();
    for (const CustomerServiceAddress& saved : options)
        dropDown->addItem(optionText(saved, fallback), saved.address.address_id);
    // Selection is by value, so it comes after the items are added. An invalid QVariant stands for
    // no selection.
    dropDown->setCurrentValue(selected ? QVariant(*selected) : QVariant());
}

} // namespace

JobEditForm::JobEditForm(QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"jobEditForm"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Adds a section below the previous one. The layout is still empty for the first, so six
    // sections get five dividers, and the order of the calls below is the order on screen.
    const auto section = [&](const QString& name, const char16_t* title) {
        if (layout->count() > 0)
            layout->addWidget(divider(this));
        auto* part = new CollapsibleSection(name, QString::fromUtf16(title), this);
        layout->addWidget(part);
        return part;
    };

    CollapsibleSection* customer = section(u"customerSection"_s, customerHeading);
    // The parent for the fields created next. It moves on to the billing, service, contract and
    // appliance content in turn; the status section has one input and names its content directly.
    QWidget* in = customer->content();
    m_firstName = textField(u"firstNameField"_s, firstNameLabel, in);
    m_lastName = textField(u"lastNameField"_s, lastNameLabel, in);
    m_primaryPhone = textField(u"primaryPhoneField"_s, primaryPhoneLabel, in);
    m_secondaryPhone = textField(u"secondaryPhoneField"_s, secondaryPhoneLabel, in);
    m_email = textField(u"emailField"_s, emailLabel, in);
    customer->contentLayout()->addLayout(sideBySide({m_firstName, m_lastName}));
    customer->contentLayout()->addWidget(m_primaryPhone);
    customer->contentLayout()->addWidget(m_secondaryPhone);
    customer->contentLayout()->addWidget(m_email);

    CollapsibleSection* billing = section(u"billingSection"_s, jobBillingAddressHeading);
    in = billing->content();
    auto* billingNote = styledLabel(QString::fromUtf16(billingForThisJobText), TextStyle::secondary,
                                    u"billingNoteLabel"_s, in);
    billingNote->setWordWrap(true);
    m_billingChoice = new OutlinedDropDown(u"billingChoiceDropDown"_s,
                                           QString::fromUtf16(useSavedBillingLabel), in);
    m_billing = new AddressFields(u"billing"_s, in);
    billing->contentLayout()->addWidget(billingNote);
    billing->contentLayout()->addWidget(m_billingChoice);
    billing->contentLayout()->addWidget(m_billing);

    CollapsibleSection* service = section(u"serviceSection"_s, jobServiceLocationHeading);
    in = service->content();
    m_noService = styledLabel(QString::fromUtf16(noSavedServiceText), TextStyle::secondary,
                              u"noServiceLabel"_s, in);
    m_serviceChoice = new OutlinedDropDown(u"serviceAddressDropDown"_s,
                                           QString::fromUtf16(serviceAddressRequiredLabel), in);
    // The property label, address fields and note share one container, so showServiceSelected()
    // hides them with a single call while the drop-down above stays in place.
    m_serviceDetails = new QWidget(in);
    m_propertyLabel = textField(u"propertyLabelField"_s, propertyLabelShortLabel, m_serviceDetails);
    m_service = new AddressFields(u"service"_s, m_serviceDetails,
                                  {serviceLine1Label, serviceLine2Label, serviceCityLabel,
                                   serviceStateLabel, serviceZipLabel});
    auto* serviceNote = styledLabel(QString::fromUtf16(serviceForThisJobText), TextStyle::secondary,
                                    u"serviceNoteLabel"_s, m_serviceDetails);
    serviceNote->setWordWrap(true);
    auto* details = new QVBoxLayout(m_serviceDetails);
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(12);
    details->addWidget(m_propertyLabel);
    details->addWidget(m_service);
    details->addWidget(serviceNote);
    // The notice and the drop-down take turns: setServiceOptions() shows the first when there are
    // no options and the second when there are some.
    service->contentLayout()->addWidget(m_noService);
    service->contentLayout()->addWidget(m_serviceChoice);
    service->contentLayout()->addWidget(m_serviceDetails);

    CollapsibleSection* status = section(u"statusSection"_s, jobStatusHeading);
    m_status = new OutlinedDropDown(u"statusDropDown"_s, QString::fromUtf16(statusLabel),
                                    status->content());
    // The status code is the item's value, so showStatus() selects by code and the screen gets a
    // code back, whatever the label says.
    for (const JobStatus& each : JobStatus::all())
        m_status->addItem(each.label, each.code);
    status->contentLayout()->addWidget(m_status);

    CollapsibleSection* contract = section(u"contractSection"_s, contractHeading);
    in = contract->content();
    m_contractSource = textField(u"contractSourceField"_s, contractSourceLabel, in);
    m_contractId = textField(u"contractIdField"_s, orderContractIdLabel, in);
    m_contractAuthorization = textField(u"contractAuthorizationField"_s, authorizationLabel, in);
    m_contractLimit = textField(u"contractLimitField"_s, contractLimitLabel, in);
    m_contractDeductible = textField(u"contractDeductibleField"_s, deductibleLabel, in);
    m_deductibleType = textField(u"deductibleTypeField"_s, deductibleTypeLabel, in);
    m_chargeType = textField(u"chargeTypeField"_s, chargeTypeLabel, in);
    m_contractNotes = new OutlinedTextArea(u"contractNotesField"_s,
                                           QString::fromUtf16(contractNotesLabel), 2, in);
    contract->contentLayout()->addWidget(m_contractSource);
    contract->contentLayout()->addWidget(m_contractId);
    contract->contentLayout()->addWidget(m_contractAuthorization);
    contract->contentLayout()->addLayout(sideBySide({m_contractLimit, m_contractDeductible}));
    contract->contentLayout()->addWidget(m_deductibleType);
    contract->contentLayout()->addWidget(m_chargeType);
    contract->contentLayout()->addWidget(m_contractNotes);

    CollapsibleSection* appliance = section(u"applianceSection"_s, applianceDetailsHeading);
    in = appliance->content();
    m_applianceType = textField(u"applianceTypeField"_s, applianceTypeLabel, in);
    m_applianceBrand = textField(u"applianceBrandField"_s, applianceBrandLabel, in);
    m_applianceModel = textField(u"applianceModelField"_s, modelLabel, in);
    m_serialNumber = textField(u"serialNumberField"_s, serialNumberLabel, in);
    m_reportedProblem = new OutlinedTextArea(u"reportedProblemField"_s,
                                             QString::fromUtf16(reportedProblemLabel), 2, in);
    m_notes = new OutlinedTextArea(u"notesField"_s, QString::fromUtf16(notesLabel), 3, in);
    appliance->contentLayout()->addWidget(m_applianceType);
    appliance->contentLayout()->addWidget(m_applianceBrand);
    appliance->contentLayout()->addWidget(m_applianceModel);
    appliance->contentLayout()->addWidget(m_serialNumber);
    appliance->contentLayout()->addWidget(m_reportedProblem);
    appliance->contentLayout()->addWidget(m_notes);

    // These calls set the visibility before any data arrives: the notice shows, while both
    // drop-downs and the service details are hidden.
    setServiceOptions({}, std::nullopt);
    setBillingOptions({}, std::nullopt);
}

// The initializers must keep the order in which JobEditInput declares its members, so a new field
// goes in the same place in both. The property label, the status and the chosen address ids are
// not part of the result; the screen adds the status and ids when it makes a draft.
JobEditInput JobEditForm::input() const {
    return JobEditInput{
        .firstName = m_firstName->text(),
        .lastName = m_lastName->text(),
        .primaryPhone = m_primaryPhone->text(),
        .secondaryPhone = m_secondaryPhone->text(),
        .email = m_email->text(),
        .billing = m_billing->input(),
        .service = m_service->input(),
        .contractSource = m_contractSource->text(),
        .contractId = m_contractId->text(),
        .contractAuthorization = m_contractAuthorization->text(),
        .contractLimit = m_contractLimit->text(),
        .contractDeductible = m_contractDeductible->text(),
        .contractDeductibleType = m_deductibleType->text(),
        .contractChargeType = m_chargeType->text(),
        .contractNotes = m_contractNotes->text(),
        .applianceType = m_applianceType->text(),
        .applianceBrand = m_applianceBrand->text(),
        .applianceModel = m_applianceModel->text(),
        .applianceSerialNumber = m_serialNumber->text(),
        .reportedProblem = m_reportedProblem->text(),
        .notes = m_notes->text(),
    };
}

// The counterpart of input(): a field read there must be set here too, or a loaded job would show
// it blank and a later draft would carry that blank. It overwrites whatever was typed in these
// fields, and leaves the property label, the status and both address choices alone.
void JobEditForm::setInput(const JobEditInput& input) {
    m_firstName->setText(input.firstName);
    m_lastName->setText(input.lastName);
    m_primaryPhone->setText(input.primaryPhone);
    m_secondaryPhone->setText(input.secondaryPhone);
    m_email->setText(input.email);
    m_billing->setInput(input.billing);
    m_service->setInput(input.service);
    m_contractSource->setText(input.contractSource);
    m_contractId->setText(input.contractId);
    m_contractAuthorization->setText(input.contractAuthorization);
    m_contractLimit->setText(input.contractLimit);
    m_contractDeductible->setText(input.contractDeductible);
    m_deductibleType->setText(input.contractDeductibleType);
    m_chargeType->setText(input.contractChargeType);
    m_contractNotes->setText(input.contractNotes);
    m_applianceType->setText(input.applianceType);
    m_applianceBrand->setText(input.applianceBrand);
    m_applianceModel->setText(input.applianceModel);
    m_serialNumber->setText(input.applianceSerialNumber);
    m_reportedProblem->setText(input.reportedProblem);
    m_notes->setText(input.notes);
}

// Replaces the billing block alone, so text typed in the other sections survives the choice of a
// saved address.
void JobEditForm::setBillingFields(const AddressInput& address) {
    m_billing->setInput(address);
}

// Sets text only. A caller that fills the fields for a new choice must also call
// showServiceSelected(), or they may stay hidden.
void JobEditForm::setServiceFields(const QString& label, const AddressInput& address) {
    m_propertyLabel->setText(label);
    m_service->setInput(address);
}

// With no options the notice shows; with options but no selection the drop-down shows alone; with
// a selection the details appear as well. The details follow selected and not the list, so pass an
// id only when it is among the options.
void JobEditForm::setServiceOptions(const std::vector<CustomerServiceAddress>& options,
                                    const std::optional<QString>& selected) {
    fillOptions(m_serviceChoice, options, propertyFallbackLabel, selected);
    m_noService->setVisible(options.empty());
    m_serviceChoice->setVisible(!options.empty());
    showServiceSelected(selected.has_value());
}

// An empty list hides the drop-down but not the billing fields, so a billing address can be typed
// without any saved one.
void JobEditForm::setBillingOptions(const std::vector<CustomerServiceAddress>& options,
                                    const std::optional<QString>& selected) {
    fillOptions(m_billingChoice, options, addressFallbackLabel, selected);
    m_billingChoice->setVisible(!options.empty());
}

void JobEditForm::showServiceSelected(bool selected) {
    m_serviceDetails->setVisible(selected);
}

// Takes the same integer code that the constructor stored as the item's value.
void JobEditForm::showStatus(int code) {
    m_status->setCurrentValue(code);
}

} // namespace tolvane
