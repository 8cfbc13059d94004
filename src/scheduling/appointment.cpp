/*
 * Converts appointment periods and states to and from their stored names, builds new appointments
 * and answers capacity questions about a day. The name functions come in pairs, so text written by
 * one direction is accepted by the other, and unknown text raises FormatError. Nothing here
 * touches the database.
 */
#include "scheduling/appointment.h"
#include "platform/errors.h"
#include "storage/identifier.h"

using namespace Qt::StringLiterals;

namespace tolvane {

QString appointmentPeriodName(AppointmentPeriod period) {
    return period == AppointmentPeriod::morning ? u"morning"_s : u"afternoon"_s;
}

// The match is exact and case-sensitive, so the label "Morning" is refused where "morning" is
// accepted.
AppointmentPeriod appointmentPeriodFromName(const QString& name) {
    if (name == u"morning")
        return AppointmentPeriod::morning;
    if (name == u"afternoon")
        return AppointmentPeriod::afternoon;
    throw FormatError(u"Unknown appointment period: "_s + name);
}

QString appointmentPeriodLabel(AppointmentPeriod period) {
    return period == AppointmentPeriod::morning ? u"Morning"_s : u"Afternoon"_s;
}

QString appointmentStateName(AppointmentState state) {
    switch (state) {
    case AppointmentState::scheduled:
        return u"scheduled"_s;
    case AppointmentState::rescheduled:
        return u"rescheduled"_s;
    case AppointmentState::closed:
        return u"closed"_s;
    case AppointmentState::canceled:
        return u"canceled"_s;
    }
    throw FormatError(u"Unknown appointment state"_s);
}

AppointmentState appointmentStateFromName(const QString& name) {
    // Tries each state's own name, so the spellings live only in appointmentStateName. A new state
    // must join this list as well as that switch, or its stored rows can't be read back.
    for (const auto state : {AppointmentState::scheduled, AppointmentState::rescheduled,
                             AppointmentState::closed, AppointmentState::canceled}) {
        if (appointmentStateName(state) == name)
            return state;
    }
    throw FormatError(u"Unknown appointment state: "_s + name);
}

Appointment newAppointment(const QString& jobId, QDate day, AppointmentPeriod period,
                           bool capacityOverride, Instant now) {
    return Appointment{
        .appointmentId = newIdentifier(),
        .jobId = jobId,
        .scheduledDate = day,
        .period = period,
        .capacityOverride = capacityOverride,
        .active = true,
        .state = AppointmentState::scheduled,
        .createdAt = now,
        .updatedAt = now,
    };
}

int CalendarAvailability::used(AppointmentPeriod period) const {
    return period == AppointmentPeriod::morning ? morningUsed : afternoonUsed;
}

bool CalendarAvailability::isFull(AppointmentPeriod period) const {
    const int capacity = period == AppointmentPeriod::morning ? morningCapacity : afternoonCapacity;
    return used(period) >= capacity;
}

bool CalendarAvailability::isDayFull() const {
    // The periods are pooled: 5 in the morning and 3 in the afternoon reach 8 of 8, although the
    // afternoon alone is not full.
    return morningUsed + afternoonUsed >= morningCapacity + afternoonCapacity;
}

} // namespace tolvane
