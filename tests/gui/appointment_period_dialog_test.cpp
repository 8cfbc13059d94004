/*
 * Drives the dialog that asks whether a job goes in the morning or the afternoon of a day, working
 * it through its named child widgets as a user would. The tests build a CalendarAvailability with
 * chosen counts and hand it to the dialog; those that open it listen to periodChosen, which
 * carries the period and whether a full one was overridden. A period with room answers at once,
 * while a full one puts a confirmation in between. An opened dialog deletes itself once it is
 * finished, and the tests wait for that.
 */
#include "gui/scheduling/appointment_period_dialog.h"
#include "support/test_registry.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tolvane;

// QSignalSpy keeps signal arguments as QVariant, and this lets value<AppointmentPeriod>() take the
// period back out. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(tolvane::AppointmentPeriod)

namespace {

CalendarAvailability availability(int morningUsed, int afternoonUsed) {
    CalendarAvailability day;
    day.date = QDate(2026, 12, 15);
    day.morningUsed = morningUsed;
    day.afternoonUsed = afternoonUsed;
    return day;
}

// A missing button ends the run with its name instead of passing a null pointer to the caller.
QPushButton* button(QWidget* parent, const QString& name) {
    auto* found = parent->findChild<QPushButton*>(name);
    if (!found)
        qFatal("no button %s", qPrintable(name));
    return found;
}

// Gives null while no confirmation exists, which the override test uses to see that it has gone.
QDialog* confirmation(QWidget* dialog) {
    return dialog->findChild<QDialog*>(u"confirmationDialog"_s);
}

} // namespace

class AppointmentPeriodDialogTest : public QObject {
    Q_OBJECT

private slots:
    void showsEachPeriodsUse_data() {
        QTest::addColumn<int>("morningUsed");
        QTest::addColumn<int>("afternoonUsed");
        QTest::addColumn<QString>("morningLine");
        QTest::addColumn<QString>("afternoonLine");
        QTest::newRow("empty") << 0 << 0 << u"0 of 4 scheduled"_s << u"0 of 4 scheduled"_s;
        QTest::newRow("one short of full")
            << 3 << 1 << u"3 of 4 scheduled"_s << u"1 of 4 scheduled"_s;
        QTest::newRow("full") << 4 << 0 << u"4 of 4 scheduled — Full"_s << u"0 of 4 scheduled"_s;
        // Full starts at four and the count is not capped, so six bookings read as 6 of 4.
        QTest::newRow("overbooked")
            << 2 << 6 << u"2 of 4 scheduled"_s << u"6 of 4 scheduled — Full"_s;
    }

    void showsEachPeriodsUse() {
        QFETCH(int, morningUsed);
        QFETCH(int, afternoonUsed);
        AppointmentPeriodDialog dialog(availability(morningUsed, afternoonUsed));
        QCOMPARE(dialog.windowTitle(), u"Select appointment period"_s);
        QCOMPARE(dialog.findChild<QLabel*>(u"morningLabel"_s)->text(), u"Morning"_s);
        QCOMPARE(dialog.findChild<QLabel*>(u"afternoonLabel"_s)->text(), u"Afternoon"_s);
        QTEST(dialog.findChild<QLabel*>(u"morningUse"_s)->text(), "morningLine");
        QTEST(dialog.findChild<QLabel*>(u"afternoonUse"_s)->text(), "afternoonLine");
        QCOMPARE(button(&dialog, u"morningSelectButton"_s)->text(), u"Select"_s);
    }

    void periodWithRoomIsChosenWithoutQuestion() {
        // The dialog has no parent and deletes itself after closing; the QPointer then turns null,
        // which the last check waits for.
        QPointer dialog = new AppointmentPeriodDialog(availability(3, 0));
        QSignalSpy chosen(dialog.data(), &AppointmentPeriodDialog::periodChosen);
        dialog->open();
        QTest::mouseClick(button(dialog, u"morningSelectButton"_s), Qt::LeftButton);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).value<AppointmentPeriod>(), AppointmentPeriod::morning);
        QCOMPARE(chosen.at(0).at(1).toBool(), false);
        QTRY_VERIFY(dialog.isNull());
    }

    void fullPeriodAsksBeforeOverriding() {
        QPointer dialog = new AppointmentPeriodDialog(availability(0, 4));
        QSignalSpy chosen(dialog.data(), &AppointmentPeriodDialog::periodChosen);
        dialog->open();

        // "Cancel" keeps the period dialog open with nothing chosen.
        QTest::mouseClick(button(dialog, u"afternoonSelectButton"_s), Qt::LeftButton);
        QDialog* question = confirmation(dialog);
        QVERIFY(question && question->isVisible());
        QCOMPARE(question->windowTitle(), u"This period is full"_s);
        QCOMPARE(question->findChild<QLabel*>(u"confirmationText"_s)->text(),
                 u"Schedule this job anyway?"_s);
        QCOMPARE(button(question, u"cancelButton"_s)->text(), u"Cancel"_s);
        QTest::mouseClick(button(question, u"cancelButton"_s), Qt::LeftButton);
        // The confirmation is looked up by name, so the old one has to be gone before the second
        // click, or the lookup below could return it instead of the new one.
        QTRY_VERIFY(!confirmation(dialog));
        QVERIFY(dialog->isVisible());
        QCOMPARE(chosen.count(), 0);

        QTest::mouseClick(button(dialog, u"afternoonSelectButton"_s), Qt::LeftButton);
        question = confirmation(dialog);
        QCOMPARE(button(question, u"confirmButton"_s)->text(), u"Schedule anyway"_s);
        QTest::mouseClick(button(question, u"confirmButton"_s), Qt::LeftButton);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).value<AppointmentPeriod>(), AppointmentPeriod::afternoon);
        QCOMPARE(chosen.at(0).at(1).toBool(), true);
        QTRY_VERIFY(dialog.isNull());
    }

    void dismissingChoosesNothing() {
        QPointer dialog = new AppointmentPeriodDialog(availability(1, 1));
        QSignalSpy chosen(dialog.data(), &AppointmentPeriodDialog::periodChosen);
        dialog->open();
        // Escape rejects a QDialog, so it closes without periodChosen being emitted.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(chosen.count(), 0);
    }
};

TOLVANE_TEST_CLASS(AppointmentPeriodDialogTest)
#include "appointment_period_dialog_test.moc"
