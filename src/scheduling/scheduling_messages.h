#pragma once

namespace tolvane {

// Refusals of the appointment changes, each a StateError sentence.
inline constexpr auto appointmentNotActiveSentence = u"The appointment is no longer active.";
inline constexpr auto activeAppointmentExistsSentence =
    u"The job already has an active appointment.";
// A follow-up that is not the job's active appointment once written; the
// transaction is rolled back, so nothing of it stays.
inline constexpr auto followUpVerificationSentence = u"Follow-up persistence verification failed.";

} // namespace tolvane
