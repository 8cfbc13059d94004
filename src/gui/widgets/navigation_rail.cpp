#include "gui/widgets/navigation_rail.h"

#include "gui/widgets/material_icons.h"
#include "gui/widgets/theme_colors.h"

#include <QButtonGroup>
#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tolvane {

using namespace Qt::StringLiterals;

namespace {
constexpr int railWidth = 232;
constexpr int buttonHeight = 48;
constexpr int railIconSize = 24;
constexpr int leading = 16;
constexpr int iconTextGap = 12;
} // namespace

RailButton::RailButton(const QString& objectName, const QString& label, const QIcon& icon,
                       QWidget* parent)
    : QAbstractButton(parent) {
    setObjectName(objectName);
    setText(label);
    setAccessibleName(label);
    setIcon(icon);
    setIconSize(QSize(railIconSize, railIconSize));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize RailButton::sizeHint() const {
    return {leading * 2 + railIconSize + iconTextGap + fontMetrics().horizontalAdvance(text()),
            buttonHeight};
}

void RailButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath pill;
    pill.addRoundedRect(QRectF(rect()).adjusted(0, 4, 0, -4), (height() - 8) / 2.0,
                        (height() - 8) / 2.0);
    if (isChecked()) {
        painter.fillPath(pill, theme::primaryContainer());
    } else if (m_hovered || isDown()) {
        QColor hover = theme::primary();
        hover.setAlphaF(isDown() ? 0.12f : 0.06f);
        painter.fillPath(pill, hover);
    }
    if (hasFocus())
        painter.strokePath(pill, QPen(theme::primary(), 2));

    const QRect iconBox(leading, (height() - railIconSize) / 2, railIconSize, railIconSize);
    icon().paint(&painter, iconBox, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled,
                 isChecked() ? QIcon::On : QIcon::Off);

    QFont font = this->font();
    if (isChecked())
        font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    const QColor textColor = isChecked() ? theme::onPrimaryContainer() : theme::onSurfaceVariant();
    painter.setPen(isEnabled() ? textColor : theme::disabled(textColor));
    const QRect textBox = rect().adjusted(leading + railIconSize + iconTextGap, 0, -leading, 0);
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, text());
}

void RailButton::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void RailButton::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

NavigationRail::NavigationRail(QWidget* parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
    , m_destinations(new QVBoxLayout)
    , m_bottom(new QVBoxLayout) {
    setObjectName(u"navigationRail"_s);
    setFixedWidth(railWidth);
    m_group->setExclusive(true);
    connect(m_group, &QButtonGroup::idClicked, this, &NavigationRail::destinationSelected);

    for (QVBoxLayout* part : {m_destinations, m_bottom}) {
        part->setContentsMargins(0, 0, 0, 0);
        part->setSpacing(0);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(0);
    layout->addLayout(m_destinations);
    layout->addStretch(1);
    layout->addLayout(m_bottom);
}

void NavigationRail::setDestinations(const std::vector<RailDestination>& destinations) {
    for (QAbstractButton* button : m_group->buttons()) {
        m_group->removeButton(button);
        delete button;
    }
    for (int index = 0; index < static_cast<int>(destinations.size()); ++index) {
        const RailDestination& destination = destinations[static_cast<std::size_t>(index)];
        auto* button =
            new RailButton(destination.objectName, destination.label,
                           toggleIcon(destination.filledGlyph, destination.outlinedGlyph,
                                      theme::onSurfaceVariant(), theme::onPrimaryContainer()),
                           this);
        button->setCheckable(true);
        m_group->addButton(button, index);
        m_destinations->addWidget(button);
    }
}

int NavigationRail::count() const {
    return static_cast<int>(m_group->buttons().size());
}

int NavigationRail::selectedIndex() const {
    return m_group->checkedId();
}

void NavigationRail::setSelectedIndex(int index) {
    if (QAbstractButton* button = m_group->button(index))
        button->setChecked(true);
}

RailButton* NavigationRail::destination(int index) const {
    return static_cast<RailButton*>(m_group->button(index));
}

void NavigationRail::setDestinationsEnabled(bool enabled) {
    for (QAbstractButton* button : m_group->buttons())
        button->setEnabled(enabled);
}

void NavigationRail::addBottomButton(RailButton* button) {
    button->setParent(this);
    m_bottom->addWidget(button);
}

void NavigationRail::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), theme::surface());
    painter.fillRect(QRect(width() - 1, 0, 1, height()), theme::outlineVariant());
}

} // namespace tolvane
