#include "gui/calendar/period_card.h"

#include "gui/calendar/calendar_texts.h"
#include "gui/widgets/buttons.h"
#include "gui/widgets/material_icons.h"
#include "gui/widgets/text_style.h"
#include "gui/widgets/theme_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvane {

using namespace Qt::StringLiterals;

PeriodCard::PeriodCard(AppointmentPeriod period, QWidget* parent)
    : CardFrame(parent)
    , m_period(period) {
    const QString name = appointmentPeriodName(period);
    setObjectName(name + u"Card"_s);
    setContentsMargins(16, 12, 16, 12);
    auto* title =
        styledLabel(appointmentPeriodLabel(period), TextStyle::title, name + u"Title"_s, this);
    m_badge = styledLabel(QString(), TextStyle::caption, name + u"Badge"_s, this);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    titleRow->addWidget(m_badge);

    m_count = styledLabel(QString(), TextStyle::headline, name + u"Count"_s, this);
    auto* caption = styledLabel(QString::fromUtf16(appointmentsScheduledCaption),
                                TextStyle::secondary, name + u"Caption"_s, this);
    m_capacity = new QProgressBar(this);
    m_capacity->setObjectName(name + u"Capacity"_s);
    m_capacity->setRange(0, appointmentPeriodCapacity);
    m_capacity->setTextVisible(false);
    m_capacity->setFixedHeight(6);
    m_schedule = makeButton(QString(), name + u"ScheduleButton"_s, ButtonKind::outlined, this);
    // The card's one control takes the keyboard handed to the card.
    setFocusProxy(m_schedule);
    connect(m_schedule, &QPushButton::clicked, this, [this] { emit scheduleRequested(m_period); });

    caption->setWordWrap(true);
    auto* countRow = new QHBoxLayout;
    countRow->setSpacing(8);
    countRow->addWidget(m_count, 0, Qt::AlignVCenter);
    countRow->addWidget(caption, 1, Qt::AlignVCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addLayout(titleRow);
    layout->addLayout(countRow);
    layout->addWidget(m_capacity);
    layout->addSpacing(2);
    layout->addWidget(m_schedule, 0, Qt::AlignLeft);
    setUsed(0);
}

void PeriodCard::setUsed(int used) {
    const bool full = used > appointmentPeriodCapacity - 1;
    m_badge->setText(QString::fromUtf16(full ? fullBadgeText : availableBadgeText));
    const QColor badge = full ? theme::errorContainer() : theme::secondaryContainer();
    m_badge->setStyleSheet(
        u"QLabel { background: %1; border-radius: 10px; padding: 2px 10px; }"_s.arg(badge.name()));
    m_count->setText(QString::number(used) + u" / "_s + QString::number(appointmentPeriodCapacity));
    m_capacity->setValue(std::clamp(used, 0, appointmentPeriodCapacity));
    QPalette palette = m_capacity->palette();
    palette.setColor(QPalette::Highlight, full ? theme::error() : theme::primary());
    m_capacity->setPalette(palette);
    m_capacity->setAccessibleName(
        appointmentPeriodLabel(m_period) + QString::fromUtf16(capacityLabelInfix) +
        QString::number(used) + QString::fromUtf16(ofText) +
        QString::number(appointmentPeriodCapacity) + QString::fromUtf16(appointmentsSuffix));
    m_schedule->setText(QString::fromUtf16(full ? reviewOverrideText : scheduleJobText));
    m_schedule->setIcon(
        materialIcon(full ? glyph::warning : glyph::add, full ? theme::error() : theme::primary()));
}

void PeriodCard::setBusy(bool busy) {
    m_schedule->setEnabled(!busy);
}

} // namespace tolvane
