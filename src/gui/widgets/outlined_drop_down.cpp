#include "gui/widgets/outlined_drop_down.h"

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
    m_combo->setFrame(false);
    m_combo->setMinimumHeight(outlined_frame::inputHeight);
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo->setMinimumContentsLength(8);
    // The outline and the arrow are the field's; the combo box only shows the choice.
    m_combo->setStyleSheet(u"QComboBox { border: none; background: transparent; padding: 0px; }"
                           "QComboBox::drop-down { border: none; width: 0px; }"
                           "QComboBox::down-arrow { image: none; }"_s);
    m_combo->installEventFilter(this);
    connect(m_combo, &QComboBox::activated, this,
            [this](int index) { emit chosen(m_combo->itemData(index)); });

    auto* arrow = new QLabel(this);
    arrow->setObjectName(u"dropDownArrow"_s);
    arrow->setPixmap(materialIcon(glyph::arrowDropDown, theme::onSurfaceVariant())
                         .pixmap(QSize(arrowSize, arrowSize)));
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(outlined_frame::horizontalPadding,
                            static_cast<int>(outlined_frame::notchHeight(this)), 8, 2);
    row->setSpacing(4);
    row->addWidget(m_combo, 1);
    row->addWidget(arrow, 0, Qt::AlignVCenter);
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
    outlined_frame::paint(painter, this, m_label, m_combo->hasFocus());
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
