#include "gui/scheduling/full_period_dialog.h"

#include "gui/scheduling/calendar_texts.h"
#include "gui/users/dialog_layout.h"
#include "gui/widgets/buttons.h"
#include "gui/widgets/text_style.h"

#include <QLabel>
#include <QPushButton>

namespace tolvane {

using namespace Qt::StringLiterals;

QString fullPeriodText(AppointmentPeriod period, int used) {
    return appointmentPeriodLabel(period) + QString::fromUtf16(alreadyHasInfix) +
           QString::number(used) + QString::fromUtf16(ofText) +
           QString::number(appointmentPeriodCapacity) + QString::fromUtf16(periodFullSentenceEnd);
}

FullPeriodDialog::FullPeriodDialog(AppointmentPeriod period, int used, QWidget* parent)
    : QDialog(parent) {
    setObjectName(u"fullPeriodDialog"_s);
    setWindowTitle(QString::fromUtf16(periodFullTitle));
    QLabel* text =
        styledLabel(fullPeriodText(period, used), TextStyle::body, u"fullPeriodText"_s, this);
    text->setWordWrap(true);
    auto* cancel =
        makeButton(QString::fromUtf16(cancelText), u"cancelButton"_s, ButtonKind::text, this);
    auto* confirm = makeButton(QString::fromUtf16(scheduleAnywayText), u"scheduleAnywayButton"_s,
                               ButtonKind::filled, this);
    layOutDialog(this, QString::fromUtf16(periodFullTitle), {text}, {cancel, confirm});
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace tolvane
