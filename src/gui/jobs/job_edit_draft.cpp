#include "gui/jobs/job_edit_draft.h"

#include "gui/jobs/job_edit_texts.h"
#include "gui/jobs/job_screen_texts.h"
#include "jobs/job_status.h"
#include "money/money.h"
#include "storage/identifier.h"

namespace tolvane {

namespace {

QString amountText(const std::optional<std::int64_t>& cents) {
    return cents ? contractMoneyText(*cents) : QString();
}

} // namespace

AddressInput addressInput(const Address& address) {
    return {address.address_line_1, address.address_line_2, address.city, address.state,
            address.postal_code};
}

JobEditInput jobEditInput(const JobSearchResult& loaded) {
    const Job& job = loaded.job;
    const Customer& customer = loaded.customer;
    return JobEditInput{
        .firstName = customer.first_name,
        .lastName = customer.last_name,
        .primaryPhone = customer.primary_phone,
        .secondaryPhone = customer.secondary_phone,
        .email = customer.email,
        .billing = {job.billing_address_1, job.billing_address_2, job.billing_city,
                    job.billing_state, job.billing_postal_code},
        .service = {job.service_address_1, job.service_address_2, job.service_city,
                    job.service_state, job.service_postal_code},
        .contractSource = job.contract_source,
        .contractId = job.contract_id,
        .contractAuthorization = job.contract_authorization,
        .contractLimit = amountText(job.contract_limit_cents),
        .contractDeductible = amountText(job.contract_deductible_cents),
        .contractDeductibleType = job.contract_deductible_type,
        .contractChargeType = job.contract_charge_type,
        .contractNotes = job.contract_notes,
        .applianceType = job.appliance_type,
        .applianceBrand = job.appliance_brand,
        .applianceModel = job.appliance_model,
        .applianceSerialNumber = job.appliance_serial_number,
        .reportedProblem = job.reported_problem,
        .notes = job.notes,
    };
}

std::optional<std::optional<std::int64_t>> contractAmountCents(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::optional<std::int64_t>();
    if (const auto cents = parseMoneyCents(trimmed))
        return std::optional<std::int64_t>(*cents);
    return std::nullopt;
}

std::optional<QString> jobEditValidationMessage(const JobEditDraft& draft) {
    const JobEditInput& input = draft.input;
    if (input.firstName.trimmed().isEmpty() || input.lastName.trimmed().isEmpty())
        return QString::fromUtf16(customerNameRequiredMessage);
    if (!input.billing.isComplete())
        return QString::fromUtf16(completeBillingAddressMessage);
    if (!draft.selectedServiceAddressId)
        return QString::fromUtf16(selectServicePropertyMessage);
    if (!input.service.isComplete())
        return QString::fromUtf16(completeServiceLocationMessage);
    if (!contractAmountCents(input.contractLimit) || !contractAmountCents(input.contractDeductible))
        return QString::fromUtf16(contractAmountsInvalidMessage);
    return std::nullopt;
}

JobSearchResult buildJobEditRecords(const JobEditDraft& draft, Instant now) {
    const JobEditInput& input = draft.input;
    Customer customer = draft.loaded.customer;
    customer.first_name = input.firstName.trimmed();
    customer.last_name = input.lastName.trimmed();
    customer.primary_phone = input.primaryPhone.trimmed();
    customer.secondary_phone = input.secondaryPhone.trimmed();
    customer.email = input.email.trimmed();
    customer.billing_address_id = draft.customerBillingAddressId;
    customer.updated_at = now;

    // Identity, numbers, source and creation stay as loaded.
    Job job = draft.loaded.job;
    job.current_status = draft.status;
    job.service_address_id = *draft.selectedServiceAddressId;
    job.service_address_1 = input.service.line1.trimmed();
    job.service_address_2 = input.service.line2.trimmed();
    job.service_address_3 = draft.serviceLine3;
    job.service_city = input.service.city.trimmed();
    job.service_state = input.service.state.trimmed().toUpper();
    job.service_postal_code = input.service.zip.trimmed();
    if (draft.selectedBillingAddressId)
        job.billing_address_id = draft.selectedBillingAddressId;
    job.billing_address_1 = input.billing.line1.trimmed();
    job.billing_address_2 = input.billing.line2.trimmed();
    job.billing_address_3 = draft.billingLine3;
    job.billing_city = input.billing.city.trimmed();
    job.billing_state = input.billing.state.trimmed().toUpper();
    job.billing_postal_code = input.billing.zip.trimmed();
    job.contract_source = input.contractSource.trimmed();
    job.contract_id = input.contractId.trimmed();
    job.contract_authorization = input.contractAuthorization.trimmed();
    job.contract_limit_cents = *contractAmountCents(input.contractLimit);
    job.contract_deductible_cents = *contractAmountCents(input.contractDeductible);
    job.contract_deductible_type = input.contractDeductibleType.trimmed();
    job.contract_charge_type = input.contractChargeType.trimmed();
    job.contract_notes = input.contractNotes.trimmed();
    job.appliance_type = input.applianceType.trimmed();
    job.appliance_brand = input.applianceBrand.trimmed();
    job.appliance_model = input.applianceModel.trimmed();
    job.appliance_serial_number = input.applianceSerialNumber.trimmed();
    job.reported_problem = input.reportedProblem.trimmed();
    job.notes = input.notes.trimmed();
    job.updated_at = now;
    return {std::move(job), std::move(customer)};
}

JobEvent statusChangeEvent(const QString& jobId, int fromStatus, int toStatus, Instant now) {
    return JobEvent{
        .eventId = newIdentifier(),
        .jobId = jobId,
        .status = JobStatus::fromCode(toStatus).label,
        .comment = QString::fromUtf16(statusChangedFromPrefix) +
                   JobStatus::fromCode(fromStatus).label + u'.',
        .eventDate = std::nullopt,
        .orderTimeMs = std::nullopt,
        .occurredAt = now,
        .createdAt = now,
        .updatedAt = now,
    };
}

} // namespace tolvane
