#include "gui/identity/identity_screen_texts.h"
#include "gui/users/user_administration_screen.h"
#include "gui/widgets/navigation_rail.h"
#include "gui/widgets/status_card.h"
#include "gui/widgets/title_bar.h"
#include "gui/workspace/project_foundation_screen.h"
#include "gui/workspace/workspace_texts.h"
#include "gui_fixture.h"
#include "support/test_registry.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

namespace {

QString titleOf(const ProjectFoundationScreen& screen) {
    return screen.findChild<TitleBar*>()->title();
}

QString sectionTitle(const QString& section) {
    return u"Tolvane Services  ·  "_s + section;
}

void chooseChangePassword(ProjectFoundationScreen& screen) {
    screen.findChild<QAction*>(u"changePasswordAction"_s)->trigger();
}

QWidget* passwordForm(const ProjectFoundationScreen& screen) {
    return screen.findChild<QWidget*>(u"passwordChangeForm"_s);
}

void fillPasswordForm(QWidget* form, const QString& current, const QString& newPassword) {
    typeInto(form, u"currentPasswordField"_s, current);
    typeInto(form, u"newPasswordField"_s, newPassword);
    typeInto(form, u"confirmPasswordField"_s, newPassword);
}

// The entries of a menu in order; a divider is an empty text.
QStringList menuTexts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* action : menu.actions())
        texts << action->text();
    return texts;
}

} // namespace

class ProjectFoundationScreenTest : public QObject {
    Q_OBJECT

private slots:
    void offersUsersOnlyToThoseWhoManageThem_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("destinations");
        QTest::newRow("employee") << u"employee"_s << 4;
        QTest::newRow("job administrator") << u"job_administrator"_s << 4;
        QTest::newRow("system administrator") << u"system_administrator"_s << 5;
        QTest::newRow("developer") << u"developer"_s << 5;
    }

    void offersUsersOnlyToThoseWhoManageThem() {
        QFETCH(QString, role);
        QFETCH(int, destinations);
        GuiFixture fixture;
        ProjectFoundationScreen screen(fixture.addAccount(u"casey"_s, u"Casey"_s, role),
                                       fixture.services(), {});
        auto* rail = screen.findChild<NavigationRail*>();
        QCOMPARE(rail->count(), destinations);
        QCOMPARE(screen.findChild<QWidget*>(u"railUsers"_s) != nullptr, destinations == 5);
        QCOMPARE(titleOf(screen), sectionTitle(u"Home"_s));
        QCOMPARE(screen.findChild<QLabel*>(u"displayNameLabel"_s)->text(), u"Casey"_s);

        screen.selectSection(ProjectFoundationScreen::users);
        const int expected = destinations == 5 ? int(ProjectFoundationScreen::users)
                                               : int(ProjectFoundationScreen::home);
        QCOMPARE(screen.selectedSection(), expected);
        QCOMPARE(titleOf(screen), sectionTitle(destinations == 5 ? u"Users"_s : u"Home"_s));
        auto* usersScreen = screen.findChild<UserAdministrationScreen*>();
        QCOMPARE(usersScreen != nullptr, destinations == 5);
        if (usersScreen) {
            screen.show();
            QTRY_VERIFY(usersScreen->findChild<QWidget*>(u"userList"_s)->isVisible());
        }
    }

    void switchesSectionsWithTheRailAndControlDigits() {
        GuiFixture fixture;
        ProjectFoundationScreen screen(fixture.addAccount(u"emery"_s, u"Emery"_s, u"employee"_s),
                                       fixture.services(), {});
        screen.show();
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        QVERIFY(screen.hasFocus());

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(screen.selectedSection(), int(ProjectFoundationScreen::jobs));
        QCOMPARE(titleOf(screen), sectionTitle(u"Jobs"_s));
        QVERIFY(screen.findChild<NavigationRail*>()->destination(1)->isChecked());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_4, Qt::ControlModifier);
        QCOMPARE(titleOf(screen), sectionTitle(u"Reports"_s));
        click(&screen, u"railCalendar"_s);
        QCOMPARE(titleOf(screen), sectionTitle(u"Calendar"_s));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(screen.selectedSection(), int(ProjectFoundationScreen::home));
    }

    void changePasswordOpensTheFormOnHomeAndCancelHidesIt() {
        GuiFixture fixture;
        ProjectFoundationScreen screen(fixture.addAccount(u"emery"_s, u"Emery"_s, u"employee"_s),
                                       fixture.services(), {});
        screen.selectSection(ProjectFoundationScreen::jobs);
        chooseChangePassword(screen);
        QCOMPARE(screen.selectedSection(), int(ProjectFoundationScreen::home));
        QVERIFY(passwordForm(screen) && passwordForm(screen)->isVisibleTo(&screen));
        QCOMPARE(screen.findChild<QLabel*>(u"passwordFormHeading"_s)->text(),
                 u"Change local password"_s);

        click(passwordForm(screen), u"cancelButton"_s);
        QTRY_VERIFY(!passwordForm(screen));
        QVERIFY(screen.findChild<QLabel*>(u"welcomeHeading"_s)->isVisibleTo(&screen));
    }

    void formRefusesUnusableNewPasswords_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("message");
        QTest::newRow("five characters") << u"secret1"_s << u"abcde"_s << u"abcde"_s
                                         << u"Use a password of at least 6 characters."_s;
        QTest::newRow("confirmation differs")
            << u"secret1"_s << u"better1"_s << u"better2"_s << u"The new passwords do not match."_s;
        QTest::newRow("wrong current password")
            << u"secret9"_s << u"better1"_s << u"better1"_s
            << u"The password could not be changed. Check your current password."_s;
    }

    void formRefusesUnusableNewPasswords() {
        QFETCH(QString, current);
        QFETCH(QString, newPassword);
        QFETCH(QString, confirmation);
        QFETCH(QString, message);
        GuiFixture fixture;
        const LocalIdentity account = fixture.addAccount(u"emery"_s, u"Emery"_s, u"employee"_s);
        ProjectFoundationScreen screen(account, fixture.services(), {});
        chooseChangePassword(screen);
        QWidget* form = passwordForm(screen);
        typeInto(form, u"currentPasswordField"_s, current);
        typeInto(form, u"newPasswordField"_s, newPassword);
        typeInto(form, u"confirmPasswordField"_s, confirmation);
        click(form, u"changePasswordButton"_s);

        QTRY_COMPARE(form->findChild<QLabel*>(u"messageLabel"_s)->text(), message);
        QVERIFY(form->findChild<QPushButton*>(u"changePasswordButton"_s)->isEnabled());
        QCOMPARE(fixture.repository.findByUserId(account.userId), account);
    }

    void aChangedPasswordReplacesTheOldOne() {
        GuiFixture fixture;
        ProjectFoundationScreen screen(fixture.addAccount(u"emery"_s, u"Emery"_s, u"employee"_s),
                                       fixture.services(),
                                       QString::fromUtf16(u"Emergency offline access is active."));
        chooseChangePassword(screen);
        QWidget* form = passwordForm(screen);
        fillPasswordForm(form, u"secret1"_s, u"better1"_s);
        {
            ExecutorHold hold(fixture.executor);
            QTest::keyClick(input(form, u"confirmPasswordField"_s), Qt::Key_Return);
            auto* button = form->findChild<QPushButton*>(u"changePasswordButton"_s);
            QCOMPARE(button->text(), u"Changing…"_s);
            QVERIFY(!button->isEnabled());
            QVERIFY(!form->findChild<QPushButton*>(u"cancelButton"_s)->isEnabled());
        }

        QTRY_VERIFY(!passwordForm(screen));
        auto* card = screen.findChild<StatusCard*>(u"statusCard"_s);
        QVERIFY(card->isVisibleTo(&screen));
        QCOMPARE(card->text(), u"Local password changed."_s);
        QCOMPARE(card->kind(), StatusKind::information);
        QVERIFY(!fixture.signInService.signIn(u"emery"_s, u"secret1"_s).isAllowed());
        QVERIFY(fixture.signInService.signIn(u"emery"_s, u"better1"_s).isAllowed());
    }

    void serverManagedPasswordsCannotBeChangedHere() {
        GuiFixture fixture;
        LocalIdentity account = fixture.addAccount(u"sam"_s, u"Sam"_s, u"employee"_s);
        account.accountMode = u"server_managed"_s;
        fixture.repository.save(account);
        ProjectFoundationScreen screen(account, fixture.services(), {});
        chooseChangePassword(screen);
        QCOMPARE(screen.findChild<QLabel*>(u"passwordFormHeading"_s)->text(),
                 u"Change Tolvane password"_s);
        QWidget* form = passwordForm(screen);
        fillPasswordForm(form, u"secret1"_s, u"better1"_s);
        click(form, u"changePasswordButton"_s);
        QTRY_COMPARE(form->findChild<QLabel*>(u"messageLabel"_s)->text(),
                     u"The password could not be changed. Check your current password."_s);
        QCOMPARE(fixture.repository.findByUserId(account.userId), account);
    }

    // The menu pops up and returns at once (no nested event loop), so the
    // click below comes back and the entry can be chosen with the mouse.
    void signOutFromTheAccountMenuAsksTheGate() {
        GuiFixture fixture;
        ProjectFoundationScreen screen(fixture.addAccount(u"emery"_s, u"Emery"_s, u"employee"_s),
                                       fixture.services(), {});
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QSignalSpy asked(&screen, &ProjectFoundationScreen::signOutRequested);
        click(&screen, u"accountMenuButton"_s);
        auto* menu = screen.findChild<QMenu*>(u"accountMenu"_s);
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menuTexts(*menu), (QStringList{u"Change password"_s, QString(), u"Sign out"_s}));
        auto* signOut = screen.findChild<QAction*>(u"signOutAction"_s);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(signOut).center());
        QCOMPARE(asked.count(), 1);
        QTRY_VERIFY(!menu->isVisible());
    }

    void showsItsTexts_data() {
        QTest::addColumn<QString>("text");
        for (const QString& text :
             {u"Tolvane Services  ·  Home"_s, u"Home"_s, u"Jobs"_s, u"Calendar"_s, u"Reports"_s,
              u"Users"_s, u"Account menu"_s, u"Change password"_s, u"Sign out"_s,
              u"Welcome, Avery Administrator"_s, u"Choose a workspace from the navigation panel."_s,
              u"Signed-in account"_s, u"Application data"_s, u"Encrypted local database"_s,
              u"Standalone installation"_s, u"Emergency offline access is active."_s}) {
            QTest::newRow(qPrintable(text)) << text;
        }
    }

    void showsItsTexts() {
        QFETCH(QString, text);
        GuiFixture fixture;
        ProjectFoundationScreen screen(
            fixture.addAccount(u"admin"_s, u"Avery Administrator"_s, u"system_administrator"_s),
            fixture.services(), u"Emergency offline access is active."_s);
        QVERIFY(shownTexts(&screen).contains(text));
    }

    void passwordFormShowsItsTexts_data() {
        QTest::addColumn<QString>("text");
        for (const QString& text :
             {u"Current password"_s, u"New password"_s, u"Confirm new password"_s,
              u"Change password"_s, u"Cancel"_s, u"Show password"_s}) {
            QTest::newRow(qPrintable(text)) << text;
        }
    }

    void passwordFormShowsItsTexts() {
        QFETCH(QString, text);
        GuiFixture fixture;
        ProjectFoundationScreen screen(fixture.addAccount(u"emery"_s, u"Emery"_s, u"employee"_s),
                                       fixture.services(), {});
        chooseChangePassword(screen);
        QVERIFY(shownTexts(passwordForm(screen)).contains(text));
    }

    // While "Changing…" runs nothing may take the form away, so the change
    // always ends on the form that started it.
    void aRunningChangeKeepsItsForm_data() {
        QTest::addColumn<QString>("attempt");
        QTest::newRow("sign out on the rail") << u"railSignOutButton"_s;
        QTest::newRow("sign out in the account menu") << u"signOutAction"_s;
        QTest::newRow("change password again") << u"changePasswordAction"_s;
    }

    void aRunningChangeKeepsItsForm() {
        QFETCH(QString, attempt);
        GuiFixture fixture;
        ProjectFoundationScreen screen(fixture.addAccount(u"emery"_s, u"Emery"_s, u"employee"_s),
                                       fixture.services(), {});
        QSignalSpy signOutAsked(&screen, &ProjectFoundationScreen::signOutRequested);
        chooseChangePassword(screen);
        const QPointer<QWidget> form = passwordForm(screen);
        fillPasswordForm(form, u"secret1"_s, u"better1"_s);
        auto* railSignOut = screen.findChild<QAbstractButton*>(u"railSignOutButton"_s);
        const auto actions = {screen.findChild<QAction*>(u"signOutAction"_s),
                              screen.findChild<QAction*>(u"changePasswordAction"_s)};
        {
            ExecutorHold hold(fixture.executor);
            click(form, u"changePasswordButton"_s);
            QVERIFY(!railSignOut->isEnabled());
            for (QAction* action : actions)
                QVERIFY(!action->isEnabled());
            if (attempt == u"railSignOutButton"_s)
                click(&screen, attempt);
            else
                screen.findChild<QAction*>(attempt)->trigger();
            QCOMPARE(signOutAsked.count(), 0);
            QCOMPARE(passwordForm(screen), form.data());
        }
        QTRY_VERIFY(!form);
        QCOMPARE(screen.findChild<StatusCard*>(u"statusCard"_s)->text(),
                 u"Local password changed."_s);
        QVERIFY(railSignOut->isEnabled());
        for (QAction* action : actions)
            QVERIFY(action->isEnabled());
        QVERIFY(fixture.signInService.signIn(u"emery"_s, u"better1"_s).isAllowed());
    }

    // Closed while "Changing…" is held (signed out from elsewhere, window
    // closed): the change is still saved, and its result finds no form.
    void closedWhileChangingTakesNoResult() {
        GuiFixture fixture;
        const LocalIdentity account = fixture.addAccount(u"emery"_s, u"Emery"_s, u"employee"_s);
        auto screen =
            std::make_unique<ProjectFoundationScreen>(account, fixture.services(), std::nullopt);
        chooseChangePassword(*screen);
        fillPasswordForm(passwordForm(*screen), u"secret1"_s, u"better1"_s);
        {
            ExecutorHold hold(fixture.executor);
            click(passwordForm(*screen), u"changePasswordButton"_s);
            screen.reset();
        }
        finishPendingWork(fixture.executor);
        QVERIFY(fixture.signInService.signIn(u"emery"_s, u"better1"_s).isAllowed());
        QCOMPARE(fixture.seat.calls(),
                 (std::vector<QString>{u"set "_s + account.userId, u"clear"_s}));
    }
};

TOLVANE_TEST_CLASS(ProjectFoundationScreenTest)
#include "project_foundation_screen_test.moc"
