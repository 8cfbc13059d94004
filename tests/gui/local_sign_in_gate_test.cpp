/*
 * Drives LocalSignInGate through its fields and buttons, then checks what it shows, what is stored
 * for the account and which seat calls were made. A test that signs in builds its own GuiFixture,
 * adds accounts, saves any changes to them, creates the gate and calls signIn. The sign-in runs on
 * the fixture's executor, so outcomes are awaited with the QTRY macros, while ExecutorHold keeps
 * the work back where the state in between matters. Accounts from addAccount are signed in with
 * "secret1".
 */
#include "gui/app/local_sign_in_gate.h"
#include "gui/identity/identity_screen_texts.h"
#include "gui/widgets/navigation_rail.h"
#include "gui/widgets/status_card.h"
#include "gui/workspace/project_foundation_screen.h"
#include "gui_fixture.h"
#include "identity/identity_messages.h"
#include "support/test_registry.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace tolvane;
using namespace tolvane::test;

namespace {

// The first two cases change what is typed; the other three change the stored account.
enum class Refusal { wrongPassword, unknownLogin, disabledAccount, expiredAccount, clockSetBack };

std::optional<LocalIdentity> storedAccount(GuiFixture& fixture, const QString& userId) {
    return fixture.repository.findByUserId(userId);
}

// Returns right after the click, without waiting for the outcome, so the caller has to wait before
// checking a result.
void signIn(LocalSignInGate& gate, const QString& loginName, const QString& password) {
    typeInto(&gate, u"loginNameField"_s, loginName);
    typeInto(&gate, u"passwordField"_s, password);
    click(&gate, u"signInButton"_s);
}

} // namespace

// Lets the enum travel through the test table as a column. The macro has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Refusal)

class LocalSignInGateTest : public QObject {
    Q_OBJECT

private slots:
    void refusesWithTheStatusMessageAndWritesNothing_data() {
        QTest::addColumn<Refusal>("refusal");
        QTest::addColumn<QString>("message");
        // Both cases expect the same text, so a refusal does not tell whether the login name
        // exists.
        const QString invalid = u"The login name or password is invalid."_s;
        QTest::newRow("wrong password") << Refusal::wrongPassword << invalid;
        QTest::newRow("unknown login name") << Refusal::unknownLogin << invalid;
        QTest::newRow("disabled account")
            << Refusal::disabledAccount << u"This account is disabled."_s;
        QTest::newRow("offline access expired")
            << Refusal::expiredAccount
            << u"Offline access has expired. Connect to the server to continue."_s;
        QTest::newRow("clock set back")
            << Refusal::clockSetBack
            << u"Sign-in is blocked because the system clock moved backward."_s;
    }

    // Starts from an account that could sign in and spoils one condition per row. Comparing the
    // whole account at the end shows that a refusal stored nothing, and the empty call list shows
    // that no seat was set.
    void refusesWithTheStatusMessageAndWritesNothing() {
        QFETCH(Refusal, refusal);
        QFETCH(QString, message);
        GuiFixture fixture;
        LocalIdentity account = fixture.addAccount(u"casey"_s, u"Casey"_s, u"employee"_s);
        // A day back, so a refusal that wrongly stored the current time would show up in the final
        // comparison.
        account.lastTrustedAt = fixture.clock.now() - 24h;
        if (refusal == Refusal::disabledAccount)
            account.enabled = false;
        if (refusal == Refusal::expiredAccount) {
            account.accountMode = u"server_managed"_s;
            // Forty days without server verification is refused, while
            // carriesAWarningIntoTheWorkspace is admitted with 25. The limit lies between the two;
            // neither test pins it exactly.
            account.serverVerifiedAt = fixture.clock.now() - 40 * 24h;
        }
        // A last trusted time just one millisecond ahead of the clock must already block the
        // sign-in.
        if (refusal == Refusal::clockSetBack)
            account.lastTrustedAt = fixture.clock.now() + 1ms;
        // The changes above touch only the local copy, so they must be saved before the gate signs
        // in.
        fixture.repository.save(account);

        LocalSignInGate gate(fixture.services());
        const QString loginName = refusal == Refusal::unknownLogin ? u"morgan"_s : u"casey"_s;
        signIn(gate, loginName, refusal == Refusal::wrongPassword ? u"secret2"_s : u"secret1"_s);

        auto* messageLabel = gate.findChild<QLabel*>(u"messageLabel"_s);
        QTRY_COMPARE(messageLabel->text(), message);
        QVERIFY(!gate.workspace());
        // A refusal keeps the login name and empties the password; an error, tested further down,
        // keeps both.
        QCOMPARE(input(&gate, u"loginNameField"_s)->text(), loginName);
        QCOMPARE(input(&gate, u"passwordField"_s)->text(), QString());
        QVERIFY(gate.findChild<QPushButton*>(u"signInButton"_s)->isEnabled());
        QCOMPARE(storedAccount(fixture, account.userId), account);
        QVERIFY(fixture.seat.calls().empty());
    }

    void admitsTheLoginNameInAnyCaseAndSignsOutKeepingIt() {
        GuiFixture fixture;
        const LocalIdentity account =
            fixture.addAccount(u"admin"_s, u"Avery Administrator"_s, u"system_administrator"_s);
        LocalSignInGate gate(fixture.services());
        {
            // With the executor held, the sign-in cannot finish inside this block, so the busy
            // state can be checked without a race. Leaving the block lets the work run.
            ExecutorHold hold(fixture.executor);
            signIn(gate, u"  ADMIN "_s, u"secret1"_s);
            auto* button = gate.findChild<QPushButton*>(u"signInButton"_s);
            QCOMPARE(button->text(), u"Signing in…"_s);
            QVERIFY(!button->isEnabled());
            QVERIFY(!input(&gate, u"loginNameField"_s)->isEnabled());
            QVERIFY(!input(&gate, u"passwordField"_s)->isEnabled());
        }
        QTRY_VERIFY(gate.workspace() && gate.workspace()->isVisibleTo(&gate));
        QCOMPARE(gate.workspace()->currentIdentity().userId, account.userId);
        // A successful sign-in stores the current time as the last trusted one. The exact
        // comparison counts on the fixture's clock standing still.
        QCOMPARE(storedAccount(fixture, account.userId)->lastTrustedAt, fixture.clock.now());
        QVERIFY(!gate.workspace()
                     ->findChild<StatusCard*>(u"statusCard"_s)
                     ->isVisibleTo(gate.workspace()));
        QTRY_COMPARE(fixture.seat.calls(), std::vector<QString>{u"set "_s + account.userId});

        click(gate.workspace(), u"railSignOutButton"_s);
        QVERIFY(!gate.workspace());
        // The spaces and capitals did not stop the account from being found, yet the field still
        // holds the text as it was typed.
        QCOMPARE(input(&gate, u"loginNameField"_s)->text(), u"  ADMIN "_s);
        QCOMPARE(input(&gate, u"passwordField"_s)->text(), QString());
        QVERIFY(gate.findChild<QWidget*>(u"signInForm"_s)->isVisibleTo(&gate));
        // Comparing the whole list also checks the order and that neither call was made twice.
        QTRY_COMPARE(fixture.seat.calls(),
                     (std::vector<QString>{u"set "_s + account.userId, u"clear"_s}));
    }

    void carriesAWarningIntoTheWorkspace() {
        GuiFixture fixture;
        LocalIdentity account = fixture.addAccount(u"sam"_s, u"Sam"_s, u"employee"_s);
        account.accountMode = u"server_managed"_s;
        // Twenty-five days still admits the account, but is late enough for the notice on the
        // status card.
        account.serverVerifiedAt = fixture.clock.now() - 25 * 24h;
        fixture.repository.save(account);
        LocalSignInGate gate(fixture.services());
        signIn(gate, u"sam"_s, u"secret1"_s);

        QTRY_VERIFY(gate.workspace());
        auto* card = gate.workspace()->findChild<StatusCard*>(u"statusCard"_s);
        QVERIFY(card->isVisibleTo(gate.workspace()));
        QCOMPARE(card->text(), u"Server verification will be required soon."_s);
        QCOMPARE(card->kind(), StatusKind::information);
    }

    void nextSignInStartsOnHomeWithTheNewAccountsRights() {
        GuiFixture fixture;
        fixture.addAccount(u"dev"_s, u"Dana Developer"_s, u"developer"_s);
        fixture.addAccount(u"emery"_s, u"Emery"_s, u"employee"_s);
        LocalSignInGate gate(fixture.services());
        signIn(gate, u"dev"_s, u"secret1"_s);
        QTRY_VERIFY(gate.workspace());
        // Leaving from the users section matters: a selection carried over to the next account
        // would open there instead of on home.
        click(gate.workspace(), u"railUsers"_s);
        QCOMPARE(gate.workspace()->selectedSection(), int(ProjectFoundationScreen::users));
        click(gate.workspace(), u"railSignOutButton"_s);

        signIn(gate, u"emery"_s, u"secret1"_s);
        QTRY_VERIFY(gate.workspace());
        QCOMPARE(gate.workspace()->selectedSection(), int(ProjectFoundationScreen::home));
        QCOMPARE(gate.workspace()->findChild<NavigationRail*>()->count(), 4);
    }

    void anErrorKeepsBothInputsAndAllowsAnotherTry() {
        GuiFixture fixture;
        fixture.addAccount(u"admin"_s, u"Avery"_s, u"system_administrator"_s);
        LocalSignInGate gate(fixture.services());
        // The closed connection makes the sign-in fail with an error instead of a refusal, so the
        // general message is expected.
        fixture.connection.setOpen(false);
        signIn(gate, u"admin"_s, u"secret1"_s);

        auto* messageLabel = gate.findChild<QLabel*>(u"messageLabel"_s);
        QTRY_COMPARE(messageLabel->text(), u"Sign-in could not be completed. Try again."_s);
        auto* button = gate.findChild<QPushButton*>(u"signInButton"_s);
        QVERIFY(button->isEnabled());
        QCOMPARE(button->text(), u"Sign in"_s);
        QCOMPARE(input(&gate, u"loginNameField"_s)->text(), u"admin"_s);
        QCOMPARE(input(&gate, u"passwordField"_s)->text(), u"secret1"_s);

        fixture.connection.setOpen(true);
        // Nothing is typed again: the kept inputs must be enough for the second try.
        click(&gate, u"signInButton"_s);
        QTRY_VERIFY(gate.workspace());
    }

    void showsItsTexts_data() {
        QTest::addColumn<QString>("text");
        for (const QString& text : {u"Tolvane Services"_s, u"Sign in to Tolvane"_s,
                                    u"Tolvane user ID"_s, u"Tolvane password"_s, u"Sign in"_s}) {
            // The text is also the row's name, so a failure says which text is missing.
            QTest::newRow(qPrintable(text)) << text;
        }
    }

    void showsItsTexts() {
        QFETCH(QString, text);
        GuiFixture fixture;
        LocalSignInGate gate(fixture.services());
        QVERIFY(shownTexts(&gate).contains(text));
    }

    // An emptied password leaves nothing to undo, even once shown: neither
    // the last user's password nor an earlier wrong attempt.
    void anEmptiedPasswordCannotBeUndone_data() {
        QTest::addColumn<bool>("admitted");
        QTest::newRow("refused, then another refusal") << false;
        QTest::newRow("refused, then signed in and out") << true;
    }

    void anEmptiedPasswordCannotBeUndone() {
        QFETCH(bool, admitted);
        GuiFixture fixture;
        fixture.addAccount(u"casey"_s, u"Casey"_s, u"employee"_s);
        LocalSignInGate gate(fixture.services());
        signIn(gate, u"casey"_s, u"wrong-attempt"_s);
        // The fields are disabled during a sign-in, so the first refusal must have arrived before
        // more keys are sent.
        QTRY_VERIFY(gate.findChild<QLabel*>(u"messageLabel"_s)->isVisibleTo(&gate));
        // Key events build up the field's undo history, which is what this test is about; setText
        // would clear it.
        QTest::keyClicks(input(&gate, u"passwordField"_s),
                         admitted ? u"secret1"_s : u"other-try"_s);
        click(&gate, u"signInButton"_s);
        if (admitted) {
            QTRY_VERIFY(gate.workspace());
            click(gate.workspace(), u"railSignOutButton"_s);
        }
        QLineEdit* password = input(&gate, u"passwordField"_s);
        // Both refusals show the same message, so its text cannot tell when the second one has
        // arrived. The field being enabled again can.
        QTRY_VERIFY(password->isEnabled());
        QCOMPARE(password->text(), QString());

        // QLineEdit itself restricts undo while the text is hidden, so the password must be shown
        // for the check to say something about the history.
        click(&gate, u"visibilityToggle"_s);
        QCOMPARE(password->echoMode(), QLineEdit::Normal);
        // Several undos, because one step alone might not reach back to an earlier password.
        for (int undo = 0; undo < 3; ++undo) {
            QTest::keyClick(password, Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(password->text(), QString());
        }
        QVERIFY(!password->isUndoAvailable());
    }

    // Closed while "Signing in…" is held: the sign-in still runs, and its
    // result opens no workspace for the dead gate.
    void closedWhileSigningInTakesNoResult() {
        GuiFixture fixture;
        const LocalIdentity account = fixture.addAccount(u"casey"_s, u"Casey"_s, u"employee"_s);
        // Held by pointer so that the test can destroy the gate while its sign-in is still
        // waiting.
        auto gate = std::make_unique<LocalSignInGate>(fixture.services());
        {
            ExecutorHold hold(fixture.executor);
            signIn(*gate, u"casey"_s, u"secret1"_s);
            QVERIFY(!gate->findChild<QPushButton*>(u"signInButton"_s)->isEnabled());
            gate.reset();
        }
        // The empty call list proves something only after the held sign-in has run; before that it
        // would be empty anyway.
        finishPendingWork(fixture.executor);
        QCOMPARE(storedAccount(fixture, account.userId)->lastTrustedAt, fixture.clock.now());
        QVERIFY(fixture.seat.calls().empty());
    }
};

// Q_OBJECT is used in a .cpp file here, so moc's output has to be included after the class.
TOLVANE_TEST_CLASS(LocalSignInGateTest)
#include "local_sign_in_gate_test.moc"
