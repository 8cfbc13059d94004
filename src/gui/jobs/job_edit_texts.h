#pragma once

namespace tolvane {

// Texts of job edit; labels it shares with job entry live in job_screen_texts.h.
inline constexpr auto editJobTitlePrefix = u"Edit job ";
inline constexpr auto appointmentAndHistoryText = u"Appointment and history";
inline constexpr auto billingButtonText = u"Billing";

inline constexpr auto jobBillingAddressHeading = u"Job billing address";
inline constexpr auto jobServiceLocationHeading = u"Job service location";
inline constexpr auto jobStatusHeading = u"Job status";
inline constexpr auto contractHeading = u"Contract";
inline constexpr auto applianceDetailsHeading = u"Appliance and service details";

inline constexpr auto billingForThisJobText =
    u"Used for this job only; changes do not affect other jobs.";
inline constexpr auto useSavedBillingLabel = u"Use saved address for billing";
inline constexpr auto noSavedServiceText = u"No saved service properties are available.";
inline constexpr auto serviceAddressRequiredLabel = u"Service address *";
inline constexpr auto propertyLabelShortLabel = u"Property label";
inline constexpr auto serviceLine1Label = u"Service address line 1 *";
inline constexpr auto serviceLine2Label = u"Service address line 2";
inline constexpr auto serviceCityLabel = u"Service city *";
inline constexpr auto serviceStateLabel = u"Service state *";
inline constexpr auto serviceZipLabel = u"Service ZIP *";
inline constexpr auto serviceForThisJobText =
    u"Changes apply to this job only; the saved address is unchanged.";
inline constexpr auto billingOptionLabel = u"Billing";

inline constexpr auto contractSourceLabel = u"Contract source";
inline constexpr auto authorizationLabel = u"Authorization";
inline constexpr auto contractLimitLabel = u"Contract limit (dollars)";
inline constexpr auto deductibleLabel = u"Deductible (dollars)";
inline constexpr auto deductibleTypeLabel = u"Deductible type";
inline constexpr auto chargeTypeLabel = u"Charge type";
inline constexpr auto contractNotesLabel = u"Contract notes";
inline constexpr auto modelLabel = u"Model";
inline constexpr auto serialNumberLabel = u"Serial number";

inline constexpr auto saveChangesText = u"Save changes";
inline constexpr auto savingText = u"Saving…";
inline constexpr auto selectAppointmentDateText = u"Select the appointment date";
inline constexpr auto statusChangedFromPrefix = u"Status changed from ";

inline constexpr auto addressesNotLoadedMessage = u"The customer addresses could not be loaded.";
inline constexpr auto jobNotFoundMessage = u"This job could not be found.";
inline constexpr auto activeAppointmentMessage =
    u"This job has an active appointment. Use Appointment and history to reschedule, close, or "
    u"cancel it.";
inline constexpr auto schedulingNotOpenedMessage = u"The scheduling screen could not be opened.";
inline constexpr auto selectServicePropertyMessage = u"Select a service property.";
inline constexpr auto completeServiceLocationMessage = u"Complete the job service location.";
inline constexpr auto contractAmountsInvalidMessage = u"Contract amounts must be valid numbers.";
inline constexpr auto changesNotSavedMessage = u"The changes could not be saved.";
inline constexpr auto jobStatusChangedMessage =
    u"This job's status changed after the job was opened. Go back and open the job again.";

} // namespace tolvane
