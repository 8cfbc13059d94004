#include "app/composition_root.h"
#include "app/database_root.h"
#include "gui/app/database_startup_failure_app.h"
#include "gui/app/tolvane_app.h"
#include "identity/local_password_hasher.h"
#include "identity/sqlcipher_local_identity_repository.h"
#include "platform/errors.h"
#include "support/scoped_user_folders.h"
#include "support/file_bytes.h"
#include "support/in_memory_credential_storage.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tolvane;
using tolvane::test::ScopedUserFolders;

namespace {

QStringList filesUnder(const QString& folder) {
    QStringList files;
    QDir dir(folder);
    for (const QFileInfo& entry : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (entry.isDir())
            for (const QString& inner : filesUnder(entry.filePath())) files << entry.fileName() + u'/' + inner;
        else
            files << entry.fileName();
    }
    return files;
}

void startAndWait(CompositionRoot& root) {
    QSignalSpy started(&root, &CompositionRoot::started);
    root.start();
    QVERIFY(started.wait(10000));
    QVERIFY(root.rootWindow()->isVisible());
}

bool showsStartupFailure(const CompositionRoot& root) {
    const auto* failure = qobject_cast<DatabaseStartupFailureApp*>(root.rootWindow());
    if (!failure || !failure->windowTitle().isEmpty()) return false;
    const auto labels = failure->findChildren<QLabel*>();
    return labels.size() == 1 && labels.first()->text() == QString::fromUtf16(databaseStartupFailureText);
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
        QVERIFY(test::writeFileBytes(folders.path(u"tolvane-database-root.txt"_s), "  \t" + root.toUtf8() + "/ \r\n"));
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
        const QStringList before = filesUnder(folders.root());
        try {
            databaseRootOverride(folders.root());
            QFAIL("expected the marker to be refused");
        } catch (const StateError& error) {
            QCOMPARE(error.sentence(), u"The database-root marker must contain an absolute path."_s);
        }
        QCOMPARE(filesUnder(folders.root()), before);
    }

    void theProgramStopsOnARelativeMarker() {
        ScopedUserFolders folders;
        const QString program = folders.path(u"bin/tolvane"_s);
        QVERIFY(QDir().mkpath(folders.path(u"bin"_s)));
        QVERIFY(QFile::copy(QStringLiteral(TOLVANE_EXECUTABLE), program));
        QVERIFY(test::writeFileBytes(folders.path(u"bin/tolvane-database-root.txt"_s), "data\n"));
        const QStringList before = filesUnder(folders.root());

        QProcess process;
        process.start(program, {});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE_NE(process.exitCode(), 0);
        QCOMPARE(process.readAllStandardError().trimmed(), QByteArray("The database-root marker must contain an absolute path."));
        QCOMPARE(filesUnder(folders.root()), before);
    }

    void withoutAMarkerDataLivesInTheDefaultLocations() {
        ScopedUserFolders folders;
        CompositionRoot root(std::nullopt);
        startAndWait(root);
        QVERIFY(qobject_cast<TolvaneApp*>(root.rootWindow()));
        QCOMPARE(root.rootWindow()->windowTitle(), u"Tolvane Services"_s);
        QVERIFY(QFile::exists(folders.appData() + u"/tolvane-key-store.dat"_s));
        QVERIFY(QFile::exists(folders.appData() + u"/Tolvane Services/tolvane.db"_s));
    }

    void withARootBothFilesLiveThere() {
        ScopedUserFolders folders;
        const QString rootFolder = folders.path(u"root"_s);
        QVERIFY(QDir().mkpath(rootFolder));
        CompositionRoot root(rootFolder);
        startAndWait(root);
        QVERIFY(!showsStartupFailure(root));
        QCOMPARE(filesUnder(rootFolder), (QStringList{u"tolvane-key-store.dat"_s, u"tolvane.db"_s}));
        QVERIFY(filesUnder(folders.appData()).isEmpty());
    }

    void anUndecryptableKeyStoreShowsTheFailureAndTouchesNothing() {
        ScopedUserFolders folders;
        const QString rootFolder = folders.path(u"root"_s);
        {
            CompositionRoot first(rootFolder);
            QVERIFY(QDir().mkpath(rootFolder));
            startAndWait(first);
        }
        // Another user's master key cannot open the key store.
        QVERIFY(QFile::remove(folders.path(u"xdg_config_home/tolvane-services/data-protection.key"_s)));
        const QByteArray database = test::readFileBytes(rootFolder + u"/tolvane.db"_s);
        const QByteArray keyStore = test::readFileBytes(rootFolder + u"/tolvane-key-store.dat"_s);

        CompositionRoot second(rootFolder);
        startAndWait(second);
        QVERIFY(showsStartupFailure(second));
        QCOMPARE(test::readFileBytes(rootFolder + u"/tolvane.db"_s), database);
        QCOMPARE(test::readFileBytes(rootFolder + u"/tolvane-key-store.dat"_s), keyStore);
        QCOMPARE(filesUnder(rootFolder), (QStringList{u"tolvane-key-store.dat"_s, u"tolvane.db"_s}));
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

    void aFileThatIsNoDatabaseShowsTheFailure() {
        ScopedUserFolders folders;
        const QString rootFolder = folders.path(u"root"_s);
        QVERIFY(QDir().mkpath(rootFolder));
        QVERIFY(test::writeFileBytes(rootFolder + u"/tolvane.db"_s, QByteArray(4096, 'x')));
        CompositionRoot root(rootFolder);
        startAndWait(root);
        QVERIFY(showsStartupFailure(root));
        QCOMPARE(test::readFileBytes(rootFolder + u"/tolvane.db"_s), QByteArray(4096, 'x'));
    }
};

TOLVANE_TEST_CLASS(StartupTest)
#include "startup_test.moc"
