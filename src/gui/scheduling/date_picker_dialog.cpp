#include "gui/scheduling/date_picker_dialog.h"

#include "gui/widgets/buttons.h"
#include "gui/widgets/calendar_look.h"
#include "gui/widgets/common_texts.h"
#include "gui/widgets/dialog_layout.h"

#include <QCalendarWidget>
#include <QPushButton>

namespace tolvane {

using namespace Qt::StringLiterals;

DatePickerDialog::DatePickerDialog(const QString& helpText, QDate initialDate, QWidget* parent)
    : QDialog(parent)
    , m_calendar(new QCalendarWidget(this)) {
    setObjectName(u"datePickerDialog"_s);
    setWindowTitle(helpText);
    setAttribute(Qt::WA_DeleteOnClose);
    m_calendar->setObjectName(u"datePickerCalendar"_s);
    m_calendar->setDateRange(QDate(2000, 1, 1), QDate(2100, 1, 1));
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    applyCalendarLook(m_calendar);
    m_calendar->setSelectedDate(initialDate);
    auto* cancel = makeButton(QString::fromUtf16(cancelText), u"datePickerCancelButton"_s,
                              ButtonKind::text, this);
    auto* ok = makeButton(QString::fromUtf16(datePickerOkText), u"datePickerOkButton"_s,
                          ButtonKind::filled, this);
    layOutDialog(this, helpText, {m_calendar}, {cancel, ok});
    setFirstField(this, m_calendar);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &DatePickerDialog::choose);
    // A double click or Enter on a day picks it at once.
    connect(m_calendar, &QCalendarWidget::activated, this, &DatePickerDialog::choose);
}

void DatePickerDialog::choose() {
    emit dateChosen(m_calendar->selectedDate());
    accept();
}

} // namespace tolvane
