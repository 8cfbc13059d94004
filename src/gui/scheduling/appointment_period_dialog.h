#pragma once

#include "scheduling/appointment.h"

#include <QDialog>

namespace tolvane {

inline constexpr auto selectPeriodTitle = u"Select appointment period";
inline constexpr auto selectPeriodText = u"Select";
inline constexpr auto periodFullTitle = u"This period is full";
inline constexpr auto scheduleAnywayQuestion = u"Schedule this job anyway?";
inline constexpr auto scheduleAnywayText = u"Schedule anyway";

// Picks the period of a day already chosen, showing how full each one is.
// Opened with open() and gone once closed. A full period is booked only after
// a confirmation, and then with the capacity override; dismissing the dialog
// chooses nothing.
class AppointmentPeriodDialog : public QDialog {
    Q_OBJECT

public:
    explicit AppointmentPeriodDialog(const CalendarAvailability& availability,
                                     QWidget* parent = nullptr);

signals:
    // Not emitted when the dialog is dismissed.
    void periodChosen(tolvane::AppointmentPeriod period, bool capacityOverride);

private:
    QWidget* periodRow(AppointmentPeriod period);
    void select(AppointmentPeriod period);

    CalendarAvailability m_availability;
};

// The line under a period's label: "3 of 4 scheduled", " — Full" appended when full.
QString periodUseText(const CalendarAvailability& availability, AppointmentPeriod period);

} // namespace tolvane
