#include "gui/users/add_user_dialog.h"
#include "gui/users/managed_user_list_model.h"
#include "gui/users/set_password_dialog.h"
#include "gui/users/user_administration_screen.h"
#include "gui/widgets/status_card.h"
#include "gui_fixture.h"
#include "support/test_registry.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

namespace {

enum class UsersAction { addUser, toggle, resetPassword };

// A shown Users screen for the administrator "root", beside the employee
// "emery" and the disabled job administrator "jo".
struct UsersFixture {
    UsersFixture() {
        emery = fixture.addAccount(u"emery"_s, u"Emery Stone"_s, u"employee"_s);
        jo = fixture.addAccount(u"jo"_s, u"Jo Park"_s, u"job_administrator"_s);
        fixture.repository.setEnabled(jo.userId, false);
        screen = std::make_unique<UserAdministrationScreen>(
            fixture.services().userAdministration(root), fixture.executor,
            RecoveryServices{fixture.recovery, fixture.files, fixture.clock});
        screen->resize(900, 600);
        screen->show();
        list = screen->findChild<QListView*>(u"userList"_s);
    }

    bool listShown() const { return list->isVisible() && list->model()->rowCount() == 3; }

    QStringList subtitles() const {
        QStringList lines;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            lines
                << list->model()->index(row, 0).data(ManagedUserListModel::subtitleRole).toString();
        return lines;
    }

    int rowOf(const QString& loginName) const {
        for (int row = 0; row < list->model()->rowCount(); ++row)
            if (subtitles().at(row).startsWith(loginName + u' '))
                return row;
        return -1;
    }

    // Clicks the account's row and returns the menu it opens.
    QMenu* openMenu(const QString& loginName) {
        const QModelIndex index = list->model()->index(rowOf(loginName), 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        return screen->findChild<QMenu*>(u"userMenu"_s);
    }

    QString message() const {
        const auto* card = screen->findChild<StatusCard*>(u"messageCard"_s);
        return card->isVisible() ? card->text() : QString();
    }

    QStringList storedRows() {
        return fixture.database.rowImages("SELECT * FROM local_user ORDER BY user_id;");
    }

    GuiFixture fixture;
    LocalIdentity root = fixture.addAccount(u"root"_s, u"Robin Root"_s, u"system_administrator"_s);
    LocalIdentity emery;
    LocalIdentity jo;
    std::unique_ptr<UserAdministrationScreen> screen;
    QListView* list = nullptr;
};

void fillAddUserDialog(QWidget* dialog, const QString& displayName, const QString& loginName,
                       const QString& password) {
    typeInto(dialog, u"displayNameField"_s, displayName);
    typeInto(dialog, u"loginNameField"_s, loginName);
    typeInto(dialog, u"initialPasswordField"_s, password);
}

} // namespace

Q_DECLARE_METATYPE(UsersAction)

class UserAdministrationScreenTest : public QObject {
    Q_OBJECT

private slots:
    void listsAccountsWithRoleAndDisabledMark() {
        UsersFixture users;
        QTRY_VERIFY(users.listShown());
        QCOMPARE(users.subtitles(),
                 (QStringList{u"emery • employee"_s, u"jo • job administrator • disabled"_s,
                              u"root • system administrator"_s}));
        QCOMPARE(users.list->model()->index(0, 0).data().toString(), u"Emery Stone"_s);

        QMenu* menu = users.openMenu(u"jo"_s);
        QVERIFY(menu);
        QCOMPARE(menu->findChild<QAction*>(u"toggleUserAction"_s)->text(), u"Enable"_s);
        QCOMPARE(menu->findChild<QAction*>(u"resetPasswordAction"_s)->text(), u"Reset password"_s);
        menu->close();
        QTRY_VERIFY(!users.screen->findChild<QMenu*>(u"userMenu"_s));
        QTest::keyClick(users.list, Qt::Key_Up);
        QTest::keyClick(users.list, Qt::Key_Return);
        menu = users.screen->findChild<QMenu*>(u"userMenu"_s);
        QVERIFY(menu);
        QCOMPARE(menu->findChild<QAction*>(u"toggleUserAction"_s)->text(), u"Disable"_s);
    }

    void showsAFailedLoad() {
        UsersFixture users;
        QTRY_VERIFY(users.listShown());
        users.fixture.connection.setOpen(false);
        users.screen->reload();
        auto* failed = users.screen->findChild<QLabel*>(u"loadFailedLabel"_s);
        QTRY_VERIFY(failed->isVisible());
        QCOMPARE(failed->text(), u"Users could not be loaded."_s);
    }

    void eachActionReportsItsOutcome_data() {
        QTest::addColumn<UsersAction>("action");
        QTest::addColumn<QString>("loginName");
        QTest::addColumn<bool>("databaseLost");
        QTest::addColumn<QString>("expectedMessage");
        QTest::addColumn<bool>("failure");
        QTest::addColumn<QStringList>("expectedSubtitles");
        const QStringList unchanged{u"emery • employee"_s, u"jo • job administrator • disabled"_s,
                                    u"root • system administrator"_s};
        QTest::newRow("add a user")
            << UsersAction::addUser << u"casey"_s << false << u"Local user created."_s << false
            << QStringList{u"casey • developer"_s, u"emery • employee"_s,
                           u"jo • job administrator • disabled"_s,
                           u"root • system administrator"_s};
        QTest::newRow("add a login name used in another letter case")
            << UsersAction::addUser << u"EMERY"_s << false << u"The user could not be created."_s
            << true << unchanged;
        QTest::newRow("disable") << UsersAction::toggle << u"emery"_s << false
                                 << u"User disabled."_s << false
                                 << QStringList{u"emery • employee • disabled"_s,
                                                u"jo • job administrator • disabled"_s,
                                                u"root • system administrator"_s};
        QTest::newRow("enable") << UsersAction::toggle << u"jo"_s << false << u"User enabled."_s
                                << false
                                << QStringList{u"emery • employee"_s, u"jo • job administrator"_s,
                                               u"root • system administrator"_s};
        QTest::newRow("disable the last administrator")
            << UsersAction::toggle << u"root"_s << false
            << u"The account state could not be changed."_s << true << unchanged;
        QTest::newRow("reset a password")
            << UsersAction::resetPassword << u"emery"_s << false
            << u"Password set for Emery Stone."_s << false << unchanged;
        QTest::newRow("reset a password without the database")
            << UsersAction::resetPassword << u"emery"_s << true << u"Password reset failed."_s
            << true << unchanged;
    }

    void eachActionReportsItsOutcome() {
        QFETCH(UsersAction, action);
        QFETCH(QString, loginName);
        QFETCH(bool, databaseLost);
        QFETCH(QString, expectedMessage);
        QFETCH(bool, failure);
        QFETCH(QStringList, expectedSubtitles);
        UsersFixture users;
        QTRY_VERIFY(users.listShown());
        const QStringList rowsBefore = users.storedRows();
        users.fixture.connection.setOpen(!databaseLost);

        switch (action) {
        case UsersAction::addUser: {
            click(users.screen.get(), u"addUserButton"_s);
            auto* dialog = users.screen->findChild<AddUserDialog*>();
            QVERIFY(dialog && dialog->isVisible());
            fillAddUserDialog(dialog, u"Casey Long"_s, loginName, u"initial-1"_s);
            auto* role = dialog->findChild<QComboBox*>(u"roleChoice"_s);
            role->setCurrentIndex(role->findText(u"developer"_s));
            click(dialog, u"createButton"_s);
            break;
        }
        case UsersAction::toggle:
            users.openMenu(loginName)->findChild<QAction*>(u"toggleUserAction"_s)->trigger();
            break;
        case UsersAction::resetPassword: {
            users.openMenu(loginName)->findChild<QAction*>(u"resetPasswordAction"_s)->trigger();
            auto* dialog = users.screen->findChild<SetPasswordDialog*>();
            QVERIFY(dialog && dialog->isVisible());
            typeInto(dialog, u"newPasswordField"_s, u"  temporary-1 "_s);
            click(dialog, u"continueButton"_s);
            break;
        }
        }

        QTRY_COMPARE(users.message(), expectedMessage);
        QCOMPARE(users.screen->findChild<StatusCard*>(u"messageCard"_s)->kind(),
                 failure ? StatusKind::error : StatusKind::information);
        QTRY_VERIFY(users.list->isVisible() && users.list->isEnabled());
        QCOMPARE(users.subtitles(), expectedSubtitles);
        users.fixture.connection.setOpen(true);
        if (failure)
            QCOMPARE(users.storedRows(), rowsBefore);
        if (action == UsersAction::resetPassword && !failure) {
            QCOMPARE(users.fixture.signInService.signIn(u"emery"_s, u"temporary-1"_s).status,
                     LocalSignInStatus::allowed);
        }
    }

    void aCreatedUserSignsInWithTheInitialPassword() {
        UsersFixture users;
        QTRY_VERIFY(users.listShown());
        click(users.screen.get(), u"addUserButton"_s);
        auto* dialog = users.screen->findChild<AddUserDialog*>();
        fillAddUserDialog(dialog, u" Casey Long "_s, u" Casey "_s, u"initial-1"_s);
        QTest::keyClick(input(dialog, u"initialPasswordField"_s), Qt::Key_Return);
        QTRY_COMPARE(users.message(), u"Local user created."_s);

        const auto created = users.fixture.repository.findByLoginName(u"casey"_s);
        QVERIFY(created);
        QCOMPARE(created->displayName, u"Casey Long"_s);
        QCOMPARE(created->role, u"employee"_s);
        QVERIFY(!created->lastTrustedAt);
        QCOMPARE(users.fixture.signInService.signIn(u"casey"_s, u"initial-1"_s).status,
                 LocalSignInStatus::allowed);
    }

    void addUserDialogNeedsNamesAndSixCharacters_data() {
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("loginName");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("blank display name") << u"  "_s << u"casey"_s << u"secret1"_s << false;
        QTest::newRow("blank login name") << u"Casey"_s << u" \t"_s << u"secret1"_s << false;
        QTest::newRow("password of 5 characters")
            << u"Casey"_s << u"casey"_s << u"12345"_s << false;
        QTest::newRow("password of 6 characters")
            << u"Casey"_s << u"casey"_s << u"123456"_s << true;
        QTest::newRow("blanks count in the password")
            << u"Casey"_s << u"casey"_s << u" 1234 "_s << true;
    }

    void addUserDialogNeedsNamesAndSixCharacters() {
        QFETCH(QString, displayName);
        QFETCH(QString, loginName);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        QWidget host;
        host.show();
        auto* dialog = new AddUserDialog(&host);
        QSignalSpy requested(dialog, &AddUserDialog::requested);
        dialog->open();
        QCOMPARE(dialog->windowTitle(), u"Add user"_s);
        fillAddUserDialog(dialog, displayName, loginName, password);
        typeInto(dialog, u"emailField"_s, u" casey@example.com "_s);
        click(dialog, u"createButton"_s);

        auto* message = dialog->findChild<QLabel*>(u"messageLabel"_s);
        QCOMPARE(dialog->isVisible(), !accepted);
        QCOMPARE(message->isVisibleTo(dialog), !accepted);
        QCOMPARE(message->text(), u"Name, login, and a 6-character password are required."_s);
        QCOMPARE(requested.size(), accepted ? 1 : 0);
        if (accepted) {
            QCOMPARE(requested.first().first().value<NewUserRequest>(),
                     (NewUserRequest{loginName.trimmed(), displayName.trimmed(),
                                     u"casey@example.com"_s, u"employee"_s, password}));
        }
    }

    void addUserDialogOffersTheSixRoles() {
        AddUserDialog dialog;
        auto* role = dialog.findChild<QComboBox*>(u"roleChoice"_s);
        QStringList shown;
        for (int index = 0; index < role->count(); ++index)
            shown << role->itemText(index);
        QCOMPARE(shown,
                 (QStringList{u"customer"_s, u"agency"_s, u"employee"_s, u"job administrator"_s,
                              u"system administrator"_s, u"developer"_s}));
        QCOMPARE(role->currentText(), u"employee"_s);
        QCOMPARE(role->currentData().toString(), u"employee"_s);

        QSignalSpy requested(&dialog, &AddUserDialog::requested);
        click(&dialog, u"cancelButton"_s);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(requested.size(), 0);
    }

    void setPasswordDialogTakesSixTrimmedCharacters_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("5 characters with blanks around") << u"  12345  "_s << QString();
        QTest::newRow("6 characters with blanks around") << u"  123456 "_s << u"123456"_s;
        QTest::newRow("6 characters") << u"abcdef"_s << u"abcdef"_s;
    }

    void setPasswordDialogTakesSixTrimmedCharacters() {
        QFETCH(QString, typed);
        QFETCH(QString, chosen);
        QWidget host;
        host.show();
        auto* dialog = new SetPasswordDialog(&host);
        QSignalSpy passwordChosen(dialog, &SetPasswordDialog::passwordChosen);
        dialog->open();
        QCOMPARE(dialog->windowTitle(), u"Set password"_s);
        typeInto(dialog, u"newPasswordField"_s, typed);
        QTest::keyClick(input(dialog, u"newPasswordField"_s), Qt::Key_Return);

        QCOMPARE(dialog->isVisible(), chosen.isEmpty());
        QCOMPARE(passwordChosen.size(), chosen.isEmpty() ? 0 : 1);
        if (!chosen.isEmpty())
            QCOMPARE(passwordChosen.first().first().toString(), chosen);
    }

    void controlsAreDisabledWhileAChangeRuns() {
        UsersFixture users;
        QTRY_VERIFY(users.listShown());
        auto* add = users.screen->findChild<QPushButton*>(u"addUserButton"_s);
        {
            ExecutorHold hold(users.fixture.executor);
            users.openMenu(u"emery"_s)->findChild<QAction*>(u"toggleUserAction"_s)->trigger();
            QVERIFY(!add->isEnabled());
            QVERIFY(!users.list->isEnabled());
            QVERIFY(users.screen->findChild<QWidget*>(u"changeProgress"_s)->isVisible());
        }
        QTRY_COMPARE(users.message(), u"User disabled."_s);
        QTRY_VERIFY(add->isEnabled() && users.list->isEnabled());
    }

    void closingWhileAChangeIsHeldDropsItsResult() {
        UsersFixture users;
        QTRY_VERIFY(users.listShown());
        {
            ExecutorHold hold(users.fixture.executor);
            users.openMenu(u"emery"_s)->findChild<QAction*>(u"toggleUserAction"_s)->trigger();
            users.screen.reset();
        }
        users.fixture.executor.waitForIdle();
        QCoreApplication::processEvents();
        QVERIFY(!users.fixture.repository.findByLoginName(u"emery"_s)->enabled);
    }
};

TOLVANE_TEST_CLASS(UserAdministrationScreenTest)
#include "user_administration_screen_test.moc"
