#include "gui/calendar/month_grid.h"

#include "gui/calendar/calendar_texts.h"
#include "gui/widgets/text_style.h"
#include "gui/widgets/theme_colors.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tolvane {

using namespace Qt::StringLiterals;

namespace {

constexpr int cellSpacing = 4;

QColor fillColor(DayFill fill) {
    switch (fill) {
    case DayFill::today:
        return theme::primary();
    case DayFill::selected:
        return theme::primaryContainer();
    case DayFill::full:
        return theme::errorContainer();
    case DayFill::partlyBooked:
        return theme::secondaryContainer();
    case DayFill::openEmpty:
        return theme::tertiaryContainer();
    case DayFill::plain:
        break;
    }
    return theme::surface();
}

} // namespace

// One day of the grid: painted, so the month costs no more than its buttons.
class DayCell : public QAbstractButton {
public:
    DayCell(QDate day, QWidget* parent)
        : QAbstractButton(parent)
        , m_day(day) {
        setObjectName(QString::fromUtf16(dayCellNamePrefix) + QString::number(day.day()));
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setText(QString::number(day.day()));
    }

    QDate day() const { return m_day; }

    void setView(const DayCellView& view, bool selected) {
        m_view = view;
        // Checked is how a button is announced as the selected one.
        setChecked(selected);
        setAccessibleName(view.accessibleName);
        update();
    }
    const DayCellView& view() const { return m_view; }

    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(u"00/0 used"_s) + 12, 2 * metrics.lineSpacing() + 16};
    }
    QSize minimumSizeHint() const override { return {40, 3 * fontMetrics().lineSpacing() + 8}; }

protected:
    // Clicks only: the selection follows the screen, not the button's own toggling.
    void nextCheckState() override {}

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool today = m_view.fill == DayFill::today;
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
        painter.fillPath(shape, fillColor(m_view.fill));
        if (today)
            painter.strokePath(shape, QPen(theme::primary(), 2));
        else
            painter.strokePath(shape, QPen(theme::outlineVariant(), 1));
        if (hasFocus())
            painter.strokePath(shape, QPen(theme::onSurface(), 2, Qt::DotLine));

        QColor text = today ? theme::onPrimary() : theme::onSurface();
        QColor secondary = today ? theme::onPrimary() : theme::onSurfaceVariant();
        if (!isEnabled()) {
            text = theme::disabled(text);
            secondary = theme::disabled(secondary);
        }
        const QRect inner = rect().adjusted(6, 4, -3, -4);
        QFont number = font();
        number.setBold(isChecked());
        painter.setFont(number);
        painter.setPen(text);
        painter.drawText(inner, Qt::AlignLeft | Qt::AlignTop, this->text());

        QFont small = font();
        small.setPointSizeF(font().pointSizeF() * 0.85);
        painter.setFont(small);
        painter.setPen(secondary);
        // A narrow cell breaks "3/8 used" over two lines rather than cutting it.
        // Measured on the widest count, so cells of one grid break alike.
        int flags = Qt::AlignLeft | Qt::AlignBottom;
        if (QFontMetrics(small).horizontalAdvance(u"00/0 used"_s) > inner.width())
            flags |= Qt::TextWordWrap;
        painter.drawText(inner, flags, m_view.countText);
    }

private:
    QDate m_day;
    DayCellView m_view;
};

MonthGrid::MonthGrid(QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"monthGrid"_s);
    auto* header = new QGridLayout;
    header->setSpacing(cellSpacing);
    for (int column = 0; column < 7; ++column) {
        QLabel* initial =
            styledLabel(QString::fromUtf16(weekdayInitials[column]), TextStyle::caption,
                        u"weekdayHeader"_s + QString::number(column), this);
        initial->setAlignment(Qt::AlignCenter);
        header->addWidget(initial, 0, column);
        header->setColumnStretch(column, 1);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(cellSpacing);
    layout->addLayout(header);
}

void MonthGrid::buildCells(QDate month) {
    delete m_days;
    m_cells.clear();
    m_month = month;
    m_days = new QWidget(this);
    m_days->setObjectName(u"monthDays"_s);
    auto* grid = new QGridLayout(m_days);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(cellSpacing);
    const MonthLayout layout = monthLayout(month);
    for (int column = 0; column < 7; ++column)
        grid->setColumnStretch(column, 1);
    for (int row = 0; row < layout.cellCount / 7; ++row)
        grid->setRowStretch(row, 1);
    for (int day = 1; day <= layout.days; ++day) {
        const int cell = layout.leadingBlanks + day - 1;
        auto* dayCell = new DayCell(QDate(month.year(), month.month(), day), m_days);
        connect(dayCell, &QAbstractButton::clicked, this,
                [this, dayCell] { emit daySelected(dayCell->day()); });
        grid->addWidget(dayCell, cell / 7, cell % 7);
        m_cells.push_back(dayCell);
    }
    static_cast<QVBoxLayout*>(this->layout())->addWidget(m_days, 1);
}

void MonthGrid::showMonth(QDate month, const std::map<int, int>& usedByDay,
                          const MonthCountsState& state, bool busy) {
    if (month != m_month || !m_days)
        buildCells(month);
    for (DayCell* cell : m_cells) {
        const auto found = usedByDay.find(cell->day().day());
        const int used = found == usedByDay.end() ? 0 : found->second;
        cell->setView(dayCellView(cell->day(), used, state), cell->day() == state.selected);
        cell->setEnabled(!busy);
    }
}

} // namespace tolvane
