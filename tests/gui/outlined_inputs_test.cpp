#include "gui/scheduling/date_picker_dialog.h"
#include "gui/users/add_user_dialog.h"
#include "gui/widgets/material_icons.h"
#include "gui/widgets/outlined_date_edit.h"
#include "gui/widgets/outlined_drop_down.h"
#include "gui/widgets/theme_colors.h"
#include "support/test_registry.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

using namespace Qt::StringLiterals;
using namespace tolvane;

namespace {

// A page taller than its window, scrolled by the wheel, with one control at
// its top.
struct ScrollingPage {
    ScrollingPage() {
        auto* content = new QWidget;
        column = new QVBoxLayout(content);
        // Where the keyboard is while the page is scrolled.
        column->addWidget(new QLineEdit);
        scroll.setWidget(content);
        scroll.setWidgetResizable(true);
        scroll.resize(400, 200);
    }

    void place(QWidget* control) {
        column->insertWidget(1, control);
        column->addSpacing(2000);
        scroll.show();
    }

    int scrolled() const { return scroll.verticalScrollBar()->value(); }

    QScrollArea scroll;
    QVBoxLayout* column;
};

// One notch of the wheel, turned towards the user, over the widget's middle.
void turnWheel(QWidget* target) {
    const QPointF at = QRectF(target->rect()).center();
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

// A control that steps with the wheel, and how to read what it shows.
struct SteppingControl {
    QWidget* placed;
    QWidget* control;
    std::function<QString()> value;
};

SteppingControl makeControl(const QString& kind, QWidget* owner) {
    if (kind == u"drop-down"_s) {
        auto* dropDown = new OutlinedDropDown(u"statusDropDown"_s, u"Status"_s);
        for (const QString& status : {u"Deferred"_s, u"Scheduled"_s, u"In process"_s})
            dropDown->addItem(status, status);
        dropDown->setCurrentValue(u"Deferred"_s);
        QComboBox* combo = dropDown->comboBox();
        return {dropDown, combo, [combo] { return combo->currentText(); }};
    }
    if (kind == u"date field"_s) {
        auto* date = new OutlinedDateEdit(u"reportDateField"_s, u"Report date"_s);
        date->setDate(QDate(2025, 3, 7));
        QDateEdit* edit = date->dateEdit();
        return {date, edit, [edit] { return edit->date().toString(Qt::ISODate); }};
    }
    // The one plain drop-down, a new user's role, taken out of its dialog.
    auto* dialog = new AddUserDialog(owner);
    auto* role = dialog->findChild<QComboBox*>(u"roleChoice"_s);
    role->setParent(nullptr);
    return {role, role, [role] { return role->currentText(); }};
}

// What a screen reader announces a control by: the label it is related to,
// else its own name.
QString announcedName(QWidget* control) {
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(control);
    const auto labels = reader->relations(QAccessible::Label);
    return labels.isEmpty() ? reader->text(QAccessible::Name)
                            : labels.first().first->text(QAccessible::Name);
}

// The relative luminance of a colour, as contrast guidelines define it.
double luminance(QColor color) {
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

double contrast(QColor first, QColor second) {
    const double lighter = std::max(luminance(first), luminance(second));
    const double darker = std::min(luminance(first), luminance(second));
    return (lighter + 0.05) / (darker + 0.05);
}

// The strongest contrast between the area's most common colour (its
// background) and any other colour in it (its text).
double textContrast(const QImage& area) {
    std::map<QRgb, int> counts;
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x)
            ++counts[area.pixel(x, y)];
    }
    const QRgb background =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first;
    double strongest = 1;
    for (const auto& [colour, count] : counts)
        strongest = std::max(strongest, contrast(QColor(background), QColor(colour)));
    return strongest;
}

} // namespace

class OutlinedInputsTest : public QObject {
    Q_OBJECT

private slots:
    // A wheel turned over a control while scrolling a page scrolls the page
    // and neither changes the control nor gives it the keyboard; once the
    // control has the keyboard, the wheel steps it.
    void theWheelStepsAControlOnlyWhileItHasTheKeyboard_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("drop-down") << u"drop-down"_s;
        QTest::newRow("date field") << u"date field"_s;
        QTest::newRow("plain drop-down") << u"role choice"_s;
    }

    void theWheelStepsAControlOnlyWhileItHasTheKeyboard() {
        QFETCH(QString, kind);
        ScrollingPage page;
        const SteppingControl stepping = makeControl(kind, &page.scroll);
        page.place(stepping.placed);
        QVERIFY(QTest::qWaitForWindowActive(&page.scroll));
        const QString before = stepping.value();

        turnWheel(stepping.control);
        QCOMPARE(stepping.value(), before);
        QVERIFY(page.scrolled() > 0);
        QVERIFY(!stepping.control->hasFocus());
        QCOMPARE(stepping.control->focusPolicy(), Qt::StrongFocus);

        page.scroll.verticalScrollBar()->setValue(0);
        stepping.control->setFocus();
        QTRY_VERIFY(stepping.control->hasFocus());
        turnWheel(stepping.control);
        QVERIFY(stepping.value() != before);
        QCOMPARE(page.scrolled(), 0);
    }

    // A drop-down is announced by its label, not by the value it shows.
    void aDropDownIsAnnouncedByItsLabel() {
        OutlinedDropDown dropDown(u"billToDropDown"_s, u"Bill this job to"_s);
        dropDown.addItem(u"Home — 88 Harbor Road"_s, 1);
        dropDown.setCurrentValue(1);
        QCOMPARE(announcedName(dropDown.comboBox()), u"Bill this job to"_s);

        OutlinedDateEdit date(u"reportDateField"_s, u"Report date"_s);
        QCOMPARE(announcedName(date.dateEdit()), u"Report date"_s);
    }

    // The list opens at least as wide as the whole field, and its current
    // item is readable.
    void theOpenListIsAsWideAsItsFieldAndReadable() {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* dropDown = new OutlinedDropDown(u"billToDropDown"_s, u"Bill this job to"_s);
        for (int item = 0; item < 3; ++item)
            dropDown->addItem(u"Office %1 — 12 Elm Street"_s.arg(item), item);
        dropDown->setCurrentValue(1);
        column->addWidget(dropDown);
        column->addStretch(1);
        window.resize(500, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QComboBox* combo = dropDown->comboBox();
        combo->showPopup();
        QAbstractItemView* list = combo->view();
        QTRY_VERIFY(list->isVisible());
        QWidget* popup = list->window();
        QVERIFY(popup->width() >= dropDown->width());
        QVERIFY(popup->mapToGlobal(QPoint(0, 0)).x() <= dropDown->mapToGlobal(QPoint(0, 0)).x());

        const QRect current = list->visualRect(list->currentIndex());
        QVERIFY(current.isValid());
        const QImage shown = list->viewport()->grab(current).toImage();
        QVERIFY2(textContrast(shown) >= 4.5, qPrintable(QString::number(textContrast(shown))));
        combo->hidePopup();
    }

    // Both calendars, the date picker's and a date field's, paint weekends
    // like other days and their month arrows in the program's own icons.
    void calendarsTakeTheProgramsColours() {
        DatePickerDialog picker(u"Select the follow-up appointment date"_s, QDate(2025, 3, 7));
        OutlinedDateEdit date(u"reportDateField"_s, u"Report date"_s);
        for (const QCalendarWidget* calendar :
             {picker.calendar(), date.dateEdit()->calendarWidget()}) {
            for (const Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday, Qt::Wednesday})
                QCOMPARE(calendar->weekdayTextFormat(day).foreground().color(), theme::onSurface());
            const auto* next = calendar->findChild<QToolButton*>(u"qt_calendar_nextmonth"_s);
            QVERIFY(next);
            QCOMPARE(next->icon().pixmap(24).toImage(),
                     materialIcon(glyph::chevronRight, theme::onPrimary()).pixmap(24).toImage());
        }
    }
};

TOLVANE_TEST_CLASS(OutlinedInputsTest)
#include "outlined_inputs_test.moc"
