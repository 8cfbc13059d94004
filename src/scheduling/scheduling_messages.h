#pragma once

namespace tolvane {

// Refusals of the appointment changes, each a StateError sentence.
inline constexpr auto appointmentNotActiveSentence = u"The appointment is no longer active.";
inline constexpr auto activeAppointmentExistsSentence =
    u"The job already has an active appointment.";

} // namespace tolvane
