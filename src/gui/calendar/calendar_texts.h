#pragma once

namespace tolvane {

// Texts of the calendar.
inline constexpr auto previousMonthText = u"Previous month";
inline constexpr auto nextMonthText = u"Next month";
inline constexpr auto monthNotLoadedMessage = u"Monthly slot counts could not be loaded.";
inline constexpr auto dayNotLoadedMessage = u"Calendar appointments could not be loaded.";
inline constexpr auto loadingAppointmentsText = u"Loading calendar appointments";
inline constexpr auto openingJobText = u"Opening job";
inline constexpr auto scheduledJobsHeading = u"Scheduled jobs";
inline constexpr auto noJobsScheduledMessage = u"No jobs scheduled for this date.";

// The weekday header, from Sunday.
inline constexpr const char16_t* weekdayInitials[] = {u"S", u"M", u"T", u"W", u"T", u"F", u"S"};

// A day cell: "3/8 used", "--" while the counts are unknown, and its
// accessible label "<date>, 3 of 8 slots used, available openings".
inline constexpr auto unknownCountText = u"--";
inline constexpr auto usedSuffix = u" used";
inline constexpr auto slotsUsedSuffix = u" slots used";
inline constexpr auto availableOpeningsSuffix = u", available openings";
inline constexpr auto dayCellNamePrefix = u"calendar-day-";

// A period card.
inline constexpr auto fullBadgeText = u"Full";
inline constexpr auto availableBadgeText = u"Available";
inline constexpr auto appointmentsScheduledCaption = u"appointments scheduled";
inline constexpr auto capacityLabelInfix = u" capacity: ";
inline constexpr auto ofText = u" of ";
inline constexpr auto appointmentsSuffix = u" appointments";
inline constexpr auto reviewOverrideText = u"Review override";
inline constexpr auto scheduleJobText = u"Schedule a job";

// The sentence of the confirmation before booking into a full period:
// "Morning already has 4 of 4 appointments. You can schedule …".
inline constexpr auto alreadyHasInfix = u" already has ";
inline constexpr auto periodFullSentenceEnd =
    u" appointments. You can schedule another job without changing the normal capacity.";

// A scheduled job row.
inline constexpr auto jobTitleSeparator = u" - ";
inline constexpr auto overrideSuffix = u" - Override";

} // namespace tolvane
