#include "gui/scheduling/appointment_date_dialog.h"

#include "gui/widgets/buttons.h"
#include "gui/widgets/common_texts.h"
#include "gui/widgets/dialog_layout.h"

#include <QCalendarWidget>
#include <QPushButton>

namespace tolvane {

using namespace Qt::StringLiterals;

AppointmentDateDialog::AppointmentDateDialog(QDate initial, const QString& helpText,
                                             QWidget* parent)
    : QDialog(parent) {
    setObjectName(u"appointmentDateDialog"_s);
    setWindowTitle(helpText);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);

    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(u"appointmentCalendar"_s);
    m_calendar->setDateRange(firstAppointmentDate, lastAppointmentDate);
    m_calendar->setSelectedDate(initial);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setGridVisible(false);
    auto* cancel =
        makeButton(QString::fromUtf16(cancelText), u"cancelButton"_s, ButtonKind::text, this);
    auto* ok =
        makeButton(QString::fromUtf16(dateDialogOkText), u"okButton"_s, ButtonKind::filled, this);
    layOutDialog(this, helpText, {m_calendar}, {cancel, ok});

    const auto choose = [this] {
        const QDate date = m_calendar->selectedDate();
        emit dateChosen(date);
        accept();
    };
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, choose);
    connect(m_calendar, &QCalendarWidget::activated, this, choose);
}

} // namespace tolvane
