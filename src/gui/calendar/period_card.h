#pragma once

#include "gui/widgets/card_frame.h"
#include "scheduling/appointment.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace tolvane {

// One period of the selected day: its label with a "Full" or "Available"
// badge, "used / 4" with a capacity bar, and the button that books a job into
// it ("Schedule a job", or "Review override" once full).
class PeriodCard : public CardFrame {
    Q_OBJECT

public:
    PeriodCard(AppointmentPeriod period, QWidget* parent = nullptr);

    void setUsed(int used);
    void setBusy(bool busy);

signals:
    void scheduleRequested(AppointmentPeriod period);

private:
    AppointmentPeriod m_period;
    QLabel* m_badge;
    QLabel* m_count;
    QProgressBar* m_capacity;
    QPushButton* m_schedule;
};

} // namespace tolvane
