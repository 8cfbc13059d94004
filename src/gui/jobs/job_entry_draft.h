#pragma once

#include "jobs/address.h"
#include "jobs/customer.h"
#include "jobs/job_bundle.h"
#include "scheduling/appointment.h"
#include "storage/instant.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace tolvane {

// One set of address inputs as typed.
struct AddressInput {
    QString line1;
    QString line2;
    QString city;
    QString state;
    QString zip;

    // Line 1, city, state and ZIP are all there once trimmed.
    bool isComplete() const;
};

// Everything job entry saves from, taken when Save is pressed: the chosen
// customer or the new one's inputs, the property and bill-to choices, and the
// job inputs, all as typed.
struct JobEntryDraft {
    std::optional<Customer> selectedCustomer;
    bool newCustomerMode = false;
    QString firstName;
    QString lastName;
    QString primaryPhone;
    QString secondaryPhone;
    QString email;
    std::vector<CustomerServiceAddress> savedAddresses;
    std::optional<Address> customerBillingAddress;
    std::optional<QString> selectedServiceAddressId;
    std::optional<QString> selectedBillToAddressId;
    bool enteringNewProperty = false;
    QString propertyLabel;
    AddressInput service;
    AddressInput billing;
    bool billingSameAsService = true;
    QString contractId;
    QString applianceType;
    QString applianceBrand;
    QString reportedProblem;
    QString notes;
};

// The day and period a job booked from the calendar is created into, and
// whether the period was already full when it was chosen.
struct ScheduledSlot {
    QDate date;
    AppointmentPeriod period = AppointmentPeriod::morning;
    bool capacityOverride = false;
};

// "Appointment: 3/7/2025 — Morning", with " (capacity override)" when set;
// plain numbers whatever the locale.
QString scheduledSlotText(const ScheduledSlot& slot);

// The message of the first rule the draft breaks, in the order the screen
// checks them; none when it can be saved.
std::optional<QString> jobEntryValidationMessage(const JobEntryDraft& draft);

// The records of a valid draft, all stamped with now: the new customer and
// billing address when the customer is new, the new property's saved-address
// link, and the job with the given status. Inputs are trimmed and the state
// upper-cased. The job number is left for the save to fill in.
JobBundle buildJobEntryBundle(const JobEntryDraft& draft, Instant now, int jobStatus);

} // namespace tolvane
