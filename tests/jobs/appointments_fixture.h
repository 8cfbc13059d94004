#pragma once

#include "jobs_fixture.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace tolvane::test {

// An active appointment under a fixed id, created and updated at `at`.
Appointment appointmentRecord(const QString& appointmentId, const QString& jobId, QDate day,
                              AppointmentPeriod period, Instant at, bool capacityOverride = false);

// The stored text of a day's local midnight, worked out by Qt alone: the form
// history entries keep their appointment day in.
QString localMidnightText(QDate day);

// Jobs and appointment rows written straight into the tables, for reads that
// must see exact stored states.
struct StoredAppointmentsFixture : JobsFixture {
    // A customer of its own with one job of this number.
    Job storeJob(const QString& jobId, const QString& jobNumber);
    void storeAppointment(const QString& appointmentId, const QString& jobId, const QString& day,
                          const QString& period, bool active = true,
                          const QString& disposition = QStringLiteral("scheduled"),
                          bool capacityOverride = false,
                          Instant createdAt = instant(u"2025-03-01T10:00:00Z"));
};

} // namespace tolvane::test
