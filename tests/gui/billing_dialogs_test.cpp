/*
 * Checks the dialogs for billing entries, payments and tax rates on their own, with no database
 * behind them. The tests type into named fields, press the accepting button and compare what the
 * dialog's signal delivers, in whole cents or basis points. Refused input has to show a sentence
 * in the dialog's error line and emit nothing. Entry tests run through EntryDialogHarness, which
 * fixes the clock and keeps the emitted entry, while payment and rate tests use signal spies. In
 * the data tables an error text or a sentinel number marks the rows that must be refused.
 */
#include "billing/billing_entry.h"
#include "gui/billing/billing_entry_dialog.h"
#include "gui/billing/payment_dialog.h"
#include "gui/billing/tax_rate_dialog.h"
#include "gui/scheduling/date_picker_dialog.h"
#include "gui/widgets/outlined_drop_down.h"
#include "gui/widgets/outlined_text_area.h"
#include "job_screens_support.h"
#include "support/test_registry.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

namespace {

// The time on the harness clock. It falls on March 7 in Chicago as well as in UTC, so the expected
// date is the same in both.
const Instant savedAt = parseInstant(u"2025-03-07T15:00:00Z"_s);
// Earlier than savedAt, so that an edited entry shows which of its time stamps was kept and which
// was renewed.
const Instant firstSavedAt = parseInstant(u"2024-11-02T09:30:00Z"_s);

// The dialog's error line, or nothing while it is hidden.
QString dialogError(const QWidget* dialog) {
    // isVisibleTo() asks whether the label would show if the dialog did, so the answer does not
    // depend on the dialog being on screen.
    auto* label = dialog->findChild<QLabel*>(u"dialogError"_s);
    return label->isVisibleTo(dialog) ? label->text() : QString();
}

OutlinedDropDown* dropDown(const QWidget* dialog, const QString& name) {
    return dialog->findChild<OutlinedDropDown*>(name);
}

QString chosenText(const QWidget* dialog, const QString& name) {
    return dropDown(dialog, name)->comboBox()->currentText();
}

// The editing test builds both the stored entry and the expected one from here. A field that the
// dialog changes without being asked therefore shows up as a difference.
BillingEntry olderEntry(const QString& category, std::int64_t amountCents) {
    return {.entryId = u"e-old"_s,
            .jobId = u"j1"_s,
            .entryDate = QDate(2024, 11, 2),
            .account = BillingAccount::customer,
            .category = category,
            .description = u"Old text"_s,
            .amountCents = amountCents,
            .costCents = 250,
            .reference = u"R-7"_s,
            .taxable = true,
            .createdAt = firstSavedAt,
            .updatedAt = firstSavedAt};
}

// An entry dialog with what it completes with.
struct EntryDialogHarness {
    // Without an existing entry the dialog starts a new one. The clock is set before the dialog
    // receives it, so the dialog reads savedAt whether it asks at construction or later.
    EntryDialogHarness(std::optional<BillingEntry> existing = std::nullopt,
                       std::optional<QString> initialCategory = std::nullopt) {
        clock.set(savedAt);
        dialog =
            new BillingEntryDialog(u"j1"_s, std::move(existing), initialCategory, clock, &parent);
        // The lambda writes into this harness through its captured pointer, so the harness has to
        // stay where it was built for as long as the dialog can emit.
        QObject::connect(dialog, &BillingEntryDialog::entryChosen,
                         [this](const BillingEntry& entry) { chosen = entry; });
        dialog->open();
    }

    // Parent of the dialog, which deletes it at the end of a test if the dialog has not already
    // deleted itself, as in the rows with refused input.
    QWidget parent;
    FixedClock clock;
    // Turns null when the dialog deletes itself after saving or canceling, which the tests wait
    // for.
    QPointer<BillingEntryDialog> dialog;
    // Stays empty until entryChosen is emitted, so an empty value after a click means that nothing
    // was saved.
    std::optional<BillingEntry> chosen;
};

} // namespace

class BillingDialogsTest : public QObject {
    Q_OBJECT

private slots:
    // A row with an error text is a refusal, and its zero cents are placeholders that are not
    // compared. An empty cost is valid and counts as 0.
    void entryAmountsAreReadExactly_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("reference");
        // The stored amount and cost, or the sentence shown instead.
        QTest::addColumn<qint64>("amountCents");
        QTest::addColumn<qint64>("costCents");
        QTest::addColumn<QString>("error");
        const QString invalid = u"Enter a non-zero amount and a valid cost."_s;
        const QString unexplained =
            u"Enter a description or reference for this refund or adjustment."_s;
        // The sign comes from the category and not from the typing. The text -$1,234.50 loses its
        // sign, dollar mark and comma and becomes 123450 cents for a charge, but -123450 for the
        // credit in the next row.
        QTest::newRow("typed sign ignored on a charge")
            << u"Service Charge"_s << u"-$1,234.50"_s << QString() << QString() << 123450LL << 0LL
            << QString();
        QTest::newRow("a credit stores negative")
            << u"Customer Credit"_s << u"-$1,234.50"_s << QString() << QString() << -123450LL << 0LL
            << QString();
        QTest::newRow("thousands and cost") << u"Parts"_s << u" 1,234.50 "_s << u"$2.50"_s
                                            << QString() << 123450LL << 250LL << QString();
        // 1.005 dollars are 100.5 cents and round to 101; 0.015 dollars are 1.5 cents and round to
        // 2. Binary floating point would hold 1.005 slightly too low and give 100, so this row
        // fails if the amount is ever read through a double.
        QTest::newRow("half a cent rounds up, exactly")
            << u"Parts"_s << u"1.005"_s << u"0.015"_s << QString() << 101LL << 2LL << QString();
        // A comma is accepted as in 1,234.50, with three digits after it. Simply dropping commas
        // would turn 12,50 into 1250 dollars.
        QTest::newRow("a decimal comma is no amount")
            << u"Parts"_s << u"12,50"_s << QString() << QString() << 0LL << 0LL << invalid;
        // 0.4 of a cent rounds to 0, which is refused like a typed zero.
        QTest::newRow("below a cent")
            << u"Parts"_s << u"0.004"_s << QString() << QString() << 0LL << 0LL << invalid;
        // A general number parser would read this as 1000.
        QTest::newRow("exponent") << u"Parts"_s << u"1e3"_s << QString() << QString() << 0LL << 0LL
                                  << invalid;
        QTest::newRow("cost not a number")
            << u"Parts"_s << u"10"_s << u"abc"_s << QString() << 0LL << 0LL << invalid;
        // A reference of blanks counts as no reference, and the description is left empty, so
        // nothing explains the refund.
        QTest::newRow("refund without explanation") << u"Customer Refund"_s << u"10"_s << QString()
                                                    << u"   "_s << 0LL << 0LL << unexplained;
        // One of the two explanations is enough. The refund is stored as a positive 1000 cents,
        // and the reference is stored trimmed.
        QTest::newRow("refund with a reference alone")
            << u"Customer Refund"_s << u"10"_s << QString() << u" chq 12 "_s << 1000LL << 0LL
            << QString();
        QTest::newRow("credit adjustment") << u"Agency Credit Adjustment"_s << u"3"_s << QString()
                                           << u"voucher"_s << -300LL << 0LL << QString();
    }

    void entryAmountsAreReadExactly() {
        QFETCH(QString, category);
        QFETCH(QString, amount);
        QFETCH(QString, cost);
        QFETCH(QString, reference);
        QFETCH(qint64, amountCents);
        QFETCH(qint64, costCents);
        QFETCH(QString, error);
        EntryDialogHarness harness;
        choose(dropDown(harness.dialog, u"categoryDropDown"_s), category);
        typeInto(harness.dialog, u"amountField"_s, amount);
        typeInto(harness.dialog, u"costField"_s, cost);
        typeInto(harness.dialog, u"referenceField"_s, reference);
        click(harness.dialog, u"saveButton"_s);
        // The error text decides which half of the test runs. A refused row ends here with the
        // dialog still open; the other rows go on to compare the stored values.
        if (!error.isEmpty()) {
            QCOMPARE(dialogError(harness.dialog), error);
            QVERIFY(!harness.chosen);
            // The input stays for another attempt.
            QVERIFY(harness.dialog->isVisible());
            QCOMPARE(input(harness.dialog, u"amountField"_s)->text(), amount);
            return;
        }
        QVERIFY(harness.chosen);
        QCOMPARE(harness.chosen->amountCents, amountCents);
        QCOMPARE(harness.chosen->costCents, costCents);
        QCOMPARE(harness.chosen->reference, reference.trimmed());
        QCOMPARE(harness.chosen->category, category);
        QTRY_VERIFY(!harness.dialog);
    }

    void aNewEntryIsBuiltFromTheInputs() {
        EntryDialogHarness harness(std::nullopt, u"Service Charge"_s);
        QCOMPARE(harness.dialog->windowTitle(), u"Add billing entry"_s);
        const QStringList texts = shownTexts(harness.dialog);
        for (const QString& expected :
             {u"Category"_s, u"Account"_s, u"Amount (dollars)"_s, u"Internal cost (dollars)"_s,
              u"Description"_s, u"Reference"_s, u"Taxable"_s, u"Entry date"_s, u"Cancel"_s,
              u"Save"_s})
            QVERIFY2(texts.contains(expected), qPrintable(expected));
        // The order is compared as well as the names. No payment category is offered, though an
        // older entry may still carry one.
        QCOMPARE(
            itemTexts(dropDown(harness.dialog, u"categoryDropDown"_s)),
            QStringList({u"Service Charge"_s, u"Labor Charge"_s, u"Parts"_s, u"Customer Credit"_s,
                         u"Customer Refund"_s, u"Customer Debit Adjustment"_s,
                         u"Customer Credit Adjustment"_s, u"Agency Credit"_s, u"Agency Refund"_s,
                         u"Agency Debit Adjustment"_s, u"Agency Credit Adjustment"_s}));
        // Today in Chicago is 3/7/2025; a picked day replaces it.
        auto* date = harness.dialog->findChild<QPushButton*>(u"entryDateButton"_s);
        QCOMPARE(date->text(), u"3/7/2025"_s);
        // The click returns while the picker is open, so the picker must not run its own blocking
        // event loop, or the lines below would not be reached.
        date->click();
        auto* picker = harness.dialog->findChild<DatePickerDialog*>();
        QCOMPARE(picker->calendar()->minimumDate(), QDate(2000, 1, 1));
        QCOMPARE(picker->calendar()->maximumDate(), QDate(2100, 1, 1));
        picker->calendar()->setSelectedDate(QDate(2025, 2, 28));
        click(picker, u"datePickerOkButton"_s);
        QCOMPARE(date->text(), u"2/28/2025"_s);

        choose(dropDown(harness.dialog, u"accountDropDown"_s), u"agency"_s);
        typeInto(harness.dialog, u"amountField"_s, u"89.99"_s);
        // The outer blanks and the line break are trimmed away, while <b> has to survive as plain
        // text rather than be taken as markup.
        harness.dialog->findChild<OutlinedTextArea*>(u"descriptionField"_s)
            ->setText(u"  Door gasket <b>\n"_s);
        harness.dialog->findChild<QCheckBox*>(u"taxableCheck"_s)->setChecked(true);
        click(harness.dialog, u"saveButton"_s);
        QVERIFY(harness.chosen);
        const BillingEntry& entry = *harness.chosen;
        // The id is made by the dialog, since nothing passed in supplies one, so its length is
        // what can be compared.
        QCOMPARE(entry.entryId.size(), 36);
        QCOMPARE(entry.jobId, u"j1"_s);
        QCOMPARE(entry.entryDate, QDate(2025, 2, 28));
        QCOMPARE(entry.account, BillingAccount::agency);
        QCOMPARE(entry.category, u"Service Charge"_s);
        QCOMPARE(entry.description, u"Door gasket <b>"_s);
        QCOMPARE(entry.amountCents, 8999);
        QVERIFY(entry.taxable);
        // A new entry gets the same time for both stamps, in contrast to an edited one, which
        // keeps its createdAt.
        QCOMPARE(entry.createdAt, savedAt);
        QCOMPARE(entry.updatedAt, savedAt);
    }

    // A category that names the customer or the agency sets the account and locks its drop-down.
    // One that names neither unlocks it again.
    void theCategoryDecidesTheAccount() {
        EntryDialogHarness harness;
        OutlinedDropDown* account = dropDown(harness.dialog, u"accountDropDown"_s);
        QCOMPARE(chosenText(harness.dialog, u"categoryDropDown"_s), u"Service Charge"_s);
        QCOMPARE(chosenText(harness.dialog, u"accountDropDown"_s), u"customer"_s);
        QVERIFY(account->isEnabled());
        choose(dropDown(harness.dialog, u"categoryDropDown"_s), u"Agency Refund"_s);
        QCOMPARE(chosenText(harness.dialog, u"accountDropDown"_s), u"agency"_s);
        QVERIFY(!account->isEnabled());
        // Parts can go to either account, so the drop-down is released but keeps agency, the last
        // value, instead of going back to customer.
        choose(dropDown(harness.dialog, u"categoryDropDown"_s), u"Parts"_s);
        QCOMPARE(chosenText(harness.dialog, u"accountDropDown"_s), u"agency"_s);
        QVERIFY(account->isEnabled());
        choose(dropDown(harness.dialog, u"categoryDropDown"_s), u"Customer Credit"_s);
        QCOMPARE(chosenText(harness.dialog, u"accountDropDown"_s), u"customer"_s);
        QVERIFY(!account->isEnabled());
    }

    // Amounts are shown without a sign, so 1250 and -1250 both appear as 12.50. Typing 19.99 must
    // then give 1999 or -1999, with the sign the entry had before.
    void editingKeepsWhatItDoesNotChange_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<qint64>("storedCents");
        QTest::addColumn<qint64>("savedCents");
        QTest::addColumn<bool>("taxable");
        QTest::newRow("offered category") << u"Labor Charge"_s << 1250LL << 1999LL << true;
        QTest::newRow("credit") << u"Customer Credit"_s << -1250LL << -1999LL << true;
        // Categories no longer offered stay as they were, with their sign.
        QTest::newRow("older charge") << u"Trip Fee"_s << 1250LL << 1999LL << true;
        // The stored entry is marked taxable, yet it is saved as not taxable and its check box is
        // disabled.
        QTest::newRow("older payment, never taxable")
            << u"Customer Payment"_s << -1250LL << -1999LL << false;
    }

    void editingKeepsWhatItDoesNotChange() {
        QFETCH(QString, category);
        QFETCH(qint64, storedCents);
        QFETCH(qint64, savedCents);
        QFETCH(bool, taxable);
        EntryDialogHarness harness(olderEntry(category, storedCents));
        QCOMPARE(harness.dialog->windowTitle(), u"Edit billing entry"_s);
        QCOMPARE(chosenText(harness.dialog, u"categoryDropDown"_s), category);
        QCOMPARE(input(harness.dialog, u"amountField"_s)->text(), u"12.50"_s);
        QCOMPARE(input(harness.dialog, u"costField"_s)->text(), u"2.50"_s);
        QCOMPARE(input(harness.dialog, u"referenceField"_s)->text(), u"R-7"_s);
        // This compares whether the box can be changed, not whether it is ticked.
        QCOMPARE(harness.dialog->findChild<QCheckBox*>(u"taxableCheck"_s)->isEnabled(), taxable);
        QCOMPARE(harness.dialog->findChild<QPushButton*>(u"entryDateButton"_s)->text(),
                 u"11/2/2024"_s);
        typeInto(harness.dialog, u"amountField"_s, u"19.99"_s);
        click(harness.dialog, u"saveButton"_s);
        QVERIFY(harness.chosen);
        // Amount, taxable and updatedAt are the fields that may differ from the stored entry. The
        // comparison covers the whole entry, so the id, the cost, the description and createdAt
        // have to come back as they were.
        BillingEntry expected = olderEntry(category, savedCents);
        expected.taxable = taxable;
        expected.updatedAt = savedAt;
        QCOMPARE(*harness.chosen, expected);
    }

    void paymentAmounts_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("cents");
        // Zero can stand for a refusal because no valid payment is zero. The type matters too: a
        // value in a data row must have exactly the type of its column.
        const qint64 refused = 0;
        QTest::newRow("whole dollars") << u" 50 "_s << 5000LL;
        QTest::newRow("dollar sign and thousands") << u"$1,000.10"_s << 100010LL;
        // Half a cent becomes 1, the smallest payment accepted, while the 0.1 cent in the next row
        // rounds to 0 and is refused.
        QTest::newRow("half a cent rounds up") << u"0.005"_s << 1LL;
        // Less than a cent would reach the repository as no payment at all.
        QTest::newRow("below a cent") << u"0.001"_s << refused;
        QTest::newRow("zero") << u"0"_s << refused;
        QTest::newRow("negative") << u"-5"_s << refused;
        QTest::newRow("decimal comma") << u"12,50"_s << refused;
        QTest::newRow("text") << u"abc"_s << refused;
        QTest::newRow("empty") << QString() << refused;
    }

    void paymentAmounts() {
        QFETCH(QString, typed);
        QFETCH(qint64, cents);
        QWidget parent;
        QPointer<PaymentDialog> dialog = new PaymentDialog(BillingAccount::agency, &parent);
        QSignalSpy chosen(dialog.data(), &PaymentDialog::paymentChosen);
        dialog->open();
        QCOMPARE(dialog->windowTitle(), u"Record agency payment"_s);
        typeInto(dialog, u"amountField"_s, typed);
        typeInto(dialog, u"referenceField"_s, u" chq 42 "_s);
        click(dialog, u"recordPaymentButton"_s);
        if (cents == 0) {
            QCOMPARE(dialogError(dialog), u"Enter a payment amount greater than zero."_s);
            QVERIFY(chosen.isEmpty());
            return;
        }
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.front().at(0).value<std::int64_t>(), cents);
        QCOMPARE(chosen.front().at(1).toString(), u"chq 42"_s);
    }

    // An empty typed text means that the offered rate is accepted untouched. One percent is 100
    // basis points, so 725 is shown as 7.25.
    void taxRates_data() {
        QTest::addColumn<qint64>("initial");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("basisPoints");
        // Zero is a valid rate here, so a refusal needs a value that no rate can have.
        const qint64 refused = -1;
        QTest::newRow("no default, accepted as shown") << 0LL << u"0.00"_s << QString() << 0LL;
        QTest::newRow("stored default, accepted as shown")
            << 725LL << u"7.25"_s << QString() << 725LL;
        // 7.125 percent are 712.5 basis points, which round up to 713.
        QTest::newRow("thousandths round half up") << 725LL << u"7.25"_s << u"7.125"_s << 713LL;
        QTest::newRow("all of it") << 0LL << u"0.00"_s << u"100"_s << 10000LL;
        // One basis point above the highest rate, which the row before accepts as 10000.
        QTest::newRow("over all of it") << 0LL << u"0.00"_s << u"100.01"_s << refused;
        QTest::newRow("negative") << 0LL << u"0.00"_s << u"-1"_s << refused;
        QTest::newRow("decimal comma") << 0LL << u"0.00"_s << u"7,25"_s << refused;
        QTest::newRow("text") << 0LL << u"0.00"_s << u"seven"_s << refused;
    }

    void taxRates() {
        QFETCH(qint64, initial);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(qint64, basisPoints);
        QWidget parent;
        QPointer<TaxRateDialog> dialog =
            new TaxRateDialog(BillingAccount::customer, initial, &parent);
        QSignalSpy chosen(dialog.data(), &TaxRateDialog::rateChosen);
        dialog->open();
        QCOMPARE(dialog->windowTitle(), u"Create customer invoice draft"_s);
        QVERIFY(shownTexts(dialog).contains(u"Tax rate (%)"_s));
        QCOMPARE(input(dialog, u"taxRateField"_s)->text(), shown);
        if (!typed.isEmpty())
            typeInto(dialog, u"taxRateField"_s, typed);
        // Enter in the field creates the draft, as the button does.
        QTest::keyClick(input(dialog, u"taxRateField"_s), Qt::Key_Return);
        if (basisPoints < 0) {
            QCOMPARE(dialogError(dialog), u"Enter a tax rate from 0 through 100 percent."_s);
            QVERIFY(chosen.isEmpty());
            return;
        }
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.front().at(0).value<std::int64_t>(), basisPoints);
    }

    // Each dialog is left in a way that is not an acceptance, two by their Cancel button and one
    // by reject(), which is also what Escape calls. The typed amounts are valid, so canceling
    // alone is what keeps them back.
    void cancelingAnswersNothing() {
        QWidget parent;
        EntryDialogHarness entry;
        typeInto(entry.dialog, u"amountField"_s, u"10"_s);
        click(entry.dialog, u"cancelButton"_s);
        QVERIFY(!entry.chosen);
        QPointer<PaymentDialog> payment = new PaymentDialog(BillingAccount::customer, &parent);
        QSignalSpy paid(payment.data(), &PaymentDialog::paymentChosen);
        payment->open();
        typeInto(payment, u"amountField"_s, u"10"_s);
        click(payment, u"cancelButton"_s);
        QPointer<TaxRateDialog> rate = new TaxRateDialog(BillingAccount::agency, 0, &parent);
        QSignalSpy rated(rate.data(), &TaxRateDialog::rateChosen);
        rate->open();
        rate->reject();
        QVERIFY(paid.isEmpty());
        QVERIFY(rated.isEmpty());
        QTRY_VERIFY(!entry.dialog && !payment && !rate);
    }
};

TOLVANE_TEST_CLASS(BillingDialogsTest)
#include "billing_dialogs_test.moc"
