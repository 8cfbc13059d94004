#pragma once

namespace tolvane {

// Texts of the job history page.
// The title is the prefix, the job number and the suffix.
inline constexpr auto historyTitlePrefix = u"Job ";
inline constexpr auto historyTitleSuffix = u" history";
inline constexpr auto appointmentAndHistoryHeading = u"Appointment and history";
inline constexpr auto addHistoryEntryText = u"Add history entry";
// Shown under the progress line after the progress text.
inline constexpr auto progressEllipsis = u"...";
inline constexpr auto dismissText = u"Dismiss";
inline constexpr auto copyErrorText = u"Copy error";
inline constexpr auto errorCopiedNotice = u"Error copied to clipboard.";
inline constexpr auto noActiveAppointmentText = u"This job has no active appointment.";
inline constexpr auto scheduleFollowUpText = u"Schedule follow-up";
inline constexpr auto currentAppointmentPrefix = u"Current appointment: ";
// Between the day and the period of the current appointment.
inline constexpr auto dayPeriodSeparator = u" - ";
inline constexpr auto capacityOverrideText = u"Capacity override";
inline constexpr auto appointmentPlanningHeading = u"APPOINTMENT PLANNING";
inline constexpr auto rescheduleText = u"Reschedule";
inline constexpr auto appointmentDispositionHeading = u"APPOINTMENT DISPOSITION";
inline constexpr auto closeAppointmentText = u"Close appointment";
inline constexpr auto cancelAppointmentText = u"Cancel appointment";
inline constexpr auto visitActivityHeading = u"VISIT ACTIVITY";
inline constexpr auto recordArrivalText = u"Record arrival";
inline constexpr auto recordDepartureText = u"Record departure";
inline constexpr auto historyHeading = u"HISTORY";
inline constexpr auto noHistoryEntriesText = u"No history entries.";
inline constexpr auto appointmentLinePrefix = u"Appointment: ";
inline constexpr auto editEntryText = u"Edit entry";
inline constexpr auto deleteMistakenEntryText = u"Delete mistaken entry";
inline constexpr auto entryMenuTooltip = u"Entry actions";

// Statuses of visit activity.
inline constexpr auto arrivedStatus = u"Arrived";
inline constexpr auto departedStatus = u"Departed";

// Progress texts and the fixed sentences shown when the work fails.
inline constexpr auto historyNotLoadedMessage = u"Job history could not be loaded.";
inline constexpr auto loadingAvailabilityProgress = u"Loading appointment availability";
inline constexpr auto availabilityNotLoadedMessage =
    u"Appointment availability could not be loaded. Try again.";
inline constexpr auto addingEntryProgress = u"Adding history entry";
inline constexpr auto entryNotAddedMessage = u"The history entry could not be added. Try again.";
inline constexpr auto updatingEntryProgress = u"Updating history entry";
inline constexpr auto entryNotUpdatedMessage =
    u"The history entry could not be updated. Try again.";
inline constexpr auto deletingEntryProgress = u"Deleting history entry";
inline constexpr auto entryNotDeletedMessage =
    u"The history entry could not be deleted. Try again.";
inline constexpr auto cancelingAppointmentProgress = u"Canceling appointment";
inline constexpr auto appointmentNotCanceledMessage =
    u"The appointment could not be canceled. Try again.";
inline constexpr auto closingAppointmentProgress = u"Closing appointment";
inline constexpr auto appointmentNotClosedMessage =
    u"The appointment could not be closed. Try again.";
inline constexpr auto reschedulingProgress = u"Rescheduling appointment";
inline constexpr auto appointmentNotRescheduledMessage =
    u"The appointment could not be rescheduled. Try again.";
inline constexpr auto schedulingFollowUpProgress = u"Scheduling follow-up";
inline constexpr auto followUpNotSavedMessage =
    u"The follow-up appointment could not be saved. No changes were made. Try again.";
// The notice is the prefix, the day, a blank, the period in lower case and a
// full stop.
inline constexpr auto followUpScheduledPrefix = u"Follow-up scheduled for ";

// Confirmations.
inline constexpr auto deleteEntryTitle = u"Delete history entry?";
inline constexpr auto deleteEntryText = u"Delete only if this entry was recorded by mistake.";
inline constexpr auto keepEntryText = u"Keep entry";
inline constexpr auto deleteEntryConfirmText = u"Delete entry";
inline constexpr auto cancelAppointmentTitle = u"Cancel appointment?";
inline constexpr auto cancelAppointmentExplanation =
    u"The job will remain and return to Deferred status.";
inline constexpr auto keepAppointmentText = u"Keep appointment";
inline constexpr auto closeAppointmentTitle = u"Close this appointment?";
inline constexpr auto closeAppointmentExplanation =
    u"The appointment will leave the Calendar, its history will remain, and the job will stay "
    u"open as In process.";
inline constexpr auto keepAppointmentOpenText = u"Keep appointment open";

// Date pickers.
inline constexpr auto rescheduleDateHelp = u"Select the new appointment date";
inline constexpr auto followUpDateHelp = u"Select the follow-up appointment date";

// The history entry dialog.
inline constexpr auto historyEntryTitle = u"History entry";
inline constexpr auto entryTypeLabel = u"Type";
inline constexpr auto entryCommentLabel = u"Comment";
inline constexpr auto saveEntryText = u"Save entry";
// The types staff choose from, in this order; "Note" is the default.
inline constexpr const char16_t* standardEntryTypes[] = {
    u"Note", u"Parts ordered", u"Customer unavailable", u"Unrepairable", u"Completed"};

} // namespace tolvane
