#pragma once

#include <QDate>
#include <QDialog>

class QCalendarWidget;

namespace tolvane {

inline constexpr auto dateDialogOkText = u"OK";
// The range a booking may fall into.
inline const QDate firstAppointmentDate{2000, 1, 1};
inline const QDate lastAppointmentDate{2100, 1, 1};

// Picks the day of a new appointment; the help text is its title. Opened with open(); it deletes
// itself when it closes and answers through dateChosen, which a dismissal never emits.
class AppointmentDateDialog : public QDialog {
    Q_OBJECT

public:
    AppointmentDateDialog(QDate initial, const QString& helpText, QWidget* parent = nullptr);

signals:
    void dateChosen(QDate date);

private:
    QCalendarWidget* m_calendar;
};

} // namespace tolvane
