/*
 * Drives backup and restore through the widgets: a button click, the file chooser's answer, the
 * passphrase dialog, for a restore the confirmation, and then the notice or message the screen
 * shows. RecoveryFixture supplies the Users screen, and the free helpers play the user against
 * whichever widget hosts the buttons, so the startup failure screen shares the restore steps. The
 * chooser's answer has to be set before the click that asks for it. Outcomes arrive later through
 * the executor and are waited for with the QTRY macros; an ExecutorHold keeps the work pending
 * where the state in between is checked. Database dumps and folder snapshots taken before and
 * after show what changed.
 */
#include "gui/app/database_startup_failure_app.h"
#include "gui/backup/passphrase_dialog.h"
#include "gui/users/user_administration_screen.h"
#include "gui/widgets/confirmation_dialog.h"
#include "gui/widgets/status_card.h"
#include "gui_fixture.h"
#include "support/database_dump.h"
#include "support/file_bytes.h"
#include "support/test_registry.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

namespace {

// Its 18 characters clear the dialog's minimum of 12, and so do the 19 of the wrong one made by
// appending "!". A wrong passphrase thus gets past the dialog and is refused by the backup itself.
const QString passphrase = u"tide pools at noon"_s;

// The Users screen of the administrator "root", shown, its list loaded.
struct RecoveryFixture {
    // The members are built before this body runs, so root is already an account when the screen's
    // services are asked for. A wait that times out does not stop the constructor; it only leaves
    // listShown false, and a test that depends on the list has to check the flag.
    RecoveryFixture() {
        screen = std::make_unique<UserAdministrationScreen>(
            fixture.services().userAdministration(root), fixture.executor,
            RecoveryServices{fixture.recovery, fixture.files, fixture.clock});
        screen->resize(900, 600);
        screen->show();
        // The actions sit above the list, which shows once it has loaded.
        listShown = QTest::qWaitFor(
            [this] { return screen->findChild<QWidget*>(u"userList"_s)->isVisible(); });
    }

    QString backupPath() { return fixture.database.folders().path(u"backup.tvbackup"_s); }
    QPushButton* button(const QString& name) const { return screen->findChild<QPushButton*>(name); }
    // A hidden card counts as no message, whatever text it still holds. That lets a test poll
    // until this is no longer empty.
    QString message() const {
        const auto* card = screen->findChild<StatusCard*>(u"messageCard"_s);
        return card->isVisible() ? card->text() : QString();
    }
    // The label may not exist yet, so a missing one reads as empty text and the call can be
    // repeated until the notice appears.
    QString notice() const {
        const auto* notice = screen->findChild<QLabel*>(u"briefNotice"_s);
        return notice ? notice->text() : QString();
    }
    QStringList dump() { return databaseDump(fixture.database.connection()); }

    // Has to stay the first member: root's initializer calls addAccount on it, and members are
    // built in the order they are declared. Destruction runs the other way, so the screen goes
    // before the executor, file chooser and clock it was given.
    GuiFixture fixture;
    LocalIdentity root = fixture.addAccount(u"root"_s, u"Robin Root"_s, u"system_administrator"_s);
    std::unique_ptr<UserAdministrationScreen> screen;
    bool listShown = false;
};

// Types the passphrase (twice where asked twice) and confirms.
void answerPassphrase(const QWidget* host, const QString& typed) {
    // The condition is evaluated again on each try, so the pointer is set once the dialog is open.
    // On a timeout the macro returns from this helper only; the calling test is marked as failed
    // but goes on with its next line.
    PassphraseDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = openDialog<PassphraseDialog>(host)));
    typeInto(dialog, u"passphraseField"_s, typed);
    // Only the backup's dialog has the second field, so its presence decides whether the text is
    // typed again.
    if (dialog->findChild<QWidget*>(u"repeatedPassphraseField"_s))
        typeInto(dialog, u"repeatedPassphraseField"_s, typed);
    click(dialog, u"confirmButton"_s);
}

// Returns once the dialog is confirmed, not once the backup is written. A caller that needs the
// file waits for the "Backup saved." notice first.
void backUpThrough(RecoveryFixture& users, const QString& target) {
    users.fixture.files.setAnswer(target);
    click(users.screen.get(), u"backUpButton"_s);
    answerPassphrase(users.screen.get(), passphrase);
}

// Chooses the file, types the passphrase and confirms that the data is replaced.
void restoreThrough(const QWidget* host, FakeFileChooser& files, const QString& backup,
                    const QString& typed) {
    files.setAnswer(backup);
    click(host, u"restoreButton"_s);
    answerPassphrase(host, typed);
    // Looked up once, without waiting: the confirmation has to be open by the time the click on
    // the passphrase dialog's button returns. The check after it keeps a missing dialog from being
    // dereferenced.
    auto* confirmation = openDialog<ConfirmationDialog>(host);
    QVERIFY(confirmation);
    QCOMPARE(confirmation->windowTitle(), u"Replace the current data?"_s);
    QCOMPARE(confirmation->findChild<QLabel*>(u"confirmationText"_s)->text(),
             u"Everything in the program is replaced by the backup's data. The current data is "
             u"kept beside it under a dated name. Everyone signs in again afterwards."_s);
    click(confirmation, u"confirmButton"_s);
}

} // namespace

// Lets the enum travel in a QVariant, which is how a data table's column reaches QFETCH. The macro
// belongs at global scope, hence the qualified name.
Q_DECLARE_METATYPE(tolvane::PassphraseDialog::Purpose)

class DataRecoveryTest : public QObject {
    Q_OBJECT

private slots:
    // Back up, change the data, restore: the data is the backup's again, the
    // changed data is kept beside, and the database is open for work.
    void backUpAndRestoreThroughTheUsersScreen() {
        RecoveryFixture users;
        QCOMPARE(users.button(u"backUpButton"_s)->text(), u"Back up data…"_s);
        QCOMPARE(users.button(u"restoreButton"_s)->text(), u"Restore from backup…"_s);
        // Taken before anything changes; the restored database has to match it line for line.
        const QStringList backedUp = users.dump();
        backUpThrough(users, users.backupPath());
        QTRY_COMPARE(users.notice(), u"Backup saved."_s);
        QCOMPARE(users.fixture.files.asked().size(), 1U);
        const FakeFileChooser::Asked& saving = users.fixture.files.asked().back();
        QCOMPARE(saving.kind, FakeFileChooser::Kind::save);
        QCOMPARE(saving.request.title, u"Back up data"_s);
        // The expected name carries a fixed date, so it matches only if the name is built from a
        // clock standing at that day and not from the machine's.
        QCOMPARE(saving.request.suggestedName, u"tolvane-backup-2025-03-05.tvbackup"_s);
        QCOMPARE(saving.request.nameFilter, u"Tolvane Services backups (*.tvbackup)"_s);
        QCOMPARE(saving.request.defaultSuffix, u"tvbackup"_s);
        QVERIFY(QFileInfo(users.backupPath()).size() > 0);

        // The new account is in this second dump but not in the first, so the two tell apart which
        // data is live and which was set aside.
        users.fixture.addAccount(u"casey"_s, u"Casey Long"_s, u"employee"_s);
        const QStringList changed = users.dump();
        restoreThrough(users.screen.get(), users.fixture.files, users.backupPath(), passphrase);
        QTRY_COMPARE(users.notice(), u"The data was restored from the backup."_s);
        const FakeFileChooser::Asked& opening = users.fixture.files.asked().back();
        QCOMPARE(opening.kind, FakeFileChooser::Kind::open);
        QCOMPARE(opening.request.title, u"Restore from backup"_s);
        QCOMPARE(opening.request.nameFilter, u"Tolvane Services backups (*.tvbackup)"_s);
        QCOMPARE(users.dump(), backedUp);
        // The middle of the kept file's name varies, so it is found by pattern. The count is
        // checked before first() is called, which needs a list that is not empty.
        const QStringList kept = QDir(users.fixture.database.folders().root())
                                     .entryList({u"tolvane-before-restore-*.db"_s});
        QCOMPARE(kept.size(), 1);
        SqliteConnection keptData(users.fixture.database.folders().path(kept.first()));
        keptData.executeOnce(
            "PRAGMA key = \"x'" +
            QByteArray::fromBase64(users.fixture.database.keyStore().existingKey()->toLatin1(),
                                   QByteArray::Base64UrlEncoding)
                .toHex()
                .toStdString() +
            "'\";");
        QCOMPARE(databaseDump(keptData), changed);
        QVERIFY(users.button(u"restoreButton"_s)->isEnabled());
    }

    void theScreenIsBusyWhileTheWorkRuns() {
        RecoveryFixture users;
        // The list has to be there first, or finding it disabled below would say nothing about the
        // backup.
        QVERIFY(users.listShown);
        {
            // While the hold lives, the backup cannot finish, so the checks in this block see the
            // busy state without racing the worker. Leaving the block lets the work go on.
            ExecutorHold hold(users.fixture.executor);
            backUpThrough(users, users.backupPath());
            for (const char16_t* name : {u"backUpButton", u"restoreButton", u"addUserButton"})
                QVERIFY(!users.button(QString::fromUtf16(name))->isEnabled());
            QVERIFY(!users.screen->findChild<QWidget*>(u"userList"_s)->isEnabled());
            auto* wording = users.screen->findChild<QLabel*>(u"recoveryWordingLabel"_s);
            QVERIFY(wording->isVisible());
            QCOMPARE(wording->text(), u"Backing up…"_s);
            QVERIFY(users.screen->findChild<QProgressBar*>(u"changeProgress"_s)->isVisible());
        }
        QTRY_COMPARE(users.notice(), u"Backup saved."_s);
        QVERIFY(users.button(u"backUpButton"_s)->isEnabled());
        QVERIFY(!users.screen->findChild<QLabel*>(u"recoveryWordingLabel"_s)->isVisible());

        // A restore holds the whole window: every screen in it stands on the
        // data being replaced.
        {
            ExecutorHold hold(users.fixture.executor);
            restoreThrough(users.screen.get(), users.fixture.files, users.backupPath(), passphrase);
            // The screen has no parent here and so is its own window; its enabled flag shows the
            // hold on the whole window. The backup above is checked control by control instead.
            QVERIFY(!users.screen->isEnabled());
            QCOMPARE(users.screen->findChild<QLabel*>(u"recoveryWordingLabel"_s)->text(),
                     u"Restoring…"_s);
        }
        QTRY_COMPARE(users.notice(), u"The data was restored from the backup."_s);
        QVERIFY(users.screen->isEnabled());
    }

    // The refusal's own sentence is shown after the screen's, and nothing changed.
    void failuresAreShownAndChangeNothing_data() {
        // The action picks the file and passphrase in the test body. The expected text is only the
        // beginning of the message, so the last row can stop after "Unable to write " and leave
        // the rest open.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("expected");
        QTest::newRow("restore with a wrong passphrase")
            << u"wrong passphrase"_s
            << u"The backup could not be restored. The passphrase does not open this backup."_s;
        QTest::newRow("restore a file that is no backup")
            << u"no backup"_s
            << u"The backup could not be restored. The chosen file is not a Tolvane Services backup."_s;
        QTest::newRow("back up into a missing folder")
            << u"missing folder"_s << u"The backup could not be saved. Unable to write "_s;
    }

    void failuresAreShownAndChangeNothing() {
        QFETCH(QString, action);
        QFETCH(QString, expected);
        RecoveryFixture users;
        // A good backup comes first so that the wrong passphrase meets a valid file. The dump and
        // the folder snapshot follow its notice, which puts the finished backup file on both sides
        // of the later comparison.
        backUpThrough(users, users.backupPath());
        QTRY_COMPARE(users.notice(), u"Backup saved."_s);
        const QStringList before = users.dump();
        const auto filesBefore = folderSnapshot(users.fixture.database.folders().root());

        if (action == u"missing folder"_s) {
            backUpThrough(users, users.fixture.database.folders().path(u"gone/backup.tvbackup"_s));
        } else {
            // Each restore row gets one thing wrong: the wrong passphrase goes with the real
            // backup, and the right passphrase goes with the key store's file, which exists but is
            // no backup.
            const QString typed = action == u"wrong passphrase"_s ? passphrase + u'!' : passphrase;
            const QString chosen = action == u"no backup"_s ? users.fixture.database.keyStorePath()
                                                            : users.backupPath();
            restoreThrough(users.screen.get(), users.fixture.files, chosen, typed);
        }
        QTRY_VERIFY(!users.message().isEmpty());
        QVERIFY2(users.message().startsWith(expected), qPrintable(users.message()));
        QCOMPARE(users.screen->findChild<StatusCard*>(u"messageCard"_s)->kind(), StatusKind::error);
        QCOMPARE(folderSnapshot(users.fixture.database.folders().root()), filesBefore);
        QCOMPARE(users.dump(), before);
        // Waited for, since the controls may come back a little after the message shows.
        QTRY_VERIFY(users.button(u"restoreButton"_s)->isEnabled());
        QVERIFY(users.screen->isEnabled());
    }

    void aCanceledFileDialogAsksNothingMore() {
        RecoveryFixture users;
        // An empty answer stands for a file dialog that was canceled.
        users.fixture.files.setAnswer(std::nullopt);
        click(users.screen.get(), u"backUpButton"_s);
        click(users.screen.get(), u"restoreButton"_s);
        // Gives a dialog that opens late the chance to appear before its absence is checked. The
        // two recorded questions show that the first cancel left the restore button working.
        QCoreApplication::processEvents();
        QCOMPARE(users.fixture.files.asked().size(), 2U);
        QVERIFY(!openDialog<PassphraseDialog>(users.screen.get()));
    }

    void thePassphraseDialogSaysWhatIsWrong_data() {
        QTest::addColumn<PassphraseDialog::Purpose>("purpose");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("repeated");
        QTest::addColumn<QString>("problem");
        // The rows sit on both sides of the limit: "abcdefghijk" has 11 characters and is refused,
        // "abcdefghijkl" has 12 and passes. An empty problem means the passphrase is accepted.
        const QString tooShort = u"The passphrase must have at least 12 characters."_s;
        const QString differ = u"The two passphrases are not the same."_s;
        const auto backUp = PassphraseDialog::Purpose::backUp;
        const auto restore = PassphraseDialog::Purpose::restore;
        QTest::newRow("back up, 11 characters")
            << backUp << u"abcdefghijk"_s << u"abcdefghijk"_s << tooShort;
        // Only the case of the last letter differs, so the comparison has to be case-sensitive.
        QTest::newRow("back up, repeated differently")
            << backUp << u"abcdefghijkl"_s << u"abcdefghijkL"_s << differ;
        QTest::newRow("back up, 12 characters twice")
            << backUp << u"abcdefghijkl"_s << u"abcdefghijkl"_s << QString();
        // Ten letters and two blanks make 12, which passes only if the blanks are not trimmed. The
        // body also checks that the signal carries them.
        QTest::newRow("back up, blanks are part of it")
            << backUp << u" abcdefghij "_s << u" abcdefghij "_s << QString();
        QTest::newRow("restore, 11 characters")
            << restore << u"abcdefghijk"_s << QString() << tooShort;
        QTest::newRow("restore, 12 characters")
            << restore << u"abcdefghijkl"_s << QString() << QString();
    }

    void thePassphraseDialogSaysWhatIsWrong() {
        QFETCH(PassphraseDialog::Purpose, purpose);
        QFETCH(QString, typed);
        QFETCH(QString, repeated);
        QFETCH(QString, problem);
        QWidget host;
        host.show();
        auto* dialog = new PassphraseDialog(purpose, &host);
        // Connected before the key press, because a spy records only what is emitted after it was
        // made.
        QSignalSpy chosen(dialog, &PassphraseDialog::passphraseChosen);
        // Returns at once, unlike exec(), so the test can go on to type into the dialog.
        dialog->open();
        QCOMPARE(dialog->windowTitle(), purpose == PassphraseDialog::Purpose::backUp
                                            ? u"Back up data"_s
                                            : u"Restore from backup"_s);
        typeInto(dialog, u"passphraseField"_s, typed);
        const bool asksTwice = dialog->findChild<QWidget*>(u"repeatedPassphraseField"_s);
        QCOMPARE(asksTwice, purpose == PassphraseDialog::Purpose::backUp);
        if (asksTwice)
            typeInto(dialog, u"repeatedPassphraseField"_s, repeated);
        QTest::keyClick(
            input(dialog, asksTwice ? u"repeatedPassphraseField"_s : u"passphraseField"_s),
            Qt::Key_Return);

        auto* message = dialog->findChild<QLabel*>(u"messageLabel"_s);
        // Asks whether the label would show if the dialog did. A plain isVisible() would be false
        // for any label in a closed dialog, and a message left behind on acceptance would go
        // unnoticed.
        QCOMPARE(message->isVisibleTo(dialog), !problem.isEmpty());
        QCOMPARE(dialog->isVisible(), !problem.isEmpty());
        // value(0) yields an empty default when nothing was recorded, so a signal that never came
        // fails the comparison instead of reading past the end.
        if (problem.isEmpty())
            QCOMPARE(chosen.value(0).value(0).toString(), typed);
        else
            QCOMPARE(message->text(), problem);
    }

    // The worker finishes the held backup; its result finds no screen.
    void closingTheScreenWhileABackupIsHeldIsSafe() {
        RecoveryFixture users;
        {
            ExecutorHold hold(users.fixture.executor);
            backUpThrough(users, users.backupPath());
            // Destroyed inside the hold, so the backup is certain to be still unfinished when its
            // screen goes.
            users.screen.reset();
        }
        finishPendingWork(users.fixture.executor);
        // Closing the screen does not take the backup back: the file is written all the same.
        QVERIFY(QFileInfo(users.backupPath()).size() > 0);
    }

    // Where no one can sign in, a restore is the way back to the data.
    void theStartupFailureScreenRestoresFromABackup() {
        RecoveryFixture users;
        backUpThrough(users, users.backupPath());
        QTRY_COMPARE(users.notice(), u"Backup saved."_s);
        const QStringList backedUp = users.dump();
        users.screen.reset();
        users.fixture.addAccount(u"casey"_s, u"Casey Long"_s, u"employee"_s);
        // The database is closed on the worker, and the wait makes sure that has happened before
        // the failure screen is built on the same services.
        users.fixture.executor.run([&] { users.fixture.database.database().close(); });
        users.fixture.executor.waitForIdle();

        DatabaseStartupFailureApp failure(
            RecoveryServices{users.fixture.recovery, users.fixture.files, users.fixture.clock});
        failure.show();
        QCOMPARE(failure.findChild<QLabel*>(u"databaseStartupFailureMessage"_s)->text(),
                 u"The encrypted local database could not be opened. No application data was "
                 u"changed."_s);
        // The wrong passphrase goes first, to show that a refused restore leaves the database
        // closed and the screen ready for another try.
        restoreThrough(&failure, users.fixture.files, users.backupPath(), passphrase + u'!');
        auto* card = failure.findChild<StatusCard*>(u"restoreFailureCard"_s);
        QTRY_VERIFY(card->isVisible());
        QCOMPARE(card->text(),
                 u"The backup could not be restored. The passphrase does not open this backup."_s);
        QVERIFY(!users.fixture.database.database().isOpen());

        restoreThrough(&failure, users.fixture.files, users.backupPath(), passphrase);
        // The success sign here is the database being open again, which the dump after it needs as
        // well.
        QTRY_VERIFY(users.fixture.database.database().isOpen());
        QCOMPARE(users.dump(), backedUp);
    }

    void theStartupFailureScreenOffersNothingWithoutTheDataFolder() {
        DatabaseStartupFailureApp failure;
        // Without a name, findChild matches a push button at any depth, so not a single one may
        // exist.
        QVERIFY(!failure.findChild<QPushButton*>());
    }
};

TOLVANE_TEST_CLASS(DataRecoveryTest)
#include "data_recovery_test.moc"
