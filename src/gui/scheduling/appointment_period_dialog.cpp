#include "gui/scheduling/appointment_period_dialog.h"

#include "gui/widgets/buttons.h"
#include "gui/widgets/common_texts.h"
#include "gui/widgets/confirmation_dialog.h"
#include "gui/widgets/dialog_layout.h"
#include "gui/widgets/text_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvane {

using namespace Qt::StringLiterals;

QString periodUseText(const CalendarAvailability& availability, AppointmentPeriod period) {
    QString text = QString::number(availability.used(period)) + u" of "_s +
                   QString::number(appointmentPeriodCapacity) + u" scheduled"_s;
    if (availability.isFull(period))
        text += u" — Full"_s;
    return text;
}

AppointmentPeriodDialog::AppointmentPeriodDialog(const CalendarAvailability& availability,
                                                 QWidget* parent)
    : QDialog(parent)
    , m_availability(availability) {
    setObjectName(u"appointmentPeriodDialog"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    const QString title = QString::fromUtf16(selectPeriodTitle);
    setWindowTitle(title);
    auto* cancel =
        makeButton(QString::fromUtf16(cancelText), u"cancelButton"_s, ButtonKind::text, this);
    layOutDialog(this, title,
                 {periodRow(AppointmentPeriod::morning), periodRow(AppointmentPeriod::afternoon)},
                 {cancel});
    // Choosing a period is what the dialog is for; the morning comes first.
    setFirstField(this, findChild<QPushButton*>(appointmentPeriodName(AppointmentPeriod::morning) +
                                                u"SelectButton"_s));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget* AppointmentPeriodDialog::periodRow(AppointmentPeriod period) {
    const QString name = appointmentPeriodName(period);
    auto* row = new QWidget(this);
    row->setObjectName(name + u"Row"_s);
    auto* labels = new QVBoxLayout;
    labels->setSpacing(2);
    labels->addWidget(
        styledLabel(appointmentPeriodLabel(period), TextStyle::title, name + u"Label"_s, row));
    labels->addWidget(styledLabel(periodUseText(m_availability, period), TextStyle::secondary,
                                  name + u"Use"_s, row));
    auto* select = makeButton(QString::fromUtf16(selectPeriodText), name + u"SelectButton"_s,
                              ButtonKind::outlined, row);
    connect(select, &QPushButton::clicked, this, [this, period] { this->select(period); });
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(labels, 1);
    layout->addWidget(select, 0, Qt::AlignVCenter);
    return row;
}

void AppointmentPeriodDialog::select(AppointmentPeriod period) {
    if (!m_availability.isFull(period)) {
        emit periodChosen(period, false);
        accept();
        return;
    }
    // The period dialog stays open unless the booking is confirmed.
    auto* confirmation = new ConfirmationDialog(QString::fromUtf16(periodFullTitle),
                                                QString::fromUtf16(scheduleAnywayQuestion),
                                                QString::fromUtf16(scheduleAnywayText), this);
    confirmation->setAttribute(Qt::WA_DeleteOnClose);
    connect(confirmation, &QDialog::accepted, this, [this, period] {
        emit periodChosen(period, true);
        accept();
    });
    confirmation->open();
}

} // namespace tolvane
