#pragma once

namespace tolvane {

// Texts of the job list.
inline constexpr auto jobsHeading = u"Jobs";
inline constexpr auto newJobText = u"New job";
inline constexpr auto addressFilterText = u"Address filter:";
inline constexpr auto serviceAddressScopeText = u"Service address";
inline constexpr auto billingAddressScopeText = u"Billing address";
inline constexpr auto filterJobsLabel = u"Filter jobs";
inline constexpr auto filterJobsHint = u"Customer, job, address, appliance, or problem";
inline constexpr auto statusLabel = u"Status";
inline constexpr auto allStatusesText = u"All statuses";
inline constexpr auto applyText = u"Apply";
inline constexpr auto clearText = u"Clear";
inline constexpr auto jobsNotLoadedMessage = u"Jobs could not be loaded.";
inline constexpr auto noMatchingJobsMessage = u"No jobs match these filters.";
inline constexpr auto noJobsYetMessage = u"No jobs have been created yet.";
inline constexpr auto serviceAddressPrefix = u"Service: ";
inline constexpr auto billingAddressPrefix = u"Billing: ";
inline constexpr auto addressUnavailableText = u"address unavailable";

// Texts of job entry.
inline constexpr auto createScheduledJobText = u"Create scheduled job";
inline constexpr auto createDeferredJobText = u"Create deferred job";
inline constexpr auto appointmentPrefix = u"Appointment: ";
inline constexpr auto capacityOverrideSuffix = u" (capacity override)";
inline constexpr auto manageSavedAddressesText = u"Manage saved addresses";
inline constexpr auto customerHeading = u"Customer";
inline constexpr auto customerSearchLabel = u"Name, phone, or email";
inline constexpr auto findText = u"Find";
inline constexpr auto newCustomerText = u"New customer";
inline constexpr auto changeText = u"Change";
inline constexpr auto firstNameLabel = u"First name *";
inline constexpr auto lastNameLabel = u"Last name *";
inline constexpr auto primaryPhoneLabel = u"Primary phone";
inline constexpr auto secondaryPhoneLabel = u"Secondary phone";
inline constexpr auto emailLabel = u"Email";
inline constexpr auto billThisJobToLabel = u"Bill this job to";
inline constexpr auto servicePropertyHeading = u"Service property";
inline constexpr auto propertyLabelLabel = u"Property label (Home, Office, Rental, etc.)";
inline constexpr auto defaultPropertyLabel = u"Home";
inline constexpr auto addressLine1Label = u"Address line 1 *";
inline constexpr auto addressLine2Label = u"Address line 2";
inline constexpr auto cityLabel = u"City *";
inline constexpr auto stateLabel = u"State *";
inline constexpr auto zipLabel = u"ZIP *";
inline constexpr auto useSavedPropertyText = u"Use a saved property";
inline constexpr auto serviceAddressLabel = u"Service address";
inline constexpr auto addAnotherPropertyText = u"Add another property";
inline constexpr auto billingSameAsServiceText = u"Billing address is the same as service address";
inline constexpr auto billingAddressHeading = u"Billing address";
inline constexpr auto jobHeading = u"Job";
inline constexpr auto orderContractIdLabel = u"Order/contract ID";
inline constexpr auto applianceTypeLabel = u"Appliance type";
inline constexpr auto applianceBrandLabel = u"Appliance brand";
inline constexpr auto reportedProblemLabel = u"Reported problem";
inline constexpr auto notesLabel = u"Notes";
inline constexpr auto propertyFallbackLabel = u"Property";
inline constexpr auto servicePropertyFallbackLabel = u"Service property";
inline constexpr auto billingItemPrefix = u"Billing — ";
inline constexpr auto labelSeparator = u" — ";
inline constexpr auto manualEntrySource = u"Manual";

inline constexpr auto enterCustomerSearchMessage = u"Enter a customer name, phone, or email.";
inline constexpr auto noCustomersMatchMessage = u"No existing customers match.";
inline constexpr auto selectOrCreateCustomerMessage = u"Select an existing customer or create one.";
inline constexpr auto customerNameRequiredMessage =
    u"The customer first and last name are required.";
inline constexpr auto completeServiceAddressMessage = u"Complete the service address.";
inline constexpr auto completeBillingAddressMessage = u"Complete the billing address.";
inline constexpr auto selectServiceAddressMessage = u"Select a service address.";
inline constexpr auto jobNotCreatedMessage = u"The job could not be created.";
// The notice after a save: "Job " + its number + " created."
inline constexpr auto jobCreatedPrefix = u"Job ";
inline constexpr auto jobCreatedSuffix = u" created.";

} // namespace tolvane
