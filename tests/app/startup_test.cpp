#include "app/composition_root.h"
#include "app/database_root.h"
#include "gui/app/already_running_app.h"
#include "gui/app/database_startup_failure_app.h"
#include "gui/app/local_account_bootstrap.h"
#include "gui/app/local_sign_in_gate.h"
#include "gui/app/tolvane_app.h"
#include "gui/backup/passphrase_dialog.h"
#include "gui/fake_file_chooser.h"
#include "gui/identity/initial_account_setup_screen.h"
#include "gui/widgets/confirmation_dialog.h"
#include "gui/widgets/status_card.h"
#include "gui/workspace/project_foundation_screen.h"
#include "identity/local_password_hasher.h"
#include "identity/sqlcipher_local_identity_repository.h"
#include "platform/data_protection.h"
#include "platform/errors.h"
#include "storage/keyed_connection.h"
#include "support/executor_hold.h"
#include "support/file_bytes.h"
#include "support/in_memory_credential_storage.h"
#include "support/scoped_user_folders.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;
using namespace tolvane;
using tolvane::test::ScopedUserFolders;

namespace {

void startAndWait(CompositionRoot& root) {
    QSignalSpy started(&root, &CompositionRoot::started);
    root.start();
    // A refused start shows its screen at once, before start() returns.
    QVERIFY(!started.isEmpty() || started.wait(10000));
    QVERIFY(root.rootWindow()->isVisible());
}

QLineEdit* inputOf(const QWidget* screen, const QString& fieldName) {
    return screen->findChild<QWidget*>(fieldName)->findChild<QLineEdit*>();
}

// The first-run setup screen of a started program, once it is shown.
InitialAccountSetupScreen* setupScreen(const CompositionRoot& root) {
    auto* setup = root.rootWindow()->findChild<InitialAccountSetupScreen*>();
    return setup && setup->isVisible() ? setup : nullptr;
}

bool showsStartupFailure(const CompositionRoot& root) {
    const auto* failure = qobject_cast<DatabaseStartupFailureApp*>(root.rootWindow());
    if (!failure || !failure->windowTitle().isEmpty())
        return false;
    const auto* message = failure->findChild<QLabel*>(u"databaseStartupFailureMessage"_s);
    return message->isVisible() &&
           message->text() ==
               u"The encrypted local database could not be opened. No application data was changed."_s;
}

const QString backupPassphrase = u"harbour lights 42"_s;

// Creates the first administrator through the setup screen of a started
// program and waits for the sign-in that follows.
void createAdministrator(const CompositionRoot& root) {
    InitialAccountSetupScreen* setup = nullptr;
    QTRY_VERIFY((setup = setupScreen(root)));
    QTest::keyClicks(inputOf(setup, u"loginNameField"_s), u"admin"_s);
    QTest::keyClicks(inputOf(setup, u"displayNameField"_s), u"Avery"_s);
    QTest::keyClicks(inputOf(setup, u"passwordField"_s), u"secret1"_s);
    QTest::keyClick(inputOf(setup, u"passwordField"_s), Qt::Key_Return);
    QTRY_VERIFY(qobject_cast<TolvaneApp*>(root.rootWindow())->bootstrap()->gate());
}

bool showsSignIn(const CompositionRoot& root) {
    const auto* app = qobject_cast<TolvaneApp*>(root.rootWindow());
    return app && app->bootstrap()->gate() && app->bootstrap()->gate()->isVisible();
}

void makeBackup(CompositionRoot& root, const QString& path) {
    QFuture<void> made = root.backUp(path, backupPassphrase);
    QTRY_VERIFY_WITH_TIMEOUT(made.isFinished(), 20000);
    made.waitForFinished();
}

// Chooses "Restore from backup…" on the window, types the passphrase and
// confirms that the data is replaced.
void restoreThroughWindow(const QWidget* window, const QString& typed) {
    window->findChild<QPushButton*>(u"restoreButton"_s)->click();
    PassphraseDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = window->findChild<PassphraseDialog*>()));
    QTest::keyClicks(inputOf(dialog, u"passphraseField"_s), typed);
    QTest::keyClick(inputOf(dialog, u"passphraseField"_s), Qt::Key_Return);
    auto* confirmation = window->findChild<ConfirmationDialog*>();
    QVERIFY(confirmation);
    confirmation->findChild<QPushButton*>(u"confirmButton"_s)->click();
}

// Bytes turned over in place: each one XORed with 0xff.
QByteArray flipped(QByteArray bytes, qsizetype from, qsizetype count) {
    for (qsizetype index = from; index < from + count; ++index)
        bytes[index] = char(~bytes[index]);
    return bytes;
}

// Damages the files a first start left, as a failing disk, a careless copy or
// another account would. The key store and the database are "tolvane-key-store.dat"
// and "tolvane.db" in the root; the master key lives in the user's configuration.
bool damageFiles(const QString& damage, const ScopedUserFolders& folders, const QString& root) {
    const QString keyStore = root + u"/tolvane-key-store.dat"_s;
    const QString database = root + u"/tolvane.db"_s;
    const QString masterKey =
        folders.path(u"xdg_config_home/tolvane-services/data-protection.key"_s);
    const QByteArray store = test::readFileBytes(keyStore);
    const QByteArray pages = test::readFileBytes(database);
    const qsizetype pageSize = 4096;
    if (damage == u"key store of another user"_s) {
        // Another user's master key: this user's is gone and a new one is made.
        return QFile::remove(masterKey) && protectForCurrentUser("{}").size() > 0 &&
               QFile::exists(masterKey);
    }
    if (damage == u"key store deleted beside the database"_s)
        return QFile::remove(keyStore);
    if (damage == u"key store truncated"_s)
        return test::writeFileBytes(keyStore, store.left(store.size() / 2));
    if (damage == u"key store with a flipped tag"_s)
        return test::writeFileBytes(keyStore, flipped(store, store.size() - 1, 1));
    if (damage == u"master key empty"_s)
        return test::writeFileBytes(masterKey, QByteArray());
    if (damage == u"master key of the wrong length"_s)
        return test::writeFileBytes(masterKey, test::readFileBytes(masterKey).left(31));
    if (damage == u"a file that is no database"_s)
        return test::writeFileBytes(database, QByteArray(4096, 'x'));
    if (damage == u"database with flipped bytes in its first page"_s)
        return test::writeFileBytes(database, flipped(pages, pageSize / 2, 16));
    if (damage == u"database with flipped bytes in its last page"_s)
        return test::writeFileBytes(database, flipped(pages, pages.size() - pageSize / 2, 16));
    if (damage == u"database truncated to half"_s)
        return test::writeFileBytes(database, pages.left(pages.size() / 2 / pageSize * pageSize));
    if (damage == u"database replaced by a plain SQLite file"_s) {
        if (!QFile::remove(database))
            return false;
        SqliteConnection plain(database);
        plain.execute("CREATE TABLE note (text TEXT);");
        plain.execute("INSERT INTO note VALUES ('plain');");
        return true;
    }
    return false;
}

// A business of a first start with its administrator, closed again, whose
// last pages hold a table that no part of the program reads: damage there is
// found by nothing but the check of every page. With damaged, 16 bytes in
// the middle of the last page are turned over.
void prepareBusinessWithUnreadPages(const QString& rootFolder, bool damaged) {
    {
        CompositionRoot first(rootFolder);
        startAndWait(first);
        createAdministrator(first);
    }
    {
        WindowsDatabaseKeyStore keyStore(rootFolder + u"/tolvane-key-store.dat"_s);
        LocalSqlCipherDatabase database(keyStore, [&] { return rootFolder + u"/tolvane.db"_s; });
        database.open();
        database.connection().execute("CREATE TABLE filler (bytes BLOB);");
        database.connection().execute("INSERT INTO filler VALUES (randomblob(65536));");
    }
    if (damaged) {
        const QString database = rootFolder + u"/tolvane.db"_s;
        const QByteArray pages = test::readFileBytes(database);
        QVERIFY(test::writeFileBytes(database, flipped(pages, pages.size() - 4096 / 2, 16)));
    }
}

// Holds the start's check of every page, on its own thread, until released;
// released at the latest when it goes.
class PageCheckHold {
public:
    PageCheckHold() {
        page_check_seam::holdWith([gate = m_gate, reached = m_reached] {
            *reached = true;
            gate->acquire();
        });
    }
    ~PageCheckHold() {
        page_check_seam::holdWith(nullptr);
        release();
    }
    PageCheckHold(const PageCheckHold&) = delete;
    PageCheckHold& operator=(const PageCheckHold&) = delete;

    bool reached() const { return *m_reached; }
    void release() {
        if (!m_released.exchange(true))
            m_gate->release();
    }

private:
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>();
    std::shared_ptr<std::atomic<bool>> m_reached = std::make_shared<std::atomic<bool>>(false);
    std::atomic<bool> m_released = false;
};

// Types the administrator's name and password into the shown sign-in form
// and submits it.
LocalSignInGate* submitSignIn(const CompositionRoot& root) {
    auto* gate = qobject_cast<TolvaneApp*>(root.rootWindow())->bootstrap()->gate();
    QTest::keyClicks(inputOf(gate, u"loginNameField"_s), u"admin"_s);
    QTest::keyClicks(inputOf(gate, u"passwordField"_s), u"secret1"_s);
    QTest::keyClick(inputOf(gate, u"passwordField"_s), Qt::Key_Return);
    return gate;
}

bool showsWorkspace(const CompositionRoot& root) {
    const auto* app = qobject_cast<TolvaneApp*>(root.rootWindow());
    const auto* workspace = app ? app->findChild<ProjectFoundationScreen*>() : nullptr;
    return workspace && workspace->isVisible();
}

// An earlier release's store holding one account, whose entry may be damaged.
test::InMemoryCredentialStorage::Entries legacyStore(bool damaged) {
    const HashedPassword hashed = LocalPasswordHasher(1000).create(u"old-password"_s);
    LocalIdentity account{
        .userId = u"a-1"_s,
        .loginName = u"anna"_s,
        .displayName = u"Anna"_s,
        .role = u"system_administrator"_s,
        .accountMode = u"standalone"_s,
        .passwordSalt = hashed.salt,
        .passwordHash = hashed.hash,
    };
    auto json = account.toJson();
    if (damaged)
        json.erase("role");
    return {{u"local.identity.index"_s, u"[\"anna\"]"_s},
            {u"local.identity.anna"_s, QString::fromStdString(json.dump())}};
}

} // namespace

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void markerNamesTheRootFolder() {
        ScopedUserFolders folders;
        QVERIFY(!databaseRootOverride(folders.root()).has_value());

        const QString root = folders.path(u"data root/nested"_s);
        QVERIFY(test::writeFileBytes(folders.path(u"tolvane-database-root.txt"_s),
                                     "  \t" + root.toUtf8() + "/ \r\n"));
        QCOMPARE(databaseRootOverride(folders.root()), std::optional(root));
        QVERIFY(QFileInfo(root).isDir());
    }

    void unusableMarkerIsRefusedBeforeAnythingIsCreated_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("relative") << QByteArray("data");
        QTest::newRow("blank") << QByteArray(" \n\t ");
        QTest::newRow("empty") << QByteArray();
    }

    void unusableMarkerIsRefusedBeforeAnythingIsCreated() {
        QFETCH(QByteArray, content);
        ScopedUserFolders folders;
        QVERIFY(test::writeFileBytes(folders.path(u"tolvane-database-root.txt"_s), content));
        const QStringList before = test::filesUnder(folders.root());
        try {
            databaseRootOverride(folders.root());
            QFAIL("expected the marker to be refused");
        } catch (const StateError& error) {
            QCOMPARE(error.sentence(),
                     u"The database-root marker must contain an absolute path."_s);
        }
        QCOMPARE(test::filesUnder(folders.root()), before);
    }

    void theProgramStopsOnARelativeMarker() {
        ScopedUserFolders folders;
        const QString program = folders.path(u"bin/tolvane"_s);
        QVERIFY(QDir().mkpath(folders.path(u"bin"_s)));
        QVERIFY(QFile::copy(QStringLiteral(TOLVANE_EXECUTABLE), program));
        QVERIFY(test::writeFileBytes(folders.path(u"bin/tolvane-database-root.txt"_s), "data\n"));
        const QStringList before = test::filesUnder(folders.root());

        QProcess process;
        process.start(program, {});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE_NE(process.exitCode(), 0);
        QCOMPARE(process.readAllStandardError().trimmed(),
                 QByteArray("The database-root marker must contain an absolute path."));
        QCOMPARE(test::filesUnder(folders.root()), before);
    }

    void withoutAMarkerDataLivesInTheDefaultLocations() {
        ScopedUserFolders folders;
        CompositionRoot root(std::nullopt);
        startAndWait(root);
        QVERIFY(qobject_cast<TolvaneApp*>(root.rootWindow()));
        QCOMPARE(root.rootWindow()->windowTitle(), u"Tolvane Services"_s);
        QVERIFY(QFile::exists(folders.appData() + u"/tolvane-key-store.dat"_s));
        QVERIFY(QFile::exists(folders.appData() + u"/Tolvane Services/tolvane.db"_s));
        QVERIFY(QFile::exists(folders.appData() + u"/Tolvane Services/tolvane.lock"_s));
    }

    void withARootBothFilesLiveThere() {
        ScopedUserFolders folders;
        const QString rootFolder = folders.path(u"root"_s);
        QVERIFY(QDir().mkpath(rootFolder));
        CompositionRoot root(rootFolder);
        startAndWait(root);
        QVERIFY(!showsStartupFailure(root));
        QCOMPARE(test::filesUnder(rootFolder),
                 (QStringList{u"tolvane-key-store.dat"_s, u"tolvane.db"_s, u"tolvane.lock"_s}));
        QVERIFY(test::filesUnder(folders.appData()).isEmpty());
    }

    void legacyAccountsMoveIntoTheDatabaseBeforeSignIn_data() {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("readable") << false;
        QTest::newRow("an entry without its role") << true;
    }

    void legacyAccountsMoveIntoTheDatabaseBeforeSignIn() {
        QFETCH(bool, damaged);
        ScopedUserFolders folders;
        const QString rootFolder = folders.path(u"root"_s);
        QVERIFY(QDir().mkpath(rootFolder));
        const auto before = legacyStore(damaged);
        auto storage = std::make_unique<test::InMemoryCredentialStorage>(before);
        auto* legacy = storage.get();
        {
            CompositionRoot root(rootFolder, std::move(storage));
            startAndWait(root);
            QCOMPARE(showsStartupFailure(root), damaged);
            QCOMPARE(legacy->entries(),
                     damaged ? before : test::InMemoryCredentialStorage::Entries{});
        }

        WindowsDatabaseKeyStore keyStore(rootFolder + u"/tolvane-key-store.dat"_s);
        LocalSqlCipherDatabase database(keyStore, [&] { return rootFolder + u"/tolvane.db"_s; });
        database.open();
        SqlCipherLocalIdentityRepository accounts(database);
        QCOMPARE(accounts.hasAccounts(), !damaged);
    }

    // Closing the program destroys the window before the executor has
    // finished: the administrator held under "Creating…" is still created,
    // its result finds no screen, and the next start offers sign-in.
    void closingWhileCreatingTheAdministratorEndsCleanly() {
        ScopedUserFolders folders;
        const QString rootFolder = folders.path(u"root"_s);
        QVERIFY(QDir().mkpath(rootFolder));
        {
            auto root = std::make_unique<CompositionRoot>(rootFolder);
            startAndWait(*root);
            InitialAccountSetupScreen* setup = nullptr;
            QTRY_VERIFY((setup = setupScreen(*root)));
            QTest::keyClicks(inputOf(setup, u"loginNameField"_s), u"admin"_s);
            QTest::keyClicks(inputOf(setup, u"displayNameField"_s), u"Avery"_s);
            QTest::keyClicks(inputOf(setup, u"passwordField"_s), u"secret1"_s);

            auto* window = qobject_cast<TolvaneApp*>(root->rootWindow());
            test::ExecutorHold hold(window->executor());
            // Released once the window and its screens are gone.
            connect(window, &QObject::destroyed, [&hold] { hold.release(); });
            QTest::keyClick(inputOf(setup, u"passwordField"_s), Qt::Key_Return);
            window->close();
            root.reset();
        }
        CompositionRoot again(rootFolder);
        startAndWait(again);
        QTRY_VERIFY(qobject_cast<TolvaneApp*>(again.rootWindow())->bootstrap()->gate());
        QVERIFY(!setupScreen(again));
    }

    void aSecondCopyIsRefusedAndTouchesNothing() {
        ScopedUserFolders folders;
        const QString rootFolder = folders.path(u"root"_s);
        QVERIFY(QDir().mkpath(rootFolder));
        auto first = std::make_unique<CompositionRoot>(rootFolder);
        startAndWait(*first);
        QVERIFY(qobject_cast<TolvaneApp*>(first->rootWindow()));
        const auto before = test::folderSnapshot(folders.root());

        CompositionRoot second(rootFolder);
        startAndWait(second);
        const auto* refused = qobject_cast<AlreadyRunningApp*>(second.rootWindow());
        QVERIFY(refused);
        const auto labels = refused->findChildren<QLabel*>();
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first()->text(),
                 u"Tolvane Services is already running for this data folder."_s);
        QCOMPARE(test::folderSnapshot(folders.root()), before);

        first.reset();
        CompositionRoot third(rootFolder);
        startAndWait(third);
        QVERIFY(qobject_cast<TolvaneApp*>(third.rootWindow()));
    }

    void aLockLeftByACrashedCopyIsTakenOver() {
        ScopedUserFolders folders;
        const QString rootFolder = folders.path(u"root"_s);
        const QString program = folders.path(u"bin/tolvane"_s);
        QVERIFY(QDir().mkpath(folders.path(u"bin"_s)));
        QVERIFY(QFile::copy(QStringLiteral(TOLVANE_EXECUTABLE), program));
        QVERIFY(test::writeFileBytes(folders.path(u"bin/tolvane-database-root.txt"_s),
                                     rootFolder.toUtf8()));

        QProcess crashed;
        crashed.start(program, {});
        QVERIFY(crashed.waitForStarted(60000));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(rootFolder + u"/tolvane.db"_s).size() > 0, 60000);
        crashed.kill();
        QVERIFY(crashed.waitForFinished(60000));
        QVERIFY(QFile::exists(rootFolder + u"/tolvane.lock"_s));

        CompositionRoot root(rootFolder);
        startAndWait(root);
        QVERIFY(qobject_cast<TolvaneApp*>(root.rootWindow()));
    }

    void startsThatCannotOpenTheDatabaseWriteNothing_data() {
        QTest::addColumn<QString>("damage");
        for (const char* damage :
             {"key store of another user", "key store deleted beside the database",
              "key store truncated", "key store with a flipped tag", "master key empty",
              "master key of the wrong length", "a file that is no database",
              "database with flipped bytes in its first page",
              "database with flipped bytes in its last page", "database truncated to half",
              "database replaced by a plain SQLite file"})
            QTest::newRow(damage) << QString::fromLatin1(damage);
    }

    void aStartWithoutDataIsANewBusinessOnlyWhileTheKeyNeverHeldAny_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("startsAnew");
        QTest::newRow("first start cut short before the database") << u"key only"_s << true;
        QTest::newRow("first start cut short, an empty database file")
            << u"key and empty file"_s << true;
        QTest::newRow("the database emptied") << u"emptied"_s << false;
        QTest::newRow("the database gone") << u"gone"_s << false;
        QTest::newRow("the database moved aside by a restore cut short")
            << u"moved aside"_s << false;
    }

    // A first start cut short leaves a key that never held data: the next
    // start makes the database under it. A key that has held data, with no
    // data beside it, is a loss the failure screen shows, offering the
    // restore and naming what earlier restores kept aside; nothing is written.
    void aStartWithoutDataIsANewBusinessOnlyWhileTheKeyNeverHeldAny() {
        QFETCH(QString, before);
        QFETCH(bool, startsAnew);
        ScopedUserFolders folders;
        const QString rootFolder = folders.path(u"root"_s);
        QVERIFY(QDir().mkpath(rootFolder));
        const QString keyStore = rootFolder + u"/tolvane-key-store.dat"_s;
        const QString database = rootFolder + u"/tolvane.db"_s;
        const QString kept = rootFolder + u"/tolvane-before-restore-20250305-080709.db"_s;
        if (startsAnew) {
            WindowsDatabaseKeyStore(keyStore).getOrCreateKey();
        } else {
            CompositionRoot first(rootFolder);
            startAndWait(first);
            QVERIFY(!showsStartupFailure(first));
        }
        if (before == u"key and empty file"_s || before == u"emptied"_s)
            QVERIFY(test::writeFileBytes(database, QByteArray()));
        if (before == u"gone"_s)
            QVERIFY(QFile::remove(database));
        if (before == u"moved aside"_s)
            QVERIFY(QFile::rename(database, kept));
        const auto key = WindowsDatabaseKeyStore(keyStore).existingKey();
        const auto files = test::folderSnapshot(folders.root());
        {
            CompositionRoot again(rootFolder);
            startAndWait(again);
            QCOMPARE(showsStartupFailure(again), !startsAnew);
            if (startsAnew) {
                QTRY_VERIFY(setupScreen(again));
                QCOMPARE(WindowsDatabaseKeyStore(keyStore).existingKey(), key);
                return;
            }
            const QWidget* window = again.rootWindow();
            QVERIFY(window->findChild<QPushButton*>(u"restoreButton"_s)->isVisible());
            const auto* keptFiles = window->findChild<QLabel*>(u"keptFilesLabel"_s);
            QCOMPARE(keptFiles != nullptr, before == u"moved aside"_s);
            if (keptFiles) {
                QCOMPARE(window->findChild<QLabel*>(u"keptFilesHeading"_s)->text(),
                         u"Data kept aside by an earlier restore:"_s);
                QCOMPARE(keptFiles->text(), QDir::toNativeSeparators(kept));
                QVERIFY(keptFiles->isVisible());
            }
        }
        QCOMPARE(test::folderSnapshot(folders.root()), files);
    }

    // Where no one can sign in, the failure screen's restore starts the
    // program with the backup's accounts; the key store that could not be
    // read is kept beside, and so is the database it belonged to.
    void aStartThatCannotReadItsKeyStoreIsRestoredFromABackup() {
        ScopedUserFolders folders;
        const QString rootFolder = folders.path(u"root"_s);
        QVERIFY(QDir().mkpath(rootFolder));
        const QString backup = folders.path(u"backup.tvbackup"_s);
        {
            CompositionRoot first(rootFolder);
            startAndWait(first);
            createAdministrator(first);
            makeBackup(first, backup);
        }
        const QString keyStore = rootFolder + u"/tolvane-key-store.dat"_s;
        QVERIFY(damageFiles(u"key store truncated"_s, folders, rootFolder));
        const QByteArray damagedStore = test::readFileBytes(keyStore);

        auto files = std::make_unique<test::FakeFileChooser>();
        files->setAnswer(backup);
        CompositionRoot second(rootFolder, std::make_unique<test::InMemoryCredentialStorage>(),
                               std::move(files));
        startAndWait(second);
        QVERIFY(showsStartupFailure(second));
        restoreThroughWindow(second.rootWindow(), backupPassphrase);
        QTRY_VERIFY_WITH_TIMEOUT(showsSignIn(second), 20000);

        const QStringList kept =
            QDir(rootFolder).entryList({u"tolvane-key-store-before-restore-*.dat"_s});
        QCOMPARE(kept.size(), 1);
        QCOMPARE(test::readFileBytes(rootFolder + u'/' + kept.first()), damagedStore);
        QCOMPARE(QDir(rootFolder).entryList({u"tolvane-before-restore-*.db"_s}).size(), 1);
    }

    // From the workspace: a refused restore leaves the window as it is; a
    // restore replaces it with a new start at sign-in, on the same executor
    // and with the data folder still held.
    void aRestoreStartsTheProgramAgainAtSignIn() {
        ScopedUserFolders folders;
        const QString rootFolder = folders.path(u"root"_s);
        QVERIFY(QDir().mkpath(rootFolder));
        const QString backup = folders.path(u"backup.tvbackup"_s);
        CompositionRoot root(rootFolder);
        startAndWait(root);
        createAdministrator(root);
        makeBackup(root, backup);

        const QPointer<QWidget> before = root.rootWindow();
        QFuture<void> refused = root.restore(backup, backupPassphrase + u'!');
        QTRY_VERIFY_WITH_TIMEOUT(refused.isFinished(), 20000);
        QCoreApplication::processEvents();
        QCOMPARE(root.rootWindow(), before.data());

        QSignalSpy started(&root, &CompositionRoot::started);
        root.restore(backup, backupPassphrase);
        QTRY_VERIFY_WITH_TIMEOUT(!started.isEmpty(), 20000);
        QVERIFY(!before);
        QTRY_VERIFY(showsSignIn(root));
        const auto* notice = root.rootWindow()->findChild<QLabel*>(u"briefNotice"_s);
        QVERIFY(notice);
        QCOMPARE(notice->text(), u"The data was restored from the backup."_s);
        QCOMPARE(QDir(rootFolder).entryList({u"tolvane-before-restore-*.db"_s}).size(), 1);

        CompositionRoot second(rootFolder);
        startAndWait(second);
        QVERIFY(qobject_cast<AlreadyRunningApp*>(second.rootWindow()));
    }

    // The restored backup holds no account, and the earlier release's account
    // left in the system's store cannot be imported, so the restored data will
    // not open. The data was replaced all the same: the session before ends,
    // and the failure screen says so.
    void aRestoredDatabaseThatWillNotOpenEndsTheSessionBefore() {
        ScopedUserFolders folders;
        const QString backup = folders.path(u"backup.tvbackup"_s);
        QVERIFY(QDir().mkpath(folders.path(u"no accounts"_s)));
        {
            CompositionRoot withoutAccounts(folders.path(u"no accounts"_s));
            startAndWait(withoutAccounts);
            QTRY_VERIFY(setupScreen(withoutAccounts));
            makeBackup(withoutAccounts, backup);
        }
        const QString rootFolder = folders.path(u"root"_s);
        QVERIFY(QDir().mkpath(rootFolder));
        auto storage = std::make_unique<test::InMemoryCredentialStorage>(legacyStore(false));
        auto* legacy = storage.get();
        CompositionRoot root(rootFolder, std::move(storage));
        startAndWait(root);
        QTRY_VERIFY(showsSignIn(root));
        for (const auto& [key, value] : legacyStore(true))
            legacy->write(key, value);

        const QPointer<QWidget> session = root.rootWindow();
        QSignalSpy started(&root, &CompositionRoot::started);
        root.restore(backup, backupPassphrase);
        QTRY_VERIFY_WITH_TIMEOUT(!started.isEmpty(), 20000);
        QVERIFY(!session);
        QVERIFY(showsStartupFailure(root));
        const auto* notice = root.rootWindow()->findChild<StatusCard*>(u"noticeCard"_s);
        QVERIFY(notice && notice->isVisible());
        QCOMPARE(notice->text(),
                 u"The data was restored from the backup, but it could not be opened."_s);
        QVERIFY(root.rootWindow()
                    ->findChild<QLabel*>(u"keptFilesLabel"_s)
                    ->text()
                    .contains(u"tolvane-before-restore-"_s));

        WindowsDatabaseKeyStore keyStore(rootFolder + u"/tolvane-key-store.dat"_s);
        LocalSqlCipherDatabase restored(keyStore, [&] { return rootFolder + u"/tolvane.db"_s; });
        restored.open();
        QVERIFY(!SqlCipherLocalIdentityRepository(restored).hasAccounts());
    }

    void theSignInWaitsForTheCheckOfEveryPage_data() {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("every page whole") << false;
        QTest::newRow("a page the start does not read damaged") << true;
    }

    // A start that need not migrate shows sign-in at once and checks every
    // page beside it. The sign-in asked for meanwhile waits for the check:
    // it runs once the pages are found whole, and never when one is damaged,
    // which brings the failure screen with nothing written.
    void theSignInWaitsForTheCheckOfEveryPage() {
        QFETCH(bool, damaged);
        ScopedUserFolders folders;
        const QString rootFolder = folders.path(u"root"_s);
        QVERIFY(QDir().mkpath(rootFolder));
        prepareBusinessWithUnreadPages(rootFolder, damaged);
        const auto before = test::folderSnapshot(folders.root());

        {
            // Declared first, so that a failed check of this test releases
            // the hold before the start's thread is joined.
            std::unique_ptr<CompositionRoot> started;
            PageCheckHold hold;
            started = std::make_unique<CompositionRoot>(rootFolder);
            CompositionRoot& root = *started;
            startAndWait(root);
            QVERIFY(showsSignIn(root));
            QTRY_VERIFY(hold.reached());
            const QPointer<LocalSignInGate> gate = submitSignIn(root);
            const auto signInText = [&] {
                return gate->findChild<QPushButton*>(u"signInButton"_s)->text();
            };
            QCOMPARE(signInText(), u"Signing in…"_s);
            // Long enough for a sign-in that did not wait to come back.
            QTest::qWait(1500);
            QVERIFY(showsSignIn(root));
            QVERIFY(!showsWorkspace(root));
            QCOMPARE(signInText(), u"Signing in…"_s);

            hold.release();
            if (!damaged) {
                QTRY_VERIFY_WITH_TIMEOUT(showsWorkspace(root), 20000);
                return;
            }
            QTRY_VERIFY_WITH_TIMEOUT(showsStartupFailure(root), 20000);
            QVERIFY(!gate);
            QVERIFY(root.rootWindow()->findChild<QPushButton*>(u"restoreButton"_s)->isVisible());
        }
        QCOMPARE(test::folderSnapshot(folders.root()), before);
    }

    // Closing the program while the check is held: the window goes at once,
    // the check ends on its own thread, the sign-in held behind it runs
    // against pages found whole, and the next start opens the data as usual.
    void closingWhileTheCheckOfEveryPageRunsEndsCleanly() {
        ScopedUserFolders folders;
        const QString rootFolder = folders.path(u"root"_s);
        QVERIFY(QDir().mkpath(rootFolder));
        prepareBusinessWithUnreadPages(rootFolder, false);
        {
            std::unique_ptr<CompositionRoot> root;
            PageCheckHold hold;
            root = std::make_unique<CompositionRoot>(rootFolder);
            startAndWait(*root);
            QTRY_VERIFY(hold.reached());
            submitSignIn(*root);
            // Released once the window and its screens are gone.
            connect(root->rootWindow(), &QObject::destroyed, [&hold] { hold.release(); });
            root->rootWindow()->close();
            root.reset();
        }
        CompositionRoot again(rootFolder);
        startAndWait(again);
        QTRY_VERIFY(showsSignIn(again));
        submitSignIn(again);
        QTRY_VERIFY_WITH_TIMEOUT(showsWorkspace(again), 20000);
    }

    // Each damage is done to the files of a first start in the test's own
    // folder; the next start must refuse them and leave every file as it is.
    void startsThatCannotOpenTheDatabaseWriteNothing() {
        QFETCH(QString, damage);
        ScopedUserFolders folders;
        const QString rootFolder = folders.path(u"root"_s);
        QVERIFY(QDir().mkpath(rootFolder));
        {
            CompositionRoot first(rootFolder);
            startAndWait(first);
            QVERIFY(!showsStartupFailure(first));
        }
        QVERIFY(damageFiles(damage, folders, rootFolder));
        const auto before = test::folderSnapshot(folders.root());
        {
            CompositionRoot second(rootFolder);
            startAndWait(second);
            QVERIFY(showsStartupFailure(second));
        }
        QCOMPARE(test::folderSnapshot(folders.root()), before);
    }
};

TOLVANE_TEST_CLASS(StartupTest)
#include "startup_test.moc"
