#pragma once

namespace tolvane {

// The history entries the appointment changes write: their statuses, fixed
// comments and the event id prefix of the entry recording a new appointment.
inline constexpr auto scheduledEventStatus = u"Scheduled";
inline constexpr auto rescheduledEventStatus = u"Rescheduled";
inline constexpr auto canceledEventStatus = u"Canceled";
inline constexpr auto appointmentClosedEventStatus = u"Appointment closed";
inline constexpr auto followUpEventComment = u"Follow-up appointment.";
// Followed by the old day, a blank, the old period's name and a full stop.
inline constexpr auto previousAppointmentCommentPrefix = u"Previous appointment ";
inline constexpr auto appointmentCreatedEventIdPrefix = u"appointment-created:";

} // namespace tolvane
