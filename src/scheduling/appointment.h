#pragma once

#include "jobs/job.h"
#include "storage/instant.h"

#include <QDate>
#include <QString>

#include <optional>

namespace tolvane {

// The half of a day a visit is booked into. Stored by value name.
enum class AppointmentPeriod { morning, afternoon };

// Where an appointment stands: scheduled while active; rescheduled, closed or
// canceled once it has left the calendar. Stored by value name.
enum class AppointmentState { scheduled, rescheduled, closed, canceled };

// "morning" or "afternoon", as stored.
QString appointmentPeriodName(AppointmentPeriod period);
// The stored name back; throws FormatError for any other text.
AppointmentPeriod appointmentPeriodFromName(const QString& name);
// "Morning" or "Afternoon", as shown.
QString appointmentPeriodLabel(AppointmentPeriod period);

QString appointmentStateName(AppointmentState state);
// Throws FormatError for a name outside the enumeration.
AppointmentState appointmentStateFromName(const QString& name);

// One booked visit of a job (a row of the appointment table).
struct Appointment {
    QString appointmentId;
    QString jobId;
    // The local calendar day of the visit.
    QDate scheduledDate;
    AppointmentPeriod period = AppointmentPeriod::morning;
    // Booked although the period already held its normal capacity.
    bool capacityOverride = false;
    bool active = true;
    AppointmentState state = AppointmentState::scheduled;
    Instant createdAt;
    Instant updatedAt;

    bool operator==(const Appointment&) const = default;
};

// A new active appointment under a fresh identifier, created and updated at
// `now`.
Appointment newAppointment(const QString& jobId, QDate day, AppointmentPeriod period,
                           bool capacityOverride, Instant now);

// The normal number of appointments per period. Capacity is advisory: the
// store counts it but never refuses a booking.
inline constexpr int appointmentPeriodCapacity = 4;

// How many active appointments a day holds in each period.
struct CalendarAvailability {
    QDate date;
    int morningUsed = 0;
    int afternoonUsed = 0;
    int morningCapacity = appointmentPeriodCapacity;
    int afternoonCapacity = appointmentPeriodCapacity;

    int used(AppointmentPeriod period) const;
    // The period holds its capacity or more; booking another needs an override.
    bool isFull(AppointmentPeriod period) const;
    // Both periods together hold the day's capacity or more.
    bool isDayFull() const;

    bool operator==(const CalendarAvailability&) const = default;
};

// An active appointment of a day with its job and customer.
struct ScheduledJob {
    Appointment appointment;
    JobSearchResult job;

    bool operator==(const ScheduledJob&) const = default;
};

} // namespace tolvane
