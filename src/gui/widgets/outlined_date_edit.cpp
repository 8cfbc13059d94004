#include "gui/widgets/outlined_date_edit.h"

#include "gui/widgets/calendar_look.h"
#include "gui/widgets/focused_wheel.h"
#include "gui/widgets/outlined_frame.h"
#include "gui/widgets/theme_colors.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QSignalBlocker>
#include <QTextCharFormat>
#include <algorithm>

namespace tolvane {
namespace {

using namespace Qt::StringLiterals;

// Enough days to cover what one calendar page shows after any day.
constexpr int daysOnAPage = 42;

} // namespace

OutlinedDateEdit::OutlinedDateEdit(const QString& objectName, const QString& label, QWidget* parent)
    : QWidget(parent)
    , m_label(label)
    , m_edit(new QDateEdit(this)) {
    setObjectName(objectName);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFocusProxy(m_edit);

    m_edit->setObjectName(u"dateEdit"_s);
    m_edit->setAccessibleName(label);
    takeWheelOnlyWhenFocused(m_edit);
    m_edit->setCalendarPopup(true);
    applyCalendarLook(m_edit->calendarWidget());
    m_edit->setDisplayFormat(u"MM/dd/yyyy"_s);
    // A typed date counts once it is complete, not at every digit.
    m_edit->setKeyboardTracking(false);
    m_edit->setFrame(false);
    m_edit->setMinimumHeight(outlined_frame::inputHeight);
    m_edit->setStyleSheet(u"QDateEdit { border: none; background: transparent; padding: 0px; }"_s);
    m_edit->installEventFilter(this);
    connect(m_edit, &QDateEdit::dateChanged, this, &OutlinedDateEdit::chosen);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(outlined_frame::horizontalPadding,
                            static_cast<int>(outlined_frame::notchHeight(this)), 4, 2);
    row->addWidget(m_edit, 1);
}

QDate OutlinedDateEdit::date() const {
    return m_edit->date();
}

void OutlinedDateEdit::setDate(QDate date) {
    const QSignalBlocker quiet(m_edit);
    m_edit->setDate(date);
}

void OutlinedDateEdit::setMaximumDate(QDate date) {
    const QSignalBlocker quiet(m_edit);
    m_edit->setMaximumDate(date);
    // The calendar refuses later days but paints them like the others; grey
    // them so they do not look offered. Its pages end at the maximum's month.
    QCalendarWidget* calendar = m_edit->calendarWidget();
    calendar->setDateTextFormat(QDate(), QTextCharFormat());
    QTextCharFormat unavailable;
    unavailable.setForeground(theme::disabled(theme::onSurface()));
    for (int day = 1; day <= daysOnAPage; ++day)
        calendar->setDateTextFormat(date.addDays(day), unavailable);
}

QSize OutlinedDateEdit::sizeHint() const {
    return {180, outlined_frame::singleLineHeight(this)};
}

QSize OutlinedDateEdit::minimumSizeHint() const {
    return {std::max(outlined_frame::minimumWidthFor(this, m_label),
                     m_edit->minimumSizeHint().width() + 2 * outlined_frame::horizontalPadding),
            sizeHint().height()};
}

void OutlinedDateEdit::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    outlined_frame::paint(painter, this, m_label, m_edit->hasFocus());
}

bool OutlinedDateEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

} // namespace tolvane
