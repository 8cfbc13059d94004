#pragma once

#include "gui/jobs/job_entry_draft.h"
#include "jobs/job.h"
#include "scheduling/job_event.h"
#include "storage/instant.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tolvane {

// The customer, contract and appliance inputs of job edit, as typed.
struct JobEditInput {
    QString firstName;
    QString lastName;
    QString primaryPhone;
    QString secondaryPhone;
    QString email;
    AddressInput billing;
    AddressInput service;
    QString contractSource;
    QString contractId;
    QString contractAuthorization;
    QString contractLimit;
    QString contractDeductible;
    QString contractDeductibleType;
    QString contractChargeType;
    QString contractNotes;
    QString applianceType;
    QString applianceBrand;
    QString applianceModel;
    QString applianceSerialNumber;
    QString reportedProblem;
    QString notes;
};

// The address's text as the inputs show it.
AddressInput addressInput(const Address& address);

// The inputs of a job and its customer as stored: amounts as contract money
// text, the address copies of the job.
JobEditInput jobEditInput(const JobSearchResult& loaded);

// Everything a job edit save writes from, taken when the save starts.
struct JobEditDraft {
    // The job and customer as loaded; fields the screen does not edit come from here.
    JobSearchResult loaded;
    JobEditInput input;
    int status = 1;
    std::optional<QString> customerBillingAddressId;
    std::optional<QString> selectedServiceAddressId;
    std::optional<QString> selectedBillingAddressId;
    // Line 3 of each copy is never shown: it is the loaded job's until another
    // saved address is chosen, then that address's.
    QString serviceLine3;
    QString billingLine3;
};

// A contract amount as typed: none when blank; invalid (nullopt outside) when
// it is no amount.
std::optional<std::optional<std::int64_t>> contractAmountCents(const QString& text);

// The message of the first rule the draft breaks, in the order the screen
// checks them; none when it can be saved.
std::optional<QString> jobEditValidationMessage(const JobEditDraft& draft);

// The customer and job of a valid draft, updated at now.
JobSearchResult buildJobEditRecords(const JobEditDraft& draft, Instant now);

// The history entry of a status change made on job edit.
JobEvent statusChangeEvent(const QString& jobId, int fromStatus, int toStatus, Instant now);

} // namespace tolvane
