#include "gui/backup/passphrase_dialog.h"
#include "gui/billing/billing_entry_dialog.h"
#include "gui/billing/payment_dialog.h"
#include "gui/billing/tax_rate_dialog.h"
#include "gui/jobs/address_edit_dialog.h"
#include "gui/scheduling/appointment_period_dialog.h"
#include "gui/scheduling/date_picker_dialog.h"
#include "gui/scheduling/event_dialog.h"
#include "gui/users/add_user_dialog.h"
#include "gui/users/set_password_dialog.h"
#include "gui/widgets/confirmation_dialog.h"
#include "gui/widgets/theme_colors.h"
#include "support/fixed_clock.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <map>

using namespace Qt::StringLiterals;
using namespace tolvane;
using tolvane::test::FixedClock;

namespace {

using DialogMaker = std::function<QDialog*(QWidget* parent)>;

const FixedClock& entryClock() {
    static FixedClock clock;
    return clock;
}

BillingEntryDialog* entryDialog(QWidget* parent, std::optional<QString> category) {
    return new BillingEntryDialog(u"j1"_s, std::nullopt, std::move(category), entryClock(), parent);
}

const std::map<QString, DialogMaker>& dialogMakers() {
    static const std::map<QString, DialogMaker> makers{
        {u"history entry"_s,
         [](QWidget* parent) { return new EventDialog(u"Arrived"_s, QString(), parent); }},
        {u"add entry"_s, [](QWidget* parent) { return entryDialog(parent, std::nullopt); }},
        {u"quick bill"_s, [](QWidget* parent) { return entryDialog(parent, u"Service Charge"_s); }},
        {u"payment"_s,
         [](QWidget* parent) { return new PaymentDialog(BillingAccount::customer, parent); }},
        {u"tax rate"_s,
         [](QWidget* parent) { return new TaxRateDialog(BillingAccount::agency, 0, parent); }},
        {u"date picker"_s,
         [](QWidget* parent) {
             return new DatePickerDialog(u"Select the new appointment date"_s, QDate(2025, 3, 7),
                                         parent);
         }},
        {u"appointment period"_s,
         [](QWidget* parent) {
             return new AppointmentPeriodDialog(CalendarAvailability{QDate(2025, 3, 7)}, parent);
         }},
        {u"address"_s, [](QWidget* parent) { return new AddressEditDialog(std::nullopt, parent); }},
        {u"add user"_s, [](QWidget* parent) { return new AddUserDialog(parent); }},
        {u"set password"_s, [](QWidget* parent) { return new SetPasswordDialog(parent); }},
        {u"passphrase"_s,
         [](QWidget* parent) {
             return new PassphraseDialog(PassphraseDialog::Purpose::backUp, parent);
         }},
        {u"confirmation"_s,
         [](QWidget* parent) {
             return new ConfirmationDialog(u"Void payment?"_s, u"The payment will remain."_s,
                                           u"Keep payment"_s, u"Void payment"_s,
                                           ConfirmationDialog::Tone::error, parent);
         }},
    };
    return makers;
}

// An open dialog of the named kind, with the keyboard.
struct OpenDialog {
    explicit OpenDialog(const QString& kind)
        : dialog(dialogMakers().at(kind)(&parent)) {
        dialog->open();
    }
    ~OpenDialog() { delete dialog; }

    bool active() const { return QTest::qWaitForWindowActive(dialog); }
    // The widget that has the keyboard is the named one or inside it.
    bool keyboardIn(const QString& name) const {
        QWidget* focused = QApplication::focusWidget();
        return focused &&
               (focused->objectName() == name ||
                (focused->parentWidget() && focused->parentWidget()->objectName() == name));
    }

    QWidget parent;
    QPointer<QDialog> dialog;
};

bool datePickerOpen(const QWidget* root) {
    for (const auto* picker : root->findChildren<DatePickerDialog*>()) {
        if (picker->isVisible())
            return true;
    }
    return false;
}

} // namespace

class DialogKeyboardTest : public QObject {
    Q_OBJECT

private slots:
    // Typing goes where a person types first; the dialog's edge shows even
    // where the window system draws no frame.
    void everyDialogOpensFramedWithTheKeyboardInItsFirstField_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("firstField");
        QTest::newRow("history entry") << u"history entry"_s << u"entryCommentField"_s;
        QTest::newRow("add entry") << u"add entry"_s << u"amountField"_s;
        QTest::newRow("quick bill") << u"quick bill"_s << u"amountField"_s;
        QTest::newRow("payment") << u"payment"_s << u"amountField"_s;
        QTest::newRow("tax rate") << u"tax rate"_s << u"taxRateField"_s;
        QTest::newRow("date picker") << u"date picker"_s << u"datePickerCalendar"_s;
        QTest::newRow("appointment period") << u"appointment period"_s << u"morningSelectButton"_s;
        QTest::newRow("address") << u"address"_s << u"addressLabelField"_s;
        QTest::newRow("add user") << u"add user"_s << u"displayNameField"_s;
        QTest::newRow("set password") << u"set password"_s << u"newPasswordField"_s;
        QTest::newRow("passphrase") << u"passphrase"_s << u"passphraseField"_s;
        // A question that can lose data starts on the answer that keeps it.
        QTest::newRow("confirmation") << u"confirmation"_s << u"cancelButton"_s;
    }

    void everyDialogOpensFramedWithTheKeyboardInItsFirstField() {
        QFETCH(QString, dialog);
        QFETCH(QString, firstField);
        OpenDialog open(dialog);
        QVERIFY(open.active());
        QTRY_VERIFY2(open.keyboardIn(firstField),
                     qPrintable(QApplication::focusWidget()
                                    ? QApplication::focusWidget()->objectName()
                                    : u"nothing"_s));

        const QImage shown = open.dialog->grab().toImage();
        const int middle = shown.height() / 2;
        for (const QPoint edge :
             {QPoint(0, middle), QPoint(shown.width() - 1, middle), QPoint(shown.width() / 2, 0),
              QPoint(shown.width() / 2, shown.height() - 1)})
            QCOMPARE(shown.pixelColor(edge), theme::outline());
    }

    // What is typed first lands in the first field, and Enter (Ctrl+Enter in
    // a comment, where Enter starts a line) saves.
    void typingAndEnterSaveFromTheFirstField_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("result");
        QTest::newRow("history entry")
            << u"history entry"_s << u"Side gate"_s << Qt::KeyboardModifiers(Qt::ControlModifier)
            << u"Arrived: Side gate"_s;
        QTest::newRow("quick bill") << u"quick bill"_s << u"45.10"_s << Qt::KeyboardModifiers()
                                    << u"Service Charge: 4510"_s;
        QTest::newRow("add entry")
            << u"add entry"_s << u"7"_s << Qt::KeyboardModifiers() << u"Service Charge: 700"_s;
        QTest::newRow("payment") << u"payment"_s << u"20"_s << Qt::KeyboardModifiers()
                                 << u"payment: 2000"_s;
    }

    void typingAndEnterSaveFromTheFirstField() {
        QFETCH(QString, dialog);
        QFETCH(QString, typed);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, result);
        OpenDialog open(dialog);
        QString chosen;
        if (auto* event = qobject_cast<EventDialog*>(open.dialog))
            connect(event, &EventDialog::entryChosen, this,
                    [&](const QString& type, const QString& comment) {
                        chosen = type + u": "_s + comment;
                    });
        if (auto* entry = qobject_cast<BillingEntryDialog*>(open.dialog))
            connect(entry, &BillingEntryDialog::entryChosen, this, [&](const BillingEntry& saved) {
                chosen = saved.category + u": "_s + QString::number(saved.amountCents);
            });
        if (auto* payment = qobject_cast<PaymentDialog*>(open.dialog))
            connect(payment, &PaymentDialog::paymentChosen, this,
                    [&](std::int64_t cents) { chosen = u"payment: "_s + QString::number(cents); });
        QVERIFY(open.active());
        QTRY_VERIFY(QApplication::focusWidget() &&
                    open.dialog->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClicks(QApplication::focusWidget(), typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, modifiers);

        QCOMPARE(chosen, result);
        QTRY_VERIFY(!open.dialog || !open.dialog->isVisible());
        QVERIFY(!datePickerOpen(&open.parent));
    }

    // The entry date is a button of the dialog, never its default: Enter in
    // any other control leaves it alone. On the button itself, Enter opens it.
    void enterPressesOnlyTheButtonThatHasTheKeyboard_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("picks");
        QTest::newRow("category") << u"categoryDropDown"_s << false;
        QTest::newRow("taxable") << u"taxableCheck"_s << false;
        QTest::newRow("entry date") << u"entryDateButton"_s << true;
    }

    void enterPressesOnlyTheButtonThatHasTheKeyboard() {
        QFETCH(QString, control);
        QFETCH(bool, picks);
        OpenDialog open(u"add entry"_s);
        QVERIFY(open.active());
        auto* target = open.dialog->findChild<QWidget*>(control);
        target->setFocus();
        QTRY_VERIFY(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(datePickerOpen(open.dialog), picks);
        QVERIFY(open.dialog->isVisible());
    }

    // With room on the screen, every field of the entry dialog shows at once;
    // only a screen too short for it makes its fields scroll.
    void theEntryDialogScrollsOnlyWhenTheScreenIsTooShort() {
        OpenDialog open(u"add entry"_s);
        QVERIFY(open.active());
        auto* fields = open.dialog->findChild<QScrollArea*>(u"entryFields"_s);
        const int room = open.dialog->screen()->availableGeometry().height();
        const int needed = open.dialog->height() + fields->verticalScrollBar()->maximum();
        if (needed <= room)
            QCOMPARE(fields->verticalScrollBar()->maximum(), 0);
        else
            QVERIFY(open.dialog->frameGeometry().height() >= room - 80);
        QVERIFY(fields->widget()->findChild<QWidget*>(u"entryDateButton"_s)->isVisible());
    }
};

TOLVANE_TEST_CLASS(DialogKeyboardTest)
#include "dialog_keyboard_test.moc"
