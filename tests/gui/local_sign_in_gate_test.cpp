#include "gui/app/project_foundation_screen.h"
#include "gui/identity/identity_screen_texts.h"
#include "gui/identity/local_sign_in_gate.h"
#include "gui/widgets/navigation_rail.h"
#include "gui/widgets/status_card.h"
#include "gui_fixture.h"
#include "identity/identity_messages.h"
#include "support/test_registry.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace tolvane;
using namespace tolvane::test;

namespace {

enum class Refusal { wrongPassword, unknownLogin, disabledAccount, expiredAccount, clockSetBack };

std::optional<LocalIdentity> storedAccount(GuiFixture& fixture, const QString& userId) {
    return fixture.repository.findByUserId(userId);
}

void signIn(LocalSignInGate& gate, const QString& loginName, const QString& password) {
    typeInto(&gate, u"loginNameField"_s, loginName);
    typeInto(&gate, u"passwordField"_s, password);
    click(&gate, u"signInButton"_s);
}

} // namespace

Q_DECLARE_METATYPE(Refusal)

class LocalSignInGateTest : public QObject {
    Q_OBJECT

private slots:
    void refusesWithTheStatusMessageAndWritesNothing_data() {
        QTest::addColumn<Refusal>("refusal");
        QTest::addColumn<QString>("message");
        const QString invalid = QString::fromUtf16(signInInvalidCredentialsMessage);
        QTest::newRow("wrong password") << Refusal::wrongPassword << invalid;
        QTest::newRow("unknown login name") << Refusal::unknownLogin << invalid;
        QTest::newRow("disabled account")
            << Refusal::disabledAccount << QString::fromUtf16(signInDisabledMessage);
        QTest::newRow("offline access expired")
            << Refusal::expiredAccount << QString::fromUtf16(signInExpiredMessage);
        QTest::newRow("clock set back")
            << Refusal::clockSetBack << QString::fromUtf16(signInClockRollbackMessage);
    }

    void refusesWithTheStatusMessageAndWritesNothing() {
        QFETCH(Refusal, refusal);
        QFETCH(QString, message);
        GuiFixture fixture;
        LocalIdentity account = fixture.addAccount(u"casey"_s, u"Casey"_s, u"employee"_s);
        account.lastTrustedAt = fixture.clock.now() - 24h;
        if (refusal == Refusal::disabledAccount)
            account.enabled = false;
        if (refusal == Refusal::expiredAccount) {
            account.accountMode = u"server_managed"_s;
            account.serverVerifiedAt = fixture.clock.now() - 40 * 24h;
        }
        if (refusal == Refusal::clockSetBack)
            account.lastTrustedAt = fixture.clock.now() + 1ms;
        fixture.repository.save(account);

        LocalSignInGate gate(fixture.services());
        const QString loginName = refusal == Refusal::unknownLogin ? u"morgan"_s : u"casey"_s;
        signIn(gate, loginName, refusal == Refusal::wrongPassword ? u"secret2"_s : u"secret1"_s);

        auto* messageLabel = gate.findChild<QLabel*>(u"messageLabel"_s);
        QTRY_COMPARE(messageLabel->text(), message);
        QVERIFY(!gate.workspace());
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
            ExecutorHold hold(fixture.executor);
            signIn(gate, u"  ADMIN "_s, u"secret1"_s);
            auto* button = gate.findChild<QPushButton*>(u"signInButton"_s);
            QCOMPARE(button->text(), QString::fromUtf16(signingInText));
            QVERIFY(!button->isEnabled());
            QVERIFY(!input(&gate, u"loginNameField"_s)->isEnabled());
            QVERIFY(!input(&gate, u"passwordField"_s)->isEnabled());
        }
        QTRY_VERIFY(gate.workspace() && gate.workspace()->isVisibleTo(&gate));
        QCOMPARE(gate.workspace()->currentIdentity().userId, account.userId);
        QCOMPARE(storedAccount(fixture, account.userId)->lastTrustedAt, fixture.clock.now());
        QVERIFY(!gate.workspace()
                     ->findChild<StatusCard*>(u"statusCard"_s)
                     ->isVisibleTo(gate.workspace()));
        QTRY_COMPARE(fixture.seat.calls(), std::vector<QString>{u"set "_s + account.userId});

        click(gate.workspace(), u"railSignOutButton"_s);
        QVERIFY(!gate.workspace());
        QCOMPARE(input(&gate, u"loginNameField"_s)->text(), u"  ADMIN "_s);
        QCOMPARE(input(&gate, u"passwordField"_s)->text(), QString());
        QVERIFY(gate.findChild<QWidget*>(u"signInForm"_s)->isVisibleTo(&gate));
        QTRY_COMPARE(fixture.seat.calls(),
                     (std::vector<QString>{u"set "_s + account.userId, u"clear"_s}));
    }

    void carriesAWarningIntoTheWorkspace() {
        GuiFixture fixture;
        LocalIdentity account = fixture.addAccount(u"sam"_s, u"Sam"_s, u"employee"_s);
        account.accountMode = u"server_managed"_s;
        account.serverVerifiedAt = fixture.clock.now() - 25 * 24h;
        fixture.repository.save(account);
        LocalSignInGate gate(fixture.services());
        signIn(gate, u"sam"_s, u"secret1"_s);

        QTRY_VERIFY(gate.workspace());
        auto* card = gate.workspace()->findChild<StatusCard*>(u"statusCard"_s);
        QVERIFY(card->isVisibleTo(gate.workspace()));
        QCOMPARE(card->text(), QString::fromUtf16(signInWarningMessage));
        QCOMPARE(card->kind(), StatusKind::information);
    }

    void nextSignInStartsOnHomeWithTheNewAccountsRights() {
        GuiFixture fixture;
        fixture.addAccount(u"dev"_s, u"Dana Developer"_s, u"developer"_s);
        fixture.addAccount(u"emery"_s, u"Emery"_s, u"employee"_s);
        LocalSignInGate gate(fixture.services());
        signIn(gate, u"dev"_s, u"secret1"_s);
        QTRY_VERIFY(gate.workspace());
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
        fixture.connection.setOpen(false);
        signIn(gate, u"admin"_s, u"secret1"_s);

        auto* messageLabel = gate.findChild<QLabel*>(u"messageLabel"_s);
        QTRY_COMPARE(messageLabel->text(), QString::fromUtf16(signInFailedMessage));
        auto* button = gate.findChild<QPushButton*>(u"signInButton"_s);
        QVERIFY(button->isEnabled());
        QCOMPARE(button->text(), QString::fromUtf16(signInText));
        QCOMPARE(input(&gate, u"loginNameField"_s)->text(), u"admin"_s);
        QCOMPARE(input(&gate, u"passwordField"_s)->text(), u"secret1"_s);

        fixture.connection.setOpen(true);
        click(&gate, u"signInButton"_s);
        QTRY_VERIFY(gate.workspace());
    }
};

TOLVANE_TEST_CLASS(LocalSignInGateTest)
#include "local_sign_in_gate_test.moc"
