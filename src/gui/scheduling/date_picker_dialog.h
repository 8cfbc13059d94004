#pragma once

#include <QDate>
#include <QDialog>

class QCalendarWidget;

namespace tolvane {

inline constexpr auto datePickerOkText = u"OK";

// Picks one day between 1 January 2000 and 1 January 2100, with a line of
// help above the calendar. Opened with open(); deletes itself on close and
// emits dateChosen() only when a day is confirmed.
class DatePickerDialog : public QDialog {
    Q_OBJECT

public:
    DatePickerDialog(const QString& helpText, QDate initialDate, QWidget* parent = nullptr);

    QCalendarWidget* calendar() const { return m_calendar; }

signals:
    void dateChosen(QDate day);

private:
    void choose();

    QCalendarWidget* m_calendar;
};

} // namespace tolvane
