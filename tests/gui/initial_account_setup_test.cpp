#include "gui/app/local_account_bootstrap.h"
#include "gui/app/local_sign_in_gate.h"
#include "gui/identity/identity_screen_texts.h"
#include "gui/identity/initial_account_setup_screen.h"
#include "gui_fixture.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

class InitialAccountSetupTest : public QObject {
    Q_OBJECT

private slots:
    void refusesIncompleteInputWithoutWriting_data() {
        QTest::addColumn<QString>("loginName");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        const QString required = u"Login name and display name are required."_s;
        const QString tooShort = u"Use a password of at least 6 characters."_s;
        QTest::newRow("blank login name") << u""_s << u"Avery"_s << u"secret1"_s << required;
        QTest::newRow("login name of blanks") << u"   "_s << u"Avery"_s << u"secret1"_s << required;
        QTest::newRow("display name of blanks")
            << u"admin"_s << u"  "_s << u"secret1"_s << required;
        QTest::newRow("five characters") << u"admin"_s << u"Avery"_s << u"abcde"_s << tooShort;
        QTest::newRow("blanks count as typed")
            << u"admin"_s << u"Avery"_s << u"  abc"_s << tooShort;
    }

    void refusesIncompleteInputWithoutWriting() {
        QFETCH(QString, loginName);
        QFETCH(QString, displayName);
        QFETCH(QString, password);
        QFETCH(QString, message);
        GuiFixture fixture;
        InitialAccountSetupScreen screen(fixture.signInService, fixture.executor);
        QSignalSpy created(&screen, &InitialAccountSetupScreen::accountCreated);
        typeInto(&screen, u"loginNameField"_s, loginName);
        typeInto(&screen, u"displayNameField"_s, displayName);
        typeInto(&screen, u"passwordField"_s, password);
        click(&screen, u"createButton"_s);

        QCOMPARE(screen.findChild<QLabel*>(u"messageLabel"_s)->text(), message);
        QVERIFY(screen.findChild<QPushButton*>(u"createButton"_s)->isEnabled());
        fixture.executor.waitForIdle();
        QCOMPARE(created.count(), 0);
        QVERIFY(!fixture.repository.hasAccounts());
    }

    // A new installation: setup, then the sign-in form, where the new
    // administrator signs in like anyone else.
    void createsTheAdministratorAndLeadsToSignIn() {
        GuiFixture fixture;
        LocalAccountBootstrap bootstrap(fixture.services());
        bootstrap.show();
        QVERIFY(QTest::qWaitForWindowActive(&bootstrap));
        InitialAccountSetupScreen* setup = nullptr;
        QTRY_VERIFY((setup = bootstrap.findChild<InitialAccountSetupScreen*>()) &&
                    setup->isVisibleTo(&bootstrap));
        typeInto(setup, u"loginNameField"_s, u"  Admin "_s);
        typeInto(setup, u"displayNameField"_s, u" Avery Administrator "_s);
        typeInto(setup, u"passwordField"_s, u"secre1"_s);

        auto* create = setup->findChild<QPushButton*>(u"createButton"_s);
        {
            ExecutorHold hold(fixture.executor);
            QTest::keyClick(input(setup, u"passwordField"_s), Qt::Key_Return);
            QCOMPARE(create->text(), u"Creating…"_s);
            QVERIFY(!create->isEnabled());
            for (const auto& field :
                 {u"loginNameField"_s, u"displayNameField"_s, u"passwordField"_s}) {
                QVERIFY(!input(setup, field)->isEnabled());
            }
        }
        QTRY_VERIFY(bootstrap.gate() && bootstrap.gate()->isVisibleTo(&bootstrap));
        // The form names the new administrator, stored lower-case; the
        // password is what is left to type.
        QCOMPARE(input(bootstrap.gate(), u"loginNameField"_s)->text(), u"admin"_s);
        QTRY_COMPARE(QApplication::focusWidget(), input(bootstrap.gate(), u"passwordField"_s));

        const auto stored = fixture.repository.findByLoginName(u"admin"_s);
        QVERIFY(stored);
        QCOMPARE(stored->loginName, u"admin"_s);
        QCOMPARE(stored->displayName, u"Avery Administrator"_s);
        QCOMPARE(stored->role, u"system_administrator"_s);
        QVERIFY(stored->isStandalone());
        QVERIFY(!stored->lastTrustedAt);
        QVERIFY(fixture.signInService.signIn(u"admin"_s, u"secre1"_s).isAllowed());
    }

    void reportsACreationThatIsNoLongerAvailable() {
        GuiFixture fixture;
        InitialAccountSetupScreen screen(fixture.signInService, fixture.executor);
        QSignalSpy created(&screen, &InitialAccountSetupScreen::accountCreated);
        // Someone else finished the setup in the meantime.
        fixture.addAccount(u"first"_s, u"First"_s, u"system_administrator"_s);
        typeInto(&screen, u"loginNameField"_s, u"admin"_s);
        typeInto(&screen, u"displayNameField"_s, u"Avery"_s);
        typeInto(&screen, u"passwordField"_s, u"secret1"_s);
        click(&screen, u"createButton"_s);

        auto* message = screen.findChild<QLabel*>(u"messageLabel"_s);
        QTRY_COMPARE(message->text(),
                     u"Initial account creation failed or is no longer available."_s);
        auto* create = screen.findChild<QPushButton*>(u"createButton"_s);
        QVERIFY(create->isEnabled());
        QCOMPARE(create->text(), u"Create administrator"_s);
        QCOMPARE(created.count(), 0);
        QVERIFY(!fixture.repository.findByLoginName(u"admin"_s));
    }

    void offersToTryAgainWhenAccountStorageIsUnavailable() {
        GuiFixture fixture;
        fixture.connection.setOpen(false);
        LocalAccountBootstrap bootstrap(fixture.services());
        auto* unavailable = bootstrap.findChild<QWidget*>(u"storageUnavailablePage"_s);
        QTRY_VERIFY(unavailable->isVisibleTo(&bootstrap));
        QCOMPARE(unavailable->findChild<QLabel*>(u"messageLabel"_s)->text(),
                 u"Protected local account storage is unavailable."_s);
        QVERIFY(shownTexts(unavailable).contains(u"Try again"_s));

        fixture.connection.setOpen(true);
        click(&bootstrap, u"tryAgainButton"_s);
        QTRY_VERIFY(bootstrap.findChild<InitialAccountSetupScreen*>());
        QVERIFY(!unavailable->isVisibleTo(&bootstrap));
    }

    void setupShowsItsTexts_data() {
        QTest::addColumn<QString>("text");
        for (const QString& text :
             {u"Tolvane Services"_s, u"Create initial local administrator"_s,
              u"Create the first application account for this standalone installation."_s,
              u"Tolvane user ID"_s, u"Display name"_s, u"Tolvane password"_s, u"Show password"_s}) {
            QTest::newRow(qPrintable(text)) << text;
        }
    }

    void setupShowsItsTexts() {
        QFETCH(QString, text);
        GuiFixture fixture;
        InitialAccountSetupScreen screen(fixture.signInService, fixture.executor);
        QVERIFY(shownTexts(&screen).contains(text));
    }

    // Closed while the first account check is held: the answer finds no
    // bootstrap and is dropped.
    void closedDuringTheAccountCheckTakesNoAnswer() {
        GuiFixture fixture;
        ExecutorHold hold(fixture.executor);
        auto bootstrap = std::make_unique<LocalAccountBootstrap>(fixture.services());
        QVERIFY(bootstrap->findChild<QWidget*>(u"accountCheckProgress"_s)
                    ->isVisibleTo(bootstrap.get()));
        bootstrap.reset();
        hold.release();
        finishPendingWork(fixture.executor);
        QVERIFY(!fixture.repository.hasAccounts());
    }

    // Closed while "Creating…" is held: the account is still created, and
    // the result finds no screen.
    void closedWhileCreatingTakesNoResult() {
        GuiFixture fixture;
        auto screen =
            std::make_unique<InitialAccountSetupScreen>(fixture.signInService, fixture.executor);
        typeInto(screen.get(), u"loginNameField"_s, u"admin"_s);
        typeInto(screen.get(), u"displayNameField"_s, u"Avery"_s);
        typeInto(screen.get(), u"passwordField"_s, u"secret1"_s);
        ExecutorHold hold(fixture.executor);
        click(screen.get(), u"createButton"_s);
        QVERIFY(!screen->findChild<QPushButton*>(u"createButton"_s)->isEnabled());
        screen.reset();
        hold.release();
        finishPendingWork(fixture.executor);
        QVERIFY(fixture.repository.findByLoginName(u"admin"_s));
    }
};

TOLVANE_TEST_CLASS(InitialAccountSetupTest)
#include "initial_account_setup_test.moc"
