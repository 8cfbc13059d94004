#include "backup/backup_scene.h"
#include "backup/database_backup.h"
#include "platform/errors.h"
#include "storage/legacy_database.h"
#include "storage/schema_migration.h"
#include "storage/statement_failure_seam.h"
#include "support/database_dump.h"
#include "support/file_bytes.h"
#include "support/scoped_user_folders.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

namespace {

QByteArray flipped(QByteArray bytes, qsizetype from, qsizetype count) {
    for (qsizetype index = from; index < from + count; ++index)
        bytes[index] = char(~bytes[index]);
    return bytes;
}

// A sentence a refused restore or backup names, whatever kind of error carries it.
QString refusalOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const StateError& error) {
        return error.sentence();
    } catch (const InvalidArgument& error) {
        return error.value();
    }
    return QString();
}

} // namespace

class DatabaseBackupTest : public QObject {
    Q_OBJECT

private slots:
    // The restored folder has its own key; every schema object, every row and
    // the user version come back, and the program opens it as its own.
    void aBackupRestoredInAFreshFolderHoldsTheSameRows() {
        ScopedUserFolders folders;
        DataFolder original(folders.path(u"data"_s), backupMarker);
        const QString backup = folders.path(u"backup.tvbackup"_s);
        QList<int> steps;
        backUpDatabase(original.business->database.connection(), backup, backupPassphrase,
                       [&](int percent) { steps << percent; });
        QCOMPARE(steps.first(), 0);
        QCOMPARE(steps.last(), 100);
        QVERIFY(std::is_sorted(steps.begin(), steps.end()));

        EmptyFolder fresh(folders.path(u"fresh"_s));
        steps.clear();
        WindowsDatabaseKeyStore keyStore(fresh.keyStorePath());
        const RestoreOutcome outcome = restoreDatabase(
            backup, backupPassphrase, fresh.databasePath(), keyStore,
            parseInstant(u"2025-03-05T14:07:09.120Z"_s), [&](int percent) { steps << percent; });
        QCOMPARE(steps.last(), 100);
        QVERIFY(std::is_sorted(steps.begin(), steps.end()));
        QVERIFY(!outcome.previousDatabase && !outcome.previousKeyStore);
        QCOMPARE_NE(test::readFileBytes(fresh.keyStorePath()),
                    test::readFileBytes(original.keyStorePath()));

        const QStringList expected = original.dump();
        QCOMPARE(expected.first(), u"user_version %1"_s.arg(currentSchemaVersion));
        QCOMPARE(storedDump(fresh.databasePath(), fresh.keyStorePath()), expected);
        QCOMPARE(test::filesUnder(fresh.path),
                 (QStringList{u"tolvane-key-store.dat"_s, u"tolvane.db"_s}));

        LocalSqlCipherDatabase reopened(keyStore, [&] { return fresh.databasePath(); });
        reopened.open();
        QCOMPARE(SqlCipherLocalIdentityRepository(reopened).listAccounts().at(0).displayName,
                 backupMarker);
    }

    // Only the header is in the clear; no stored text, and no file beside it.
    void theBackupHoldsNoStoredTextInTheClear() {
        ScopedUserFolders folders;
        DataFolder original(folders.path(u"data"_s), backupMarker);
        QDir().mkpath(folders.path(u"backups"_s));
        const QString backup = folders.path(u"backups/backup.tvbackup"_s);
        backUpDatabase(original.business->database.connection(), backup, backupPassphrase);

        const QByteArray bytes = test::readFileBytes(backup);
        QVERIFY(bytes.startsWith("Tolvane Services backup\n"));
        QVERIFY(!bytes.contains(backupMarker.toUtf8()));
        QVERIFY(!bytes.contains(QByteArray(reinterpret_cast<const char*>(backupMarker.utf16()),
                                           backupMarker.size() * 2)));
        QVERIFY(!bytes.contains("SQLite format 3"));
        QCOMPARE(test::filesUnder(folders.path(u"backups"_s)), QStringList{u"backup.tvbackup"_s});
    }

    void theDataItReplacesIsKeptBesideUnderADatedName() {
        ScopedUserFolders folders;
        DataFolder source(folders.path(u"source"_s), backupMarker);
        const QString backup = folders.path(u"backup.tvbackup"_s);
        backUpDatabase(source.business->database.connection(), backup, backupPassphrase);

        DataFolder current(folders.path(u"current"_s), u"Current data"_s);
        const QStringList currentDump = current.dump();
        current.close();
        // A journal left by an interrupted write belongs to the file it was made for.
        QVERIFY(test::writeFileBytes(current.databasePath() + u"-journal"_s, "journal bytes"));
        const QByteArray keyStoreBytes = test::readFileBytes(current.keyStorePath());

        const RestoreOutcome first =
            restoreInto(backup, current.databasePath(), current.keyStorePath());
        const QString kept = current.path + u"/tolvane-before-restore-"_s + keptStamp + u".db"_s;
        QCOMPARE(first.previousDatabase, std::optional(kept));
        QVERIFY(!first.previousKeyStore);
        QCOMPARE(test::readFileBytes(kept + u"-journal"_s), QByteArray("journal bytes"));
        QCOMPARE(storedDump(kept, current.keyStorePath()), currentDump);
        QVERIFY(!QFile::exists(current.databasePath() + u"-journal"_s));
        QCOMPARE(test::readFileBytes(current.keyStorePath()), keyStoreBytes);
        QCOMPARE(current.dump(), source.dump());

        // A second restore in the same second never replaces the first kept file.
        const QByteArray keptBytes = test::readFileBytes(kept);
        const RestoreOutcome second =
            restoreInto(backup, current.databasePath(), current.keyStorePath());
        QCOMPARE(
            second.previousDatabase,
            std::optional(current.path + u"/tolvane-before-restore-"_s + keptStamp + u"-2.db"_s));
        QCOMPARE(test::readFileBytes(kept), keptBytes);
        QCOMPARE(current.dump(), source.dump());
    }

    // The key store of the startup failure: kept beside, never overwritten,
    // and a new one holds the key of the restored data.
    void anUnreadableKeyStoreIsKeptBesideAndANewOneMade() {
        RestoreScene scene;
        DataFolder& current = scene.current;
        const QByteArray store = test::readFileBytes(current.keyStorePath());
        const QByteArray damagedStore = store.left(store.size() / 2);
        QVERIFY(test::writeFileBytes(current.keyStorePath(), damagedStore));
        const QByteArray databaseBytes = test::readFileBytes(current.databasePath());

        const RestoreOutcome outcome =
            restoreInto(scene.backup, current.databasePath(), current.keyStorePath());
        const QString keptStore =
            current.path + u"/tolvane-key-store-before-restore-"_s + keptStamp + u".dat"_s;
        QCOMPARE(outcome.previousKeyStore, std::optional(keptStore));
        QCOMPARE(test::readFileBytes(keptStore), damagedStore);
        QCOMPARE(test::readFileBytes(*outcome.previousDatabase), databaseBytes);
        QCOMPARE(current.dump(), scene.source.dump());
    }

    void aBackupOfAnOlderSchemaIsMigratedOnRestore() {
        ScopedUserFolders folders;
        EmptyFolder old(folders.path(u"old"_s));
        WindowsDatabaseKeyStore(old.keyStorePath()).getOrCreateKey();
        LegacyDatabase legacy(7, old.databasePath(), keyStatementOf(old.keyStorePath()));
        legacy.run("INSERT INTO customer (customer_id, first_name, last_name, created_at, "
                   "updated_at) VALUES ('c-1', 'Ada', 'Lee', '2020-01-02T03:04:05.000Z', "
                   "'2020-01-02T03:04:05.000Z');");
        const QString backup = folders.path(u"backup.tvbackup"_s);
        backUpDatabase(legacy.connection(), backup, backupPassphrase);

        EmptyFolder fresh(folders.path(u"fresh"_s));
        restoreInto(backup, fresh.databasePath(), fresh.keyStorePath());
        SqliteConnection restored(fresh.databasePath());
        restored.executeOnce(keyStatementOf(fresh.keyStorePath()));
        QCOMPARE(restored.userVersion(), currentSchemaVersion);
        QCOMPARE(rowImages(restored, "SELECT customer_id, first_name FROM customer;"),
                 QStringList{u"{\"customer_id\":\"c-1\",\"first_name\":\"Ada\"}"_s});

        EmptyFolder created(folders.path(u"created"_s));
        Business fresh13(created.keyStorePath(), created.databasePath());
        fresh13.database.open();
        const auto schema = [](SqliteConnection& connection) {
            return rowImages(connection, "SELECT type, name FROM sqlite_master ORDER BY name;");
        };
        QCOMPARE(schema(restored), schema(fresh13.database.connection()));
    }

    void refusedRestoresChangeNoFile_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("sentence");
        const QString wrong = u"The passphrase does not open this backup."_s;
        const QString damaged = u"The backup file is damaged and cannot be restored."_s;
        const QString foreign = u"The chosen file is not a Tolvane Services backup."_s;
        const QString newer =
            u"The backup comes from a newer version of Tolvane Services and cannot be restored here."_s;
        QTest::newRow("wrong passphrase") << u"wrong passphrase"_s << wrong;
        QTest::newRow("bytes flipped in the salt") << u"salt"_s << damaged;
        QTest::newRow("bytes flipped in the first page") << u"first page"_s << damaged;
        QTest::newRow("bytes flipped in the middle") << u"middle"_s << damaged;
        QTest::newRow("bytes flipped in the last page") << u"last page"_s << damaged;
        QTest::newRow("cut short by a page") << u"truncated"_s << damaged;
        QTest::newRow("only its header") << u"header only"_s << damaged;
        QTest::newRow("a plain text file") << u"text"_s << foreign;
        QTest::newRow("an empty file") << u"empty"_s << foreign;
        QTest::newRow("a plain SQLite file") << u"sqlite"_s << foreign;
        QTest::newRow("a later file format") << u"format 2"_s << newer;
        QTest::newRow("a database of a newer schema") << u"newer schema"_s << newer;
    }

    // Every refusal is found before anything in the data folder is touched:
    // the database, its key store and the folder's listing stay as they were.
    void refusedRestoresChangeNoFile() {
        QFETCH(QString, damage);
        QFETCH(QString, sentence);
        ScopedUserFolders folders;
        DataFolder source(folders.path(u"source"_s), backupMarker);
        if (damage == u"newer schema"_s)
            source.business->database.connection().executeOnce(
                "PRAGMA user_version = " + std::to_string(currentSchemaVersion + 1) + ";");
        const QString backup = folders.path(u"backup.tvbackup"_s);
        backUpDatabase(source.business->database.connection(), backup, backupPassphrase);
        QByteArray bytes = test::readFileBytes(backup);
        const qsizetype end = bytes.size();
        if (damage == u"salt"_s)
            bytes = flipped(bytes, 33, 2);
        else if (damage == u"first page"_s)
            bytes = flipped(bytes, headerLength + pageSize / 2, 16);
        else if (damage == u"middle"_s)
            bytes = flipped(
                bytes, headerLength + (end - headerLength) / pageSize / 2 * pageSize + 100, 16);
        else if (damage == u"last page"_s)
            bytes = flipped(bytes, end - pageSize / 2, 16);
        else if (damage == u"truncated"_s)
            bytes.chop(pageSize);
        else if (damage == u"header only"_s)
            bytes.truncate(headerLength);
        else if (damage == u"text"_s)
            bytes = "Tolvane Services customers, exported as text\n";
        else if (damage == u"empty"_s)
            bytes.clear();
        else if (damage == u"format 2"_s)
            bytes[27] = 2;
        else if (damage == u"sqlite"_s) {
            QFile::remove(backup);
            SqliteConnection plain(backup);
            plain.execute("CREATE TABLE note (text TEXT);");
            bytes = test::readFileBytes(backup);
        }
        QVERIFY(test::writeFileBytes(backup, bytes));

        DataFolder current(folders.path(u"current"_s), u"Current data"_s);
        current.close();
        const auto before = test::folderSnapshot(current.path);
        const QString typed =
            damage == u"wrong passphrase"_s ? u"correct horse battery!"_s : backupPassphrase;
        QCOMPARE(refusalOf([&] {
                     restoreInto(backup, current.databasePath(), current.keyStorePath(), typed);
                 }),
                 sentence);
        QCOMPARE(test::folderSnapshot(current.path), before);
    }

    // The same refusals where the key store cannot be read: it stays as it is too.
    void aRefusedRestoreLeavesAnUnreadableKeyStoreAlone() {
        RestoreScene scene;
        const QString& backup = scene.backup;
        DataFolder& current = scene.current;
        QVERIFY(test::writeFileBytes(backup, flipped(test::readFileBytes(backup),
                                                     test::readFileBytes(backup).size() - 100, 8)));
        QVERIFY(test::writeFileBytes(current.keyStorePath(), "not a key store"));
        const auto before = test::folderSnapshot(current.path);
        QCOMPARE(
            refusalOf([&] { restoreInto(backup, current.databasePath(), current.keyStorePath()); }),
            u"The backup file is damaged and cannot be restored."_s);
        QCOMPARE(test::folderSnapshot(current.path), before);
    }

#ifdef TOLVANE_TEST_SEAMS
    // A restore that fails after the unreadable key store was set aside (at
    // any statement of the copy, its check or its migration) puts that store
    // back: the database beside it is still the one it belongs to.
    void aFailedRestorePutsTheUnreadableKeyStoreBack() {
        RestoreScene scene;
        DataFolder& current = scene.current;
        QVERIFY(test::writeFileBytes(current.keyStorePath(), "not a key store"));
        const auto before = test::folderSnapshot(current.path);
        int failures = 0;
        for (std::int64_t statement = 1;; ++statement) {
            statement_failure_seam::failAt(statement);
            try {
                restoreInto(scene.backup, current.databasePath(), current.keyStorePath());
            } catch (const TolvaneError&) {
                QVERIFY(statement_failure_seam::disarm());
                QCOMPARE(test::folderSnapshot(current.path), before);
                ++failures;
                continue;
            }
            QVERIFY(!statement_failure_seam::disarm());
            break;
        }
        QVERIFY(failures > 0);
        QCOMPARE(current.dump(), scene.source.dump());
    }
#endif

    void passphrasesNeedTwelveCharacters_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("11 characters") << u"abcdefghijk"_s << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("12 characters") << u"abcdefghijkl"_s << true;
    }

    void passphrasesNeedTwelveCharacters() {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        ScopedUserFolders folders;
        DataFolder source(folders.path(u"source"_s), backupMarker);
        const QString backup = folders.path(u"backup.tvbackup"_s);
        const QString refusal =
            accepted ? QString() : u"The passphrase must have at least 12 characters."_s;
        QCOMPARE(refusalOf([&] {
                     backUpDatabase(source.business->database.connection(), backup, typed);
                 }),
                 refusal);
        QCOMPARE(QFile::exists(backup), accepted);
        EmptyFolder fresh(folders.path(u"fresh"_s));
        QCOMPARE(refusalOf([&] {
                     restoreInto(backup, fresh.databasePath(), fresh.keyStorePath(), typed);
                 }),
                 accepted ? QString() : refusal);
    }
};

TOLVANE_TEST_CLASS(DatabaseBackupTest)
#include "database_backup_test.moc"
