/*
 * Drives the office server dialog, and the footer that opens it, through real key presses and
 * mouse clicks, and checks what they show and what they ask of the link behind them. A fake link
 * stands in for the server: it writes down the calls that act and answers from futures that are
 * finished, failed or held open. A test prepares the link's answers first, opens the dialog over a
 * shown window, fills in the fields and presses a button, then compares the message, the buttons
 * and the recorded calls. Results reach the dialog through the event loop, so the tests wait for
 * them, while what must happen during the click itself is compared at once.
 */
#include "fake_file_chooser.h"
#include "gui/backup/passphrase_dialog.h"
#include "gui/office/office_place_footer.h"
#include "gui/office/office_server_dialog.h"
#include "gui/pages/office_server_link.h"
#include "platform/errors.h"
#include "support/test_registry.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPromise>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;
using namespace tolvane;

namespace {

// A future that is finished before the caller gets it. The promise may go at the end of the
// function because the future shares its state, but it has to be finished by then: destroying an
// unfinished QPromise cancels its future.
template <typename T> QFuture<T> officeReadyFuture(T value) {
    QPromise<T> promise;
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return promise.future();
}

// The same for work without a result: a void promise has nothing to add, so starting and finishing
// is the whole answer.
QFuture<void> officeDoneFuture() {
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

// A future that has already failed. Whoever asks for its result gets the StateError thrown, and
// its sentence is what the dialog is expected to show word for word.
template <typename T> QFuture<T> officeFailedFuture(const QString& sentence) {
    QPromise<T> promise;
    promise.start();
    // The exception has to be stored before finish, since a finished future takes no more reports.
    promise.setException(std::make_exception_ptr(StateError(sentence)));
    promise.finish();
    return promise.future();
}

// The screens' side of where the data lives: records each call and answers
// with what the test prepared. A check or move without a prepared answer is
// held until the test finishes it.
class FakeOfficeServerLink final : public OfficeServerLink {
public:
    // One recorded call. Calls that take no settings or password, such as useThisComputer, leave
    // both at their defaults.
    struct Call {
        QString name;
        OfficeServerSettings settings;
        QString password;
    };

    bool office = false;
    // What the dialog finds kept when it opens; without a value, nothing was kept.
    std::optional<OfficeServerSettings> kept;
    std::optional<QString> password;
    // When set, keptSettings throws a FormatError with this sentence instead of returning what is
    // kept.
    std::optional<QString> keptSettingsFailure;
    // Answers used up from the front, one for each check. They are functions so that the future is
    // made when the check is called, not when the test prepares it.
    std::vector<std::function<QFuture<OfficeDatabaseState>()>> checkAnswers;
    // The answer once checkAnswers are used up; none holds the check.
    std::function<QFuture<OfficeDatabaseState>()> everyLaterCheck;
    // Set up succeeds at once unless a test puts a failing answer here.
    std::function<QFuture<void>()> setUpAnswer = officeDoneFuture;
    std::function<QFuture<void>()> restoreAnswer = officeDoneFuture;
    // The backup file and passphrase the last restore was given.
    std::pair<QString, QString> restored;
    // The acting calls in the order they came. Plain questions such as inOffice, keptSettings and
    // keptPassword are not recorded, so a test can compare the whole list.
    std::vector<Call> calls;
    // The callback the last move was given. A test calls it with rows done and rows in all, as a
    // running move would; false in return means the move should stop.
    BusinessMoveProgress moveProgress;
    // Null until a check comes without a prepared answer; each further held check replaces it.
    std::shared_ptr<QPromise<OfficeDatabaseState>> heldCheck;
    // Null until moveBusiness is called. A move has no prepared answer, so the test is always the
    // one to end it.
    std::shared_ptr<QPromise<BusinessMoveResult>> heldMove;
    OfficeServerWatch watch;

    bool inOffice() const override { return office; }
    // Throws here, during the call, rather than through a future, so the dialog meets the failure
    // while it is still opening.
    std::optional<OfficeServerSettings> keptSettings() override {
        if (keptSettingsFailure)
            throw FormatError(*keptSettingsFailure);
        return kept;
    }
    std::optional<QString> keptPassword() override { return password; }

    // Picks the answer in a fixed order: first the prepared ones, then everyLaterCheck, and only
    // then a held promise. The call is recorded before any of these, so a held or failed check
    // counts as made too.
    QFuture<OfficeDatabaseState> check(const OfficeServerSettings& settings,
                                       const QString& typed) override {
        calls.push_back({u"check"_s, settings, typed});
        if (!checkAnswers.empty()) {
            // Copied out before the erase, which destroys the element in the vector.
            auto answer = checkAnswers.front();
            checkAnswers.erase(checkAnswers.begin());
            return answer();
        }
        if (everyLaterCheck)
            return everyLaterCheck();
        heldCheck = std::make_shared<QPromise<OfficeDatabaseState>>();
        // Started but not finished, so the dialog stays busy until finishCheck.
        heldCheck->start();
        return heldCheck->future();
    }
    QFuture<void> setUp(const OfficeServerSettings& settings, const QString& typed) override {
        calls.push_back({u"setUp"_s, settings, typed});
        return setUpAnswer();
    }
    // Hands back a future that stays open, and keeps the progress callback so the test can play
    // the part of the copying move.
    QFuture<BusinessMoveResult> moveBusiness(const OfficeServerSettings& settings,
                                             const QString& typed,
                                             BusinessMoveProgress progress) override {
        calls.push_back({u"moveBusiness"_s, settings, typed});
        moveProgress = std::move(progress);
        heldMove = std::make_shared<QPromise<BusinessMoveResult>>();
        heldMove->start();
        return heldMove->future();
    }
    QFuture<void> restoreBackup(const OfficeServerSettings& settings, const QString& typed,
                                const QString& backupPath, const QString& passphrase) override {
        calls.push_back({u"restoreBackup"_s, settings, typed});
        // Kept apart from the call record because no other call carries a file and a passphrase.
        restored = {backupPath, passphrase};
        return restoreAnswer();
    }
    // Returns nothing to wait for: once this is recorded, the dialog's part in connecting is over.
    void useOffice(const OfficeServerSettings& settings, const QString& typed) override {
        calls.push_back({u"useOffice"_s, settings, typed});
    }
    void useThisComputer() override { calls.push_back({u"useThisComputer"_s, {}, {}}); }
    OfficeServerWatch& serverWatch() override { return watch; }
    QFuture<void> retryServer() override {
        calls.push_back({u"retryServer"_s, {}, {}});
        return officeDoneFuture();
    }

    // Just the names in order, so that one comparison shows which calls were made, how often and
    // in what sequence.
    QStringList callNames() const {
        QStringList names;
        for (const Call& call : calls)
            names.append(call.name);
        return names;
    }
    // Adds to the queue, so {empty, ready} answers the first check with empty and the second with
    // ready. Checks beyond the list fall through to everyLaterCheck or are held.
    void answerChecks(std::initializer_list<OfficeDatabaseState> states) {
        for (const OfficeDatabaseState state : states)
            checkAnswers.push_back([state] { return officeReadyFuture(state); });
    }
    // Needs a check that was held before; without one heldCheck is null.
    void finishCheck(OfficeDatabaseState state) {
        heldCheck->addResult(state);
        heldCheck->finish();
    }
    // Needs a moveBusiness call before it, which makes the promise. A refused move is ended
    // through heldMove directly, as this adds a result.
    void finishMove(const BusinessMoveResult& result) {
        heldMove->addResult(result);
        heldMove->finish();
    }
};

// The object name belongs to a field widget, and the line edit is searched for inside it. A wrong
// name ends the test program at once instead of passing a null pointer on.
QLineEdit* officeInput(const QWidget* dialog, const QString& field) {
    auto* found = dialog->findChild<QWidget*>(field);
    if (!found)
        qFatal("no field %s", qPrintable(field));
    return found->findChild<QLineEdit*>();
}

// Replaces what the field held: clearing comes first because the dialog may open with kept values
// or the default port. Empty text leaves the field empty.
void officeType(const QWidget* dialog, const QString& field, const QString& text) {
    QLineEdit* line = officeInput(dialog, field);
    line->clear();
    QTest::keyClicks(line, text);
}

// Finds hidden and disabled buttons too, so tests can ask whether a button is visible or enabled
// without losing it.
QPushButton* officeButton(const QWidget* dialog, const QString& name) {
    auto* found = dialog->findChild<QPushButton*>(name);
    if (!found)
        qFatal("no button %s", qPrintable(name));
    return found;
}

void officeClick(const QWidget* dialog, const QString& name) {
    QTest::mouseClick(officeButton(dialog, name), Qt::LeftButton);
}

// A hidden label reads as no message, whatever text it still holds. A label counts as visible only
// while its window is shown, so this needs an open dialog.
QString officeMessage(const QWidget* dialog) {
    const auto* label = dialog->findChild<QLabel*>(u"messageLabel"_s);
    return label->isVisible() ? label->text() : QString();
}

// A server on another computer proven by a CA certificate.
OfficeServerSettings officeTlsSettings() {
    // Both inUse and thisComputerOnly are false here; tests that need another case copy these
    // settings and change single fields.
    return OfficeServerSettings{.host = u"office.example.lan"_s,
                                .port = 6432,
                                .databaseName = u"tolvane_office"_s,
                                .user = u"front_desk"_s,
                                .caFile = u"/etc/office/root-ca.crt"_s,
                                .thisComputerOnly = false,
                                .inUse = false};
}

// Types each setting that has a field. inUse has none, so its value in the settings passed in
// makes no difference to the dialog.
void officeFillIn(const QWidget* dialog, const OfficeServerSettings& settings,
                  const QString& password) {
    officeType(dialog, u"hostField"_s, settings.host);
    officeType(dialog, u"portField"_s, QString::number(settings.port));
    officeType(dialog, u"databaseField"_s, settings.databaseName);
    officeType(dialog, u"userField"_s, settings.user);
    officeType(dialog, u"officePasswordField"_s, password);
    officeType(dialog, u"caFileField"_s, settings.caFile);
    dialog->findChild<QCheckBox*>(u"thisComputerOnlyCheck"_s)
        ->setChecked(settings.thisComputerOnly);
}

// An open dialog over a window, as the footer opens it: it goes when closed.
struct OpenOfficeDialog {
    // The window is shown before the dialog opens, since visibility checks depend on it. The
    // dialog is then looked up as the window's child because opening it hands nothing back here.
    explicit OpenOfficeDialog(FakeOfficeServerLink& link, OfficeServerChoices choices = {}) {
        window.resize(640, 480);
        window.show();
        openOfficeServerDialog(link, files, choices, &window);
        dialog = window.findChild<OfficeServerDialog*>();
        if (!dialog)
            qFatal("the office server dialog did not open");
    }

    QWidget window;
    test::FakeFileChooser files;
    // Turns null when the dialog is deleted, which is how the tests see that it has closed. Check
    // it before use wherever the dialog may have gone.
    QPointer<OfficeServerDialog> dialog;
};

// Sets just the two fields these tests need; the rest of the result keeps its defaults.
BusinessMoveResult officeMoveResult(bool canceled, std::int64_t rowsCopied) {
    BusinessMoveResult result;
    result.canceled = canceled;
    result.rowsCopied = rowsCopied;
    return result;
}

// Shared by the rows for an empty database: it stands alone when the person may set up or move,
// and gets advice added when they may do neither.
const QString officeEmptySentence = u"The office database is empty: it holds no business yet."_s;

} // namespace

// Makes the settings usable as a column type in the data functions. The macro has to stand outside
// any namespace, with the type's full name.
Q_DECLARE_METATYPE(tolvane::OfficeServerSettings)

namespace tolvane {

// Names every field when a comparison of settings fails.
[[maybe_unused]] static char* toString(const OfficeServerSettings& settings) {
    // QCOMPARE finds this overload through the namespace of its argument, and Qt Test frees the
    // returned string. The port is turned into a QString so that all values go into one arg call,
    // which fills the places in a single pass: a %1 inside a host name is left as it is.
    return QTest::toString(u"%1:%2 db=%3 user=%4 ca=%5 thisComputerOnly=%6 inUse=%7"_s.arg(
        settings.host, QString::number(settings.port), settings.databaseName, settings.user,
        settings.caFile, settings.thisComputerOnly ? u"yes"_s : u"no"_s,
        settings.inUse ? u"yes"_s : u"no"_s));
}

} // namespace tolvane

// Each function ending in _data fills a table, and Qt Test runs the test of the same name once for
// each row. Every run makes its own link and window, so no answers or recorded calls carry over
// from one row to the next.
class OfficeServerDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Host and port are given as typed text, apart from the settings expected at the link, so that
    // a row can differ in spelling and still mean the same server.
    void theTypedSettingsReachTheCheckAndTheConnect_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::addColumn<OfficeServerSettings>("expected");
        QTest::newRow("a CA certificate")
            << u"office.example.lan"_s << u"6432"_s << officeTlsSettings();
        // The other way to reach a server: no CA file, and the box for this computer only is
        // checked.
        OfficeServerSettings local = officeTlsSettings();
        local.host = u"localhost"_s;
        local.port = 5432;
        local.caFile.clear();
        local.thisComputerOnly = true;
        QTest::newRow("this computer only") << u"localhost"_s << u"5432"_s << local;
        // The spaces must be gone when the settings arrive: \" 1 \" becomes port 1, the lowest
        // allowed.
        OfficeServerSettings lowest = officeTlsSettings();
        lowest.port = 1;
        QTest::newRow("lowest port, spaces around")
            << u"  office.example.lan "_s << u" 1 "_s << lowest;
        // 65535 is the last port accepted; 65536 is refused in the test for ports outside the
        // range.
        OfficeServerSettings highest = officeTlsSettings();
        highest.port = 65535;
        QTest::newRow("highest port") << u"office.example.lan"_s << u"65535"_s << highest;
    }

    // Follows the same input through Test connection and then Connect, and expects identical
    // settings and password in each of the three calls.
    void theTypedSettingsReachTheCheckAndTheConnect() {
        QFETCH(QString, host);
        QFETCH(QString, port);
        QFETCH(OfficeServerSettings, expected);
        FakeOfficeServerLink link;
        // Two answers because Connect checks the server again by itself instead of relying on the
        // earlier test.
        link.answerChecks({OfficeDatabaseState::ready, OfficeDatabaseState::ready});
        OpenOfficeDialog open(link);
        QSignalSpy accepted(open.dialog.data(), &QDialog::accepted);
        // The space and the quote in the password show that it arrives unchanged. Host and port
        // are typed again below in the row's own spelling.
        officeFillIn(open.dialog, expected, u"pa ss\"word"_s);
        officeType(open.dialog, u"hostField"_s, host);
        officeType(open.dialog, u"portField"_s, port);

        officeClick(open.dialog, u"testConnectionButton"_s);
        QTRY_COMPARE(officeMessage(open.dialog),
                     u"The office database is ready. Connect to use it at this desk."_s);
        // A successful test alone neither closes the dialog nor connects.
        QVERIFY(open.dialog->isVisible());
        officeClick(open.dialog, u"connectButton"_s);
        // Connecting closes and deletes the dialog, so from here on only the link and the spy may
        // be used.
        QTRY_VERIFY(open.dialog.isNull());

        QCOMPARE(link.callNames(), (QStringList{u"check"_s, u"check"_s, u"useOffice"_s}));
        for (const auto& call : link.calls) {
            QCOMPARE(call.settings, expected);
            QCOMPARE(call.password, u"pa ss\"word"_s);
        }
        QCOMPARE(accepted.count(), 1);
    }

    // The rows take turns between the two buttons, since both have to refuse a bad port before
    // they reach the link. They cover both sides of the range, 0 and 65536, and text that only
    // starts with a number, such as 5432a.
    void aPortOutsideTheRangeCallsNothing_data() {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("button");
        QTest::newRow("empty, test") << QString() << u"testConnectionButton"_s;
        QTest::newRow("zero, connect") << u"0"_s << u"connectButton"_s;
        QTest::newRow("one above the highest, test") << u"65536"_s << u"testConnectionButton"_s;
        QTest::newRow("negative, connect") << u"-5432"_s << u"connectButton"_s;
        QTest::newRow("a name, test") << u"postgres"_s << u"testConnectionButton"_s;
        QTest::newRow("a fraction, connect") << u"5432.5"_s << u"connectButton"_s;
        QTest::newRow("a number with a letter, test") << u"5432a"_s << u"testConnectionButton"_s;
    }

    void aPortOutsideTheRangeCallsNothing() {
        QFETCH(QString, port);
        QFETCH(QString, button);
        FakeOfficeServerLink link;
        // With a ready answer waiting, a Connect that wrongly got through would go on to useOffice
        // and show up in the calls.
        link.answerChecks({OfficeDatabaseState::ready});
        OpenOfficeDialog open(link);
        officeFillIn(open.dialog, officeTlsSettings(), u"secret"_s);
        // Overwrites the valid 6432, so the port is the only thing wrong with the input.
        officeType(open.dialog, u"portField"_s, port);

        officeClick(open.dialog, button);
        // Compared without waiting: the refusal has to be there when the click returns.
        QCOMPARE(officeMessage(open.dialog), u"Enter the port as a number from 1 to 65535."_s);
        // Gives work that was put off to the event loop time to reach the link before the list is
        // expected to be empty.
        QTest::qWait(50);
        QVERIFY(link.calls.empty());
        QVERIFY(open.dialog && open.dialog->isVisible());
        QVERIFY(officeButton(open.dialog, u"testConnectionButton"_s)->isEnabled());
    }

    void aFailedCheckShowsItsSentenceAndConnectsNothing_data() {
        QTest::addColumn<QString>("sentence");
        QTest::newRow("password") << u"The server refused the user name or password."_s;
        QTest::newRow("certificate")
            << u"The server's certificate does not match the CA certificate or the server's name."_s;
        QTest::newRow("no database") << u"The server has no database of that name."_s;
        QTest::newRow("unreachable")
            << u"The database server cannot be reached. Try again when it is running."_s;
    }

    // Presses both buttons against a server that keeps failing, and expects the same sentence, no
    // further offers and no connection.
    void aFailedCheckShowsItsSentenceAndConnectsNothing() {
        QFETCH(QString, sentence);
        FakeOfficeServerLink link;
        link.everyLaterCheck = [sentence] {
            return officeFailedFuture<OfficeDatabaseState>(sentence);
        };
        // Both choices are allowed, so the hidden buttons below are due to the failed check and
        // not to what the person may do.
        OpenOfficeDialog open(link, OfficeServerChoices{.maySetUp = true, .mayMove = true});
        officeFillIn(open.dialog, officeTlsSettings(), u"secret"_s);

        for (const QString& pressed : {u"testConnectionButton"_s, u"connectButton"_s}) {
            officeClick(open.dialog, pressed);
            // The failed future is already finished, yet its outcome is delivered later, so the
            // dialog must still be busy right after the click. Its return to enabled marks the
            // outcome's arrival, which the sentence alone could not show on the second press.
            QVERIFY(!officeButton(open.dialog, u"connectButton"_s)->isEnabled());
            QTRY_VERIFY(officeButton(open.dialog, u"connectButton"_s)->isEnabled());
            QCOMPARE(officeMessage(open.dialog), sentence);
            QVERIFY(!officeButton(open.dialog, u"setUpButton"_s)->isVisible());
            QVERIFY(!officeButton(open.dialog, u"moveBusinessButton"_s)->isVisible());
        }
        QVERIFY(!link.callNames().contains(u"useOffice"_s));
        QVERIFY(open.dialog->isVisible());
    }

    // All four combinations. Only a person who may do neither is sent to an administrator; one
    // allowed step is enough for the plain sentence.
    void anEmptyDatabaseOffersWhatThePersonMayDo_data() {
        QTest::addColumn<bool>("maySetUp");
        QTest::addColumn<bool>("mayMove");
        QTest::addColumn<QString>("expected");
        const QString askAdministrator =
            officeEmptySentence +
            u" An administrator sets it up from Office server… in the account menu."_s;
        QTest::newRow("neither") << false << false << askAdministrator;
        QTest::newRow("set up only") << true << false << officeEmptySentence;
        QTest::newRow("move only") << false << true << officeEmptySentence;
        QTest::newRow("both") << true << true << officeEmptySentence;
    }

    void anEmptyDatabaseOffersWhatThePersonMayDo() {
        QFETCH(bool, maySetUp);
        QFETCH(bool, mayMove);
        QFETCH(QString, expected);
        FakeOfficeServerLink link;
        // The database stays empty however often it is checked, as the test looks twice.
        link.everyLaterCheck = [] { return officeReadyFuture(OfficeDatabaseState::empty); };
        OpenOfficeDialog open(link, OfficeServerChoices{.maySetUp = maySetUp, .mayMove = mayMove});
        officeFillIn(open.dialog, officeTlsSettings(), u"secret"_s);

        officeClick(open.dialog, u"testConnectionButton"_s);
        QTRY_COMPARE(officeMessage(open.dialog), expected);
        QCOMPARE(officeButton(open.dialog, u"setUpButton"_s)->isVisible(), maySetUp);
        QCOMPARE(officeButton(open.dialog, u"setUpButton"_s)->text(), u"Set up"_s);
        QCOMPARE(officeButton(open.dialog, u"moveBusinessButton"_s)->isVisible(), mayMove);
        QCOMPARE(officeButton(open.dialog, u"moveBusinessButton"_s)->text(),
                 u"Move this computer's business here"_s);

        // Connect looks again and, finding it still empty, connects nothing.
        officeClick(open.dialog, u"connectButton"_s);
        QVERIFY(!officeButton(open.dialog, u"connectButton"_s)->isEnabled());
        // The message is the same after both checks, so waiting for the button is what proves that
        // the second one has ended.
        QTRY_VERIFY(officeButton(open.dialog, u"connectButton"_s)->isEnabled());
        QCOMPARE(officeMessage(open.dialog), expected);
        QCOMPARE(officeButton(open.dialog, u"setUpButton"_s)->isVisible(), maySetUp);
        QTest::qWait(50);
        QVERIFY(!link.callNames().contains(u"useOffice"_s));
        QVERIFY(open.dialog && open.dialog->isVisible());
    }

    // Walks from an empty database to a connected desk. Set up neither checks nor connects on its
    // own, which is why the calls read check, setUp, check, useOffice.
    void aSetUpDatabaseCanThenBeConnected() {
        FakeOfficeServerLink link;
        // Empty for Test connection, then ready for the check that Connect makes after the set up.
        link.answerChecks({OfficeDatabaseState::empty, OfficeDatabaseState::ready});
        OpenOfficeDialog open(link, OfficeServerChoices{.maySetUp = true, .mayMove = false});
        officeFillIn(open.dialog, officeTlsSettings(), u"secret"_s);
        officeClick(open.dialog, u"testConnectionButton"_s);
        QTRY_VERIFY(officeButton(open.dialog, u"setUpButton"_s)->isVisible());

        officeClick(open.dialog, u"setUpButton"_s);
        QTRY_COMPARE(officeMessage(open.dialog),
                     u"The office database is set up. Connect, then create its first "
                     u"administrator."_s);
        // With the database set up, the offer has to go, or it could be pressed a second time.
        QVERIFY(!officeButton(open.dialog, u"setUpButton"_s)->isVisible());
        officeClick(open.dialog, u"connectButton"_s);
        QTRY_VERIFY(open.dialog.isNull());
        QCOMPARE(link.callNames(),
                 (QStringList{u"check"_s, u"setUp"_s, u"check"_s, u"useOffice"_s}));
        QCOMPARE(link.calls[1].settings, officeTlsSettings());
        QCOMPARE(link.calls[1].password, u"secret"_s);
    }

    void aFailedSetUpShowsItsSentence() {
        FakeOfficeServerLink link;
        link.answerChecks({OfficeDatabaseState::empty});
        // The check still says empty but the set up is refused, as when someone else filled the
        // database in between.
        link.setUpAnswer = [] {
            return officeFailedFuture<void>(u"The office database already holds a business, so "
                                            u"nothing was moved into it."_s);
        };
        OpenOfficeDialog open(link, OfficeServerChoices{.maySetUp = true, .mayMove = false});
        officeFillIn(open.dialog, officeTlsSettings(), u"secret"_s);
        officeClick(open.dialog, u"testConnectionButton"_s);
        QTRY_VERIFY(officeButton(open.dialog, u"setUpButton"_s)->isVisible());
        officeClick(open.dialog, u"setUpButton"_s);
        QTRY_COMPARE(officeMessage(open.dialog),
                     u"The office database already holds a business, so nothing was "
                     u"moved into it."_s);
        // After a refusal the button is usable again, so the person can retry without another
        // test.
        QVERIFY(officeButton(open.dialog, u"setUpButton"_s)->isEnabled());
        QVERIFY(open.dialog->isVisible());
    }

    // The backup's file, then its passphrase; a refusal leaves the dialog to
    // try again.
    void aBackupIsRestoredIntoAnEmptyOffice_data() {
        QTest::addColumn<QString>("refusal");
        QTest::newRow("restored") << QString();
        QTest::newRow("refused") << u"The backup passphrase is not correct."_s;
    }

    void aBackupIsRestoredIntoAnEmptyOffice() {
        QFETCH(QString, refusal);
        FakeOfficeServerLink link;
        link.answerChecks({OfficeDatabaseState::empty});
        // In the other row restoreAnswer keeps its default and succeeds.
        if (!refusal.isEmpty())
            link.restoreAnswer = [refusal] { return officeFailedFuture<void>(refusal); };
        OpenOfficeDialog open(link, OfficeServerChoices{.maySetUp = true, .mayMove = false});
        // Set before the click, because the chooser answers as soon as it is asked.
        open.files.setAnswer(u"/backups/shop.tvbackup"_s);
        officeFillIn(open.dialog, officeTlsSettings(), u"secret"_s);
        officeClick(open.dialog, u"testConnectionButton"_s);
        QTRY_VERIFY(officeButton(open.dialog, u"restoreBackupButton"_s)->isVisible());
        QCOMPARE(officeButton(open.dialog, u"restoreBackupButton"_s)->text(),
                 u"Restore a backup here…"_s);

        officeClick(open.dialog, u"restoreBackupButton"_s);
        // The passphrase is asked for in a dialog of its own, a child of the office dialog, after
        // the file has been chosen.
        QTRY_VERIFY(open.dialog->findChild<PassphraseDialog*>() != nullptr);
        QCOMPARE(open.files.asked().back().request.nameFilter,
                 u"Tolvane Services backups (*.tvbackup)"_s);
        auto* ask = open.dialog->findChild<PassphraseDialog*>();
        QTest::keyClicks(officeInput(ask, u"passphraseField"_s), u"twelve chars long"_s);
        QTest::mouseClick(ask->findChild<QPushButton*>(u"confirmButton"_s), Qt::LeftButton);

        QTRY_VERIFY(link.callNames().contains(u"restoreBackup"_s));
        // The restore is the last call and must carry the server settings and the server's
        // password; the backup's passphrase travels separately and is compared below.
        QCOMPARE(link.calls.back().settings, officeTlsSettings());
        QCOMPARE(link.calls.back().password, u"secret"_s);
        QCOMPARE(link.restored,
                 std::make_pair(u"/backups/shop.tvbackup"_s, u"twelve chars long"_s));
        QTRY_COMPARE(officeMessage(open.dialog),
                     refusal.isEmpty()
                         ? u"The backup was restored into the office database. Connect to use it; "
                           u"its accounts sign in with their passwords."_s
                         : refusal);
        // The offer goes after a restore, as the database is no longer empty, and stays after a
        // refusal.
        QCOMPARE(officeButton(open.dialog, u"restoreBackupButton"_s)->isVisible(),
                 !refusal.isEmpty());
        // A restore does not connect; the person still has to press Connect.
        QVERIFY(!link.callNames().contains(u"useOffice"_s));
    }

    // The outcome column picks how the test ends the held move. The offer to move goes only after
    // a successful move; canceled or refused, the database is still one the dialog may try again.
    void theMoveShowsProgressAndCanBeCanceled_data() {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("mayMoveAgain");
        QTest::newRow("moved") << u"moved"_s
                               << u"Moved 1234 rows. Every table's rows and each account's books "
                                  u"agree on both sides. Connect to use the office's data; the "
                                  u"moved accounts sign in with their passwords."_s
                               << false;
        QTest::newRow("canceled")
            << u"canceled"_s
            << u"The move was canceled. The office database is as empty as before."_s << true;
        QTest::newRow("refused") << u"refused"_s
                                 << u"The office database already holds a business, "
                                    u"so nothing was moved into it."_s
                                 << true;
    }

    // Plays the copying side by hand: reports progress through the kept callback, then ends the
    // move in one of three ways and checks that the dialog is usable again.
    void theMoveShowsProgressAndCanBeCanceled() {
        QFETCH(QString, outcome);
        QFETCH(QString, expected);
        QFETCH(bool, mayMoveAgain);
        FakeOfficeServerLink link;
        link.answerChecks({OfficeDatabaseState::empty});
        OpenOfficeDialog open(link, OfficeServerChoices{.maySetUp = false, .mayMove = true});
        officeFillIn(open.dialog, officeTlsSettings(), u"secret"_s);
        officeClick(open.dialog, u"testConnectionButton"_s);
        QTRY_VERIFY(officeButton(open.dialog, u"moveBusinessButton"_s)->isVisible());

        officeClick(open.dialog, u"moveBusinessButton"_s);
        // Compared without waiting: the move must have started by the time the click returns.
        QCOMPARE(link.callNames(), (QStringList{u"check"_s, u"moveBusiness"_s}));
        QCOMPARE(link.calls[1].settings, officeTlsSettings());
        QCOMPARE(officeMessage(open.dialog), u"Moving the business…"_s);
        auto* progress = open.dialog->findChild<QProgressBar*>(u"moveProgress"_s);
        QVERIFY(progress->isVisible());
        // Only Cancel stays usable while the rows are copied.
        QVERIFY(officeButton(open.dialog, u"cancelButton"_s)->isEnabled());
        for (const QString& name : {u"connectButton"_s, u"testConnectionButton"_s,
                                    u"moveBusinessButton"_s, u"useThisComputerButton"_s})
            QVERIFY2(!officeButton(open.dialog, name)->isEnabled(), qPrintable(name));
        QVERIFY(!officeInput(open.dialog, u"hostField"_s)->isEnabled());

        // True tells the move to go on, as nobody has canceled.
        QVERIFY(link.moveProgress(300, 1000));
        // The bar counts in percent: 300 of 1000 rows is 30. It is waited for because the callback
        // need not update the bar itself.
        QTRY_COMPARE(progress->value(), 30);
        if (outcome == u"canceled"_s) {
            officeClick(open.dialog, u"cancelButton"_s);
            // While a move runs, Cancel only asks it to stop. The dialog stays open until the move
            // reports its end, and the next progress call gets false.
            QVERIFY(open.dialog->isVisible());
            QVERIFY(!link.moveProgress(400, 1000));
            link.finishMove(officeMoveResult(true, 0));
        } else if (outcome == u"moved"_s) {
            QVERIFY(link.moveProgress(1000, 1000));
            // The 1234 in the final message comes from this result, not from the 1000 rows of the
            // last progress report.
            link.finishMove(officeMoveResult(false, 1234));
        } else {
            // The refusal comes as an exception, so no result is added before the promise is
            // finished.
            link.heldMove->setException(std::make_exception_ptr(
                StateError(u"The office database already holds a business, so nothing was moved "
                           u"into it."_s)));
            link.heldMove->finish();
        }

        QTRY_COMPARE(officeMessage(open.dialog), expected);
        QVERIFY(!progress->isVisible());
        QCOMPARE(officeButton(open.dialog, u"moveBusinessButton"_s)->isVisible(), mayMoveAgain);
        QVERIFY(officeButton(open.dialog, u"connectButton"_s)->isEnabled());
        QVERIFY(officeButton(open.dialog, u"cancelButton"_s)->isEnabled());
        // Cancel closes the dialog again once nothing runs.
        officeClick(open.dialog, u"cancelButton"_s);
        QTRY_VERIFY(open.dialog.isNull());
        // Whatever the outcome, the dialog has not connected or checked again by itself.
        QCOMPARE(link.callNames(), (QStringList{u"check"_s, u"moveBusiness"_s}));
    }

    // The two rows differ in each optional part: CA file or this computer only, password kept or
    // not, in use or not.
    void theDialogStartsFromWhatWasKept_data() {
        QTest::addColumn<OfficeServerSettings>("kept");
        QTest::addColumn<bool>("passwordKept");
        OfficeServerSettings local = officeTlsSettings();
        local.host = u"127.0.0.1"_s;
        local.caFile.clear();
        local.thisComputerOnly = true;
        local.inUse = true;
        QTest::newRow("CA certificate and password") << officeTlsSettings() << true;
        QTest::newRow("this computer only, in use, no password") << local << false;
    }

    void theDialogStartsFromWhatWasKept() {
        QFETCH(OfficeServerSettings, kept);
        QFETCH(bool, passwordKept);
        // No kept password is a missing value, not an empty one; the field shows both as empty
        // text.
        const std::optional<QString> password =
            passwordKept ? std::optional(u"kept"_s) : std::nullopt;
        FakeOfficeServerLink link;
        link.kept = kept;
        link.password = password;
        link.answerChecks({OfficeDatabaseState::ready});
        OpenOfficeDialog open(link);
        QCOMPARE(officeInput(open.dialog, u"hostField"_s)->text(), kept.host);
        QCOMPARE(officeInput(open.dialog, u"portField"_s)->text(), QString::number(kept.port));
        QCOMPARE(officeInput(open.dialog, u"databaseField"_s)->text(), kept.databaseName);
        QCOMPARE(officeInput(open.dialog, u"userField"_s)->text(), kept.user);
        QCOMPARE(officeInput(open.dialog, u"caFileField"_s)->text(), kept.caFile);
        QCOMPARE(open.dialog->findChild<QCheckBox*>(u"thisComputerOnlyCheck"_s)->isChecked(),
                 kept.thisComputerOnly);
        QCOMPARE(officeInput(open.dialog, u"officePasswordField"_s)->text(),
                 password.value_or(QString()));
        // Opening with kept settings says nothing and checks nothing until a button is pressed.
        QCOMPARE(officeMessage(open.dialog), QString());

        // Tested unchanged, they are the kept ones; whether they are in use is
        // the link's to say, not the dialog's.
        officeClick(open.dialog, u"testConnectionButton"_s);
        QTRY_COMPARE(link.calls.size(), std::size_t(1));
        OfficeServerSettings expected = kept;
        // Matters for the second row, where inUse was kept as true: the dialog builds its settings
        // from the fields and leaves it false.
        expected.inUse = false;
        QCOMPARE(link.calls[0].settings, expected);
        QCOMPARE(link.calls[0].password, password.value_or(QString()));
    }

    // A failure while reading the kept settings must not stop the dialog from opening. It shows
    // the sentence and starts afresh, with 5432 as the port.
    void damagedKeptSettingsLeaveTheFieldsEmptyAndSaySo() {
        FakeOfficeServerLink link;
        link.keptSettingsFailure = u"The office server settings are damaged: not JSON"_s;
        // A password is there to be read, yet its field is expected to stay empty: with its
        // settings unreadable, it belongs to no known server.
        link.password = u"kept"_s;
        OpenOfficeDialog open(link);
        QCOMPARE(officeMessage(open.dialog), u"The office server settings are damaged: not JSON"_s);
        QCOMPARE(officeInput(open.dialog, u"hostField"_s)->text(), QString());
        QCOMPARE(officeInput(open.dialog, u"portField"_s)->text(), u"5432"_s);
        QCOMPARE(officeInput(open.dialog, u"officePasswordField"_s)->text(), QString());
    }

    // Checks what the file chooser is asked, that its answer lands in the field, and that a
    // canceled choice changes nothing.
    void theCaFileIsChosenThroughTheFileDialog() {
        FakeOfficeServerLink link;
        OpenOfficeDialog open(link);
        open.files.setAnswer(u"/home/desk/office-ca.pem"_s);
        officeClick(open.dialog, u"chooseCaFileButton"_s);
        QTRY_COMPARE(officeInput(open.dialog, u"caFileField"_s)->text(),
                     u"/home/desk/office-ca.pem"_s);
        QCOMPARE(open.files.asked().size(), std::size_t(1));
        QCOMPARE(open.files.asked()[0].kind, test::FakeFileChooser::Kind::open);
        QCOMPARE(open.files.asked()[0].request.title, u"Choose the server's CA certificate"_s);
        QCOMPARE(open.files.asked()[0].request.nameFilter,
                 u"Certificates (*.crt *.pem *.cer);;All files (*)"_s);

        // A canceled file dialog keeps the file chosen before.
        open.files.setAnswer(std::nullopt);
        officeClick(open.dialog, u"chooseCaFileButton"_s);
        QTRY_COMPARE(open.files.asked().size(), std::size_t(2));
        // A canceled choice gives no sign to wait for, so the pause leaves time for a wrong change
        // to show.
        QTest::qWait(50);
        QCOMPARE(officeInput(open.dialog, u"caFileField"_s)->text(), u"/home/desk/office-ca.pem"_s);
    }

    void theWayBackIsOfferedOnlyInAnOffice_data() {
        QTest::addColumn<bool>("inOffice");
        QTest::newRow("in an office") << true;
        QTest::newRow("on this computer's data") << false;
    }

    // Checks the button's visibility in both places, and presses it only where it is shown.
    void theWayBackIsOfferedOnlyInAnOffice() {
        QFETCH(bool, inOffice);
        FakeOfficeServerLink link;
        link.office = inOffice;
        OpenOfficeDialog open(link);
        QPushButton* back = officeButton(open.dialog, u"useThisComputerButton"_s);
        QCOMPARE(back->text(), u"Use this computer's data"_s);
        QCOMPARE(back->isVisible(), inOffice);
        if (!inOffice)
            return;
        officeClick(open.dialog, u"useThisComputerButton"_s);
        QTRY_VERIFY(open.dialog.isNull());
        // Going back needs no check of any server, so this is the only call.
        QCOMPARE(link.callNames(), QStringList{u"useThisComputer"_s});
    }

    void theFooterSaysWhoseDataAndOpensTheDialog_data() {
        QTest::addColumn<bool>("inOffice");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("buttonText");
        QTest::newRow("in an office")
            << true << u"Office: tolvane_office on office.example.lan"_s << u"Office server…"_s;
        QTest::newRow("on this computer's data")
            << false << QString() << u"Connect to an office server…"_s;
    }

    // Settings are kept in both rows, so the place line must follow inOffice and not merely the
    // presence of kept settings.
    void theFooterSaysWhoseDataAndOpensTheDialog() {
        QFETCH(bool, inOffice);
        QFETCH(QString, place);
        QFETCH(QString, buttonText);
        FakeOfficeServerLink link;
        link.office = inOffice;
        link.kept = officeTlsSettings();
        test::FakeFileChooser files;
        // Declared after the link and the chooser so that it goes first, taking along the footer
        // and dialog, which refer to them.
        QWidget window;
        auto* footer = new OfficePlaceFooter(link, files, OfficeServerChoices{}, &window);
        window.show();
        const auto* placeLabel = footer->findChild<QLabel*>(u"officePlaceLabel"_s);
        // On this computer's data the label may be absent altogether; that counts as an empty
        // place.
        QCOMPARE(placeLabel ? placeLabel->text() : QString(), place);
        QCOMPARE(officeButton(footer, u"officeServerButton"_s)->text(), buttonText);

        officeClick(footer, u"officeServerButton"_s);
        OfficeServerDialog* dialog = nullptr;
        // The search is repeated until the dialog is both there and visible, and the pointer from
        // the last try is used below.
        QTRY_VERIFY((dialog = window.findChild<OfficeServerDialog*>()) && dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), u"Office server"_s);
        QCOMPARE(officeInput(dialog, u"hostField"_s)->text(), u"office.example.lan"_s);
    }

    // The dialog goes while its work is held: the result arriving afterwards
    // touches nothing, connects nothing, and a move still running is told to
    // stop.
    void closingWhileItsWorkIsHeld_data() {
        QTest::addColumn<QString>("work");
        QTest::newRow("test connection") << u"testConnectionButton"_s;
        QTest::newRow("connect") << u"connectButton"_s;
        QTest::newRow("move") << u"moveBusinessButton"_s;
    }

    // Starts work the link leaves open, closes the dialog, and only then lets the work end, so
    // that a late result meets a dialog that is already deleted.
    void closingWhileItsWorkIsHeld() {
        QFETCH(QString, work);
        FakeOfficeServerLink link;
        const bool moving = work == u"moveBusinessButton"_s;
        // Only the move needs an answered check, as its button appears after an empty result. In
        // the other rows no answer is prepared, so the check they start is held.
        if (moving)
            link.answerChecks({OfficeDatabaseState::empty});
        OpenOfficeDialog open(link, OfficeServerChoices{.maySetUp = true, .mayMove = true});
        officeFillIn(open.dialog, officeTlsSettings(), u"secret"_s);
        if (moving) {
            officeClick(open.dialog, u"testConnectionButton"_s);
            QTRY_VERIFY(officeButton(open.dialog, u"moveBusinessButton"_s)->isVisible());
        }

        officeClick(open.dialog, work);
        // Shows that the work is under way; otherwise the close would prove nothing.
        QVERIFY(!officeButton(open.dialog, u"connectButton"_s)->isEnabled());
        open.dialog->close();
        QTRY_VERIFY(open.dialog.isNull());

        if (moving) {
            // The link still holds the callback, so it must work without the dialog and answer
            // false to stop the move.
            QVERIFY(!link.moveProgress(1, 10));
            link.finishMove(officeMoveResult(true, 0));
        } else {
            // Ready is the answer that would lead Connect on to useOffice if the closed dialog
            // still acted on it.
            link.finishCheck(OfficeDatabaseState::ready);
        }
        // Lets the late result pass through the event loop before the calls are looked at.
        QTest::qWait(50);
        QVERIFY(!link.callNames().contains(u"useOffice"_s));
        QVERIFY(!open.window.findChild<OfficeServerDialog*>());
    }
};

// The moc file is included below because a class with Q_OBJECT defined in a .cpp file needs its
// generated code in the same file, after the class.
TOLVANE_TEST_CLASS(OfficeServerDialogTest)
#include "office_server_dialog_test.moc"
