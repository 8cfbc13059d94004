#pragma once

#include "scheduling/appointment.h"

#include <QDialog>

namespace tolvane {

// Asks before a job is booked into a period that already holds its normal
// capacity. Opened with open(); "Schedule anyway" accepts, "Cancel" and
// dismissing reject.
class FullPeriodDialog : public QDialog {
    Q_OBJECT

public:
    FullPeriodDialog(AppointmentPeriod period, int used, QWidget* parent = nullptr);
};

// "Morning already has 4 of 4 appointments. You can schedule …"
QString fullPeriodText(AppointmentPeriod period, int used);

} // namespace tolvane
