#include "gui/widgets/outlined_drop_down.h"

#include "gui/widgets/focused_wheel.h"
#include "gui/widgets/material_icons.h"
#include "gui/widgets/outlined_frame.h"
#include "gui/widgets/theme_colors.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace tolvane {
namespace {

using namespace Qt::StringLiterals;

constexpr int arrowSize = 24;

} // namespace

OutlinedDropDown::OutlinedDropDown(const QString& objectName, const QString& label, QWidget* parent)
    : QWidget(parent)
    , m_label(label)
    , m_combo(new QComboBox(this)) {
    setObjectName(objectName);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusProxy(m_combo);
    setCursor(Qt::PointingHandCursor);

    m_combo->setObjectName(u"comboBox"_s);
    m_combo->setAccessibleName(label);
    takeWheelOnlyWhenFocused(m_combo);
    m_combo->setFrame(false);
    m_combo->setMinimumHeight(outlined_frame::inputHeight);
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo->setMinimumContentsLength(8);
    // The outline and the arrow are the field's; the combo box spans the field
    // and only shows the choice, so its list opens under the whole field. The
    // list is a plain list: the current item dark on a light tint.
    m_combo->setStyleSheet(
        uR"(QComboBox { border: none; background: transparent; padding: 0px %1px 0px %2px;
                        combobox-popup: 0; }
            QComboBox::drop-down { border: none; width: 0px; }
            QComboBox::down-arrow { image: none; }
            QComboBox QAbstractItemView { background: %3; color: %4; border: 1px solid %5;
                                          selection-background-color: %6; selection-color: %7;
                                          outline: none; })"_s.arg(arrowSize + 12)
            .arg(outlined_frame::horizontalPadding)
            .arg(theme::surface().name(), theme::onSurface().name(), theme::outlineVariant().name(),
                 theme::primaryContainer().name(), theme::onPrimaryContainer().name()));
    m_combo->installEventFilter(this);
    connect(m_combo, &QComboBox::activated, this,
            [this](int index) { emit chosen(m_combo->itemData(index)); });

    auto* arrow = new QLabel(m_combo);
    arrow->setObjectName(u"dropDownArrow"_s);
    arrow->setPixmap(materialIcon(glyph::arrowDropDown, theme::onSurfaceVariant())
                         .pixmap(QSize(arrowSize, arrowSize)));
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The label is a widget of its own, the combo box's buddy: some screen
    // readers name a combo box by its label and would read its value instead.
    auto* caption = new QLabel(label, this);
    caption->setObjectName(u"dropDownLabel"_s);
    caption->setTextFormat(Qt::PlainText);
    caption->setAlignment(Qt::AlignCenter);
    caption->setFont(outlined_frame::labelFont(this));
    QPalette captionColors = caption->palette();
    captionColors.setColor(QPalette::WindowText, theme::fieldLabel());
    captionColors.setColor(QPalette::Disabled, QPalette::WindowText,
                           theme::disabled(theme::fieldLabel()));
    caption->setPalette(captionColors);
    caption->setGeometry(outlined_frame::labelRect(this, label).toAlignedRect());
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    caption->setBuddy(m_combo);

    auto* arrowRow = new QHBoxLayout(m_combo);
    arrowRow->setContentsMargins(0, 0, 8, 0);
    arrowRow->addStretch(1);
    arrowRow->addWidget(arrow, 0, Qt::AlignVCenter);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, static_cast<int>(outlined_frame::notchHeight(this)), 0, 2);
    row->addWidget(m_combo, 1);
}

void OutlinedDropDown::clear() {
    m_combo->clear();
}

void OutlinedDropDown::addItem(const QString& text, const QVariant& value) {
    m_combo->addItem(text, value);
}

QVariant OutlinedDropDown::currentValue() const {
    return m_combo->currentIndex() < 0 ? QVariant() : m_combo->currentData();
}

void OutlinedDropDown::setCurrentValue(const QVariant& value) {
    m_combo->setCurrentIndex(value.isValid() ? m_combo->findData(value) : -1);
}

QSize OutlinedDropDown::sizeHint() const {
    return {240, outlined_frame::singleLineHeight(this)};
}

QSize OutlinedDropDown::minimumSizeHint() const {
    return {outlined_frame::minimumWidthFor(this, m_label) + arrowSize, sizeHint().height()};
}

void OutlinedDropDown::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    outlined_frame::paintOutline(painter, this, m_label, m_combo->hasFocus());
}

bool OutlinedDropDown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_combo &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

// A press beside the text, on the arrow or the outline, opens the list too.
void OutlinedDropDown::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && isEnabled()) {
        m_combo->setFocus(Qt::MouseFocusReason);
        m_combo->showPopup();
        return;
    }
    QWidget::mousePressEvent(event);
}

} // namespace tolvane
