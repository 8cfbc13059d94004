#include "gui/jobs/job_entry_draft.h"

#include "gui/jobs/job_screen_texts.h"
#include "gui/scheduling/history_dates.h"
#include "storage/identifier.h"

#include <algorithm>

namespace tolvane {

namespace {

Address newAddress(const AddressInput& input, Instant now) {
    return Address{
        .address_id = newIdentifier(),
        .address_line_1 = input.line1.trimmed(),
        .address_line_2 = input.line2.trimmed(),
        .address_line_3 = QString(),
        .city = input.city.trimmed(),
        .state = input.state.trimmed().toUpper(),
        .postal_code = input.zip.trimmed(),
        .created_at = now,
        .updated_at = now,
    };
}

const CustomerServiceAddress* savedAddress(const JobEntryDraft& draft,
                                           const std::optional<QString>& addressId) {
    if (!addressId)
        return nullptr;
    const auto found = std::find_if(draft.savedAddresses.begin(), draft.savedAddresses.end(),
                                    [&](const CustomerServiceAddress& saved) {
                                        return saved.address.address_id == *addressId;
                                    });
    return found == draft.savedAddresses.end() ? nullptr : &*found;
}

// The chosen bill-to address among the saved ones and the customer's billing
// address; else the customer's billing address; else the service address.
Address existingCustomerJobBilling(const JobEntryDraft& draft, const Address& service) {
    if (const CustomerServiceAddress* saved = savedAddress(draft, draft.selectedBillToAddressId))
        return saved->address;
    if (draft.customerBillingAddress)
        return *draft.customerBillingAddress;
    return service;
}

void copyService(Job& job, const Address& address) {
    job.service_address_id = address.address_id;
    job.service_address_1 = address.address_line_1;
    job.service_address_2 = address.address_line_2;
    job.service_address_3 = address.address_line_3;
    job.service_city = address.city;
    job.service_state = address.state;
    job.service_postal_code = address.postal_code;
}

void copyBilling(Job& job, const Address& address) {
    job.billing_address_id = address.address_id;
    job.billing_address_1 = address.address_line_1;
    job.billing_address_2 = address.address_line_2;
    job.billing_address_3 = address.address_line_3;
    job.billing_city = address.city;
    job.billing_state = address.state;
    job.billing_postal_code = address.postal_code;
}

} // namespace

bool AddressInput::isComplete() const {
    return !line1.trimmed().isEmpty() && !city.trimmed().isEmpty() && !state.trimmed().isEmpty() &&
           !zip.trimmed().isEmpty();
}

QString scheduledSlotText(const ScheduledSlot& slot) {
    QString text = QString::fromUtf16(appointmentPrefix) + numericDateText(slot.date) +
                   QString::fromUtf16(labelSeparator) + appointmentPeriodLabel(slot.period);
    if (slot.capacityOverride)
        text += QString::fromUtf16(capacityOverrideSuffix);
    return text;
}

std::optional<QString> jobEntryValidationMessage(const JobEntryDraft& draft) {
    if (!draft.selectedCustomer && !draft.newCustomerMode)
        return QString::fromUtf16(selectOrCreateCustomerMessage);
    if (draft.newCustomerMode &&
        (draft.firstName.trimmed().isEmpty() || draft.lastName.trimmed().isEmpty()))
        return QString::fromUtf16(customerNameRequiredMessage);
    if (draft.enteringNewProperty && !draft.service.isComplete())
        return QString::fromUtf16(completeServiceAddressMessage);
    if (draft.newCustomerMode && !draft.billingSameAsService && !draft.billing.isComplete())
        return QString::fromUtf16(completeBillingAddressMessage);
    if (!draft.enteringNewProperty && !savedAddress(draft, draft.selectedServiceAddressId))
        return QString::fromUtf16(selectServiceAddressMessage);
    return std::nullopt;
}

JobBundle buildJobEntryBundle(const JobEntryDraft& draft, Instant now, int jobStatus) {
    JobBundle bundle;
    const QString customerId =
        draft.selectedCustomer ? draft.selectedCustomer->customer_id : newIdentifier();

    std::optional<Address> newService;
    if (draft.enteringNewProperty)
        newService = newAddress(draft.service, now);
    const Address service =
        newService ? *newService : savedAddress(draft, draft.selectedServiceAddressId)->address;

    if (draft.newCustomerMode) {
        bundle.billingAddress =
            draft.billingSameAsService ? service : newAddress(draft.billing, now);
        bundle.customer = Customer{
            .customer_id = customerId,
            .first_name = draft.firstName.trimmed(),
            .last_name = draft.lastName.trimmed(),
            .primary_phone = draft.primaryPhone.trimmed(),
            .secondary_phone = draft.secondaryPhone.trimmed(),
            .email = draft.email.trimmed(),
            .billing_address_id = bundle.billingAddress->address_id,
            .created_at = now,
            .updated_at = now,
        };
    }
    if (newService) {
        bundle.serviceAddress = CustomerServiceAddress{
            .customer_id = customerId,
            .address = *newService,
            .label = draft.propertyLabel.trimmed(),
            .is_default = draft.savedAddresses.empty(),
            .active = true,
        };
    }

    Job& job = bundle.job;
    job.job_id = newIdentifier();
    job.customer_id = customerId;
    job.entry_source = QString::fromUtf16(manualEntrySource);
    job.current_status = jobStatus;
    copyService(job, service);
    copyBilling(job, bundle.billingAddress ? *bundle.billingAddress
                                           : existingCustomerJobBilling(draft, service));
    job.contract_id = draft.contractId.trimmed();
    job.appliance_type = draft.applianceType.trimmed();
    job.appliance_brand = draft.applianceBrand.trimmed();
    job.reported_problem = draft.reportedProblem.trimmed();
    job.notes = draft.notes.trimmed();
    job.created_at = now;
    job.updated_at = now;
    return bundle;
}

} // namespace tolvane
