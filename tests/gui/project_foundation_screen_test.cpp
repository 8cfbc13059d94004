#include "gui/app/project_foundation_screen.h"
#include "gui/app/workspace_texts.h"
#include "gui/identity/identity_screen_texts.h"
#include "gui/users/user_administration_screen.h"
#include "gui/widgets/navigation_rail.h"
#include "gui/widgets/status_card.h"
#include "gui/widgets/title_bar.h"
#include "gui_fixture.h"
#include "support/test_registry.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

namespace {

QString titleOf(const ProjectFoundationScreen& screen) {
    return screen.findChild<TitleBar*>()->title();
}

QString sectionTitle(const char16_t* section) {
    return QString::fromUtf16(workspaceTitlePrefix) + QString::fromUtf16(section);
}

void chooseChangePassword(ProjectFoundationScreen& screen) {
    screen.findChild<QAction*>(u"changePasswordAction"_s)->trigger();
}

QWidget* passwordForm(const ProjectFoundationScreen& screen) {
    return screen.findChild<QWidget*>(u"passwordChangeForm"_s);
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
        QCOMPARE(titleOf(screen), sectionTitle(homeSectionText));
        QCOMPARE(screen.findChild<QLabel*>(u"displayNameLabel"_s)->text(), u"Casey"_s);

        screen.selectSection(ProjectFoundationScreen::users);
        const int expected = destinations == 5 ? int(ProjectFoundationScreen::users)
                                               : int(ProjectFoundationScreen::home);
        QCOMPARE(screen.selectedSection(), expected);
        QCOMPARE(titleOf(screen),
                 sectionTitle(destinations == 5 ? usersSectionText : homeSectionText));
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
        QCOMPARE(titleOf(screen), sectionTitle(jobsSectionText));
        QVERIFY(screen.findChild<NavigationRail*>()->destination(1)->isChecked());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_4, Qt::ControlModifier);
        QCOMPARE(titleOf(screen), sectionTitle(reportsSectionText));
        click(&screen, u"railCalendar"_s);
        QCOMPARE(titleOf(screen), sectionTitle(calendarSectionText));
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
                 QString::fromUtf16(changeLocalPasswordHeading));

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
                                         << QString::fromUtf16(passwordTooShortMessage);
        QTest::newRow("confirmation differs") << u"secret1"_s << u"better1"_s << u"better2"_s
                                              << QString::fromUtf16(passwordsDifferMessage);
        QTest::newRow("wrong current password") << u"secret9"_s << u"better1"_s << u"better1"_s
                                                << QString::fromUtf16(passwordChangeFailedMessage);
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
        typeInto(form, u"currentPasswordField"_s, u"secret1"_s);
        typeInto(form, u"newPasswordField"_s, u"better1"_s);
        typeInto(form, u"confirmPasswordField"_s, u"better1"_s);
        {
            ExecutorHold hold(fixture.executor);
            QTest::keyClick(input(form, u"confirmPasswordField"_s), Qt::Key_Return);
            auto* button = form->findChild<QPushButton*>(u"changePasswordButton"_s);
            QCOMPARE(button->text(), QString::fromUtf16(changingText));
            QVERIFY(!button->isEnabled());
            QVERIFY(!form->findChild<QPushButton*>(u"cancelButton"_s)->isEnabled());
        }

        QTRY_VERIFY(!passwordForm(screen));
        auto* card = screen.findChild<StatusCard*>(u"statusCard"_s);
        QVERIFY(card->isVisibleTo(&screen));
        QCOMPARE(card->text(), QString::fromUtf16(localPasswordChangedMessage));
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
                 QString::fromUtf16(changeServerPasswordHeading));
        QWidget* form = passwordForm(screen);
        typeInto(form, u"currentPasswordField"_s, u"secret1"_s);
        typeInto(form, u"newPasswordField"_s, u"better1"_s);
        typeInto(form, u"confirmPasswordField"_s, u"better1"_s);
        click(form, u"changePasswordButton"_s);
        QTRY_COMPARE(form->findChild<QLabel*>(u"messageLabel"_s)->text(),
                     QString::fromUtf16(passwordChangeFailedMessage));
        QCOMPARE(fixture.repository.findByUserId(account.userId), account);
    }

    void signOutFromTheAccountMenuAsksTheGate() {
        GuiFixture fixture;
        ProjectFoundationScreen screen(fixture.addAccount(u"emery"_s, u"Emery"_s, u"employee"_s),
                                       fixture.services(), {});
        bool asked = false;
        connect(&screen, &ProjectFoundationScreen::signOutRequested, this,
                [&asked] { asked = true; });
        screen.findChild<QAction*>(u"signOutAction"_s)->trigger();
        QVERIFY(asked);
    }
};

TOLVANE_TEST_CLASS(ProjectFoundationScreenTest)
#include "project_foundation_screen_test.moc"
