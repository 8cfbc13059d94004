#include "platform/data_protection.h"
#include "platform/errors.h"
#include "storage/database_steering.h"
#include "storage/legacy_database.h"
#include "storage/local_sqlcipher_database.h"
#include "storage/schema_migration.h"
#include "storage/windows_database_key_store.h"
#include "support/file_bytes.h"
#include "support/scoped_user_folders.h"
#include "support/test_database.h"
#include "support/test_registry.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTest>

#include <sqlcipher/sqlite3.h>

#include <latch>
#include <thread>

using namespace Qt::StringLiterals;
using namespace tolvane;
using tolvane::test::ScopedUserFolders;

namespace {

// Hands out a fixed key text and counts how often it was asked.
class FixedKeyStore final : public DatabaseKeyStore {
public:
    explicit FixedKeyStore(QByteArray key)
        : m_key(QString::fromLatin1(key.toBase64(QByteArray::Base64UrlEncoding))) {}
    QString getOrCreateKey() override {
        ++calls;
        return m_key;
    }
    std::optional<QString> existingKey() override { return m_key; }
    int calls = 0;

private:
    QString m_key;
};

QByteArray keyOf(char fill) {
    return QByteArray(32, fill);
}

// Every file under the folder with a hash of its content.
QMap<QString, QByteArray> snapshot(const QString& folder) {
    QMap<QString, QByteArray> files;
    QDir dir(folder);
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (entry.isDir()) {
            const auto inner = snapshot(entry.filePath());
            for (auto file = inner.begin(); file != inner.end(); ++file)
                files.insert(entry.fileName() + u'/' + file.key(), file.value());
        } else {
            files.insert(entry.fileName(),
                         QCryptographicHash::hash(test::readFileBytes(entry.filePath()),
                                                  QCryptographicHash::Sha256));
        }
    }
    return files;
}

// Opens the file through the engine's own interface with the given key
// statement and reads one integer setting; nothing when the key does not open it.
std::optional<std::int64_t> pragmaWith(const QString& path, const std::string& keyStatement,
                                       const char* pragma) {
    sqlite3* handle = nullptr;
    sqlite3_open_v2(engineFileName(path).constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    std::optional<std::int64_t> value;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_exec(handle, keyStatement.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK &&
        sqlite3_exec(handle, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr) ==
            SQLITE_OK &&
        sqlite3_prepare_v2(handle, pragma, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(handle);
    return value;
}

std::string rawKeyStatement(const QByteArray& key) {
    return "PRAGMA key = \"x'" + key.toHex().toStdString() + "'\";";
}

// A table no part of the program reads, filling the pages at the file's end,
// so that damage there is found by nothing but the check of every page.
constexpr std::string_view unreadFiller =
    "CREATE TABLE filler (bytes BLOB); INSERT INTO filler VALUES (randomblob(65536));";

// Turns over 16 bytes in the middle of the file's last page, as a failing disk would.
bool damageLastPage(const QString& path) {
    QByteArray bytes = test::readFileBytes(path);
    const qsizetype at = bytes.size() - 4096 / 2;
    for (qsizetype index = at; index < at + 16; ++index)
        bytes[index] = char(~bytes[index]);
    return test::writeFileBytes(path, bytes);
}

} // namespace

class LocalSqlCipherDatabaseTest : public QObject {
    Q_OBJECT

private slots:
    void createsAnEncryptedCurrentDatabaseAndReopensWithoutWriting() {
        ScopedUserFolders folders;
        const QString path = folders.path(u"tolvane.db"_s);
        FixedKeyStore keys(keyOf('a'));
        {
            LocalSqlCipherDatabase database(keys, [&] { return path; });
            QVERIFY_THROWS_EXCEPTION(StateError, database.connection());
            database.open();
            QCOMPARE(database.connection().userVersion(), currentSchemaVersion);
            database.open();
            QCOMPARE(keys.calls, 1);
        }
        const QByteArray written = test::readFileBytes(path);
        QVERIFY(!written.isEmpty());
        QVERIFY(!written.startsWith("SQLite format 3"));

        LocalSqlCipherDatabase again(keys, [&] { return path; });
        again.open();
        QCOMPARE(again.connection().userVersion(), currentSchemaVersion);
        QCOMPARE(test::readFileBytes(path), written);
    }

    // A user named Zoë keeps the data in a folder named after her: the engine
    // must find the very file the program names, and find it again.
    void aFolderWithLettersBeyondAsciiHoldsTheDatabase() {
        ScopedUserFolders folders;
        const QString folder = folders.path(u"Zo\u00eb \u00f6 \u6f22"_s);
        QVERIFY(QDir().mkpath(folder));
        const QString path = QDir(folder).filePath(u"tolvane.db"_s);
        // UTF-8 on every system, never the Windows ANSI code page.
        QVERIFY(engineFileName(path).endsWith("Zo\xc3\xab \xc3\xb6 \xe6\xbc\xa2/tolvane.db"));
        FixedKeyStore keys(keyOf('z'));
        {
            LocalSqlCipherDatabase database(keys, [&] { return path; });
            database.open();
            database.connection().execute("CREATE TABLE marker (text TEXT)");
            database.connection().execute("INSERT INTO marker VALUES (?)", {u"Zo\u00eb"_s});
        }
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{u"tolvane.db"_s});

        LocalSqlCipherDatabase again(keys, [&] { return path; });
        again.open();
        const auto stored = again.connection().queryOne(
            "SELECT text FROM marker", {}, [](const SqlRow& row) { return row.text("text"); });
        QCOMPARE(stored, std::optional(u"Zo\u00eb"_s));
    }

    void theOpenSetsItsPageCacheAndTempStoreOnTheConnectionOnly() {
        ScopedUserFolders folders;
        const QString path = folders.path(u"tolvane.db"_s);
        FixedKeyStore keys(keyOf('a'));
        LocalSqlCipherDatabase(keys, [&] { return path; }).open();
        const QByteArray written = test::readFileBytes(path);

        LocalSqlCipherDatabase database(keys, [&] { return path; });
        database.open();
        const auto setting = [&](std::string_view pragma, std::string_view column) {
            return database.connection().queryOne(
                pragma, {}, [&](const SqlRow& row) { return row.integer(column); });
        };
        // 64 MiB as KiB; 2 is MEMORY.
        QCOMPARE(setting("PRAGMA cache_size;", "cache_size"), std::optional<std::int64_t>(-65536));
        QCOMPARE(setting("PRAGMA temp_store;", "temp_store"), std::optional<std::int64_t>(2));

        // Another connection to the same file finds the engine's defaults.
        const std::string key = rawKeyStatement(keyOf('a'));
        QCOMPARE(pragmaWith(path, key, "PRAGMA cache_size;"), std::optional<std::int64_t>(-2000));
        QCOMPARE(pragmaWith(path, key, "PRAGMA temp_store;"), std::optional<std::int64_t>(0));
        QCOMPARE(test::readFileBytes(path), written);
    }

    void refusesFilesTheKeyDoesNotOpen_data() {
        QTest::addColumn<bool>("plainFile");
        QTest::newRow("another key") << false;
        QTest::newRow("not a database") << true;
    }

    void refusesFilesTheKeyDoesNotOpen() {
        QFETCH(bool, plainFile);
        ScopedUserFolders folders;
        const QString path = folders.path(u"tolvane.db"_s);
        if (plainFile) {
            QVERIFY(test::writeFileBytes(path, QByteArray(8192, 'z')));
        } else {
            FixedKeyStore original(keyOf('a'));
            LocalSqlCipherDatabase(original, [&] { return path; }).open();
        }
        const QByteArray before = test::readFileBytes(path);

        FixedKeyStore wrong(keyOf('b'));
        LocalSqlCipherDatabase database(wrong, [&] { return path; });
        QVERIFY_THROWS_EXCEPTION(DatabaseError, database.open());
        QVERIFY(!database.isOpen());
        QVERIFY_THROWS_EXCEPTION(StateError, database.connection());
        QCOMPARE(test::readFileBytes(path), before);
        QVERIFY(!QFile::exists(path + u"-journal"_s));
    }

    void aDamagedPageStopsEveryWriteOfTheOpen_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("check");
        QTest::newRow("a migration checks before it writes") << 12 << u"open"_s;
        QTest::newRow("current, checked beside") << currentSchemaVersion << u"beside"_s;
        QTest::newRow("current, checked now") << currentSchemaVersion << u"now"_s;
    }

    // A file at the current version opens without reading all its pages: the
    // check left behind finds the damage, over a read-only connection of its
    // own or on the open one. A file to migrate is checked before the first
    // write. Nothing of the file changes in any case.
    void aDamagedPageStopsEveryWriteOfTheOpen() {
        QFETCH(int, version);
        QFETCH(QString, check);
        ScopedUserFolders folders;
        const QString path = folders.path(u"tolvane.db"_s);
        FixedKeyStore keys(keyOf('a'));
        if (version < currentSchemaVersion) {
            test::LegacyDatabase(version, path, rawKeyStatement(keyOf('a'))).run(unreadFiller);
        } else {
            LocalSqlCipherDatabase first(keys, [&] { return path; });
            first.open();
            first.connection().execute("CREATE TABLE filler (bytes BLOB);");
            first.connection().execute("INSERT INTO filler VALUES (randomblob(65536));");
        }
        QVERIFY(damageLastPage(path));
        const QByteArray before = test::readFileBytes(path);

        LocalSqlCipherDatabase database(keys, [&] { return path; });
        const auto isDamage = [](const DatabaseError& error) {
            return error.code() == SQLITE_CORRUPT && !error.message().isEmpty();
        };
        if (check == u"open"_s) {
            try {
                database.open();
                QFAIL("expected the open to find the damaged page");
            } catch (const DatabaseError& error) {
                QVERIFY2(isDamage(error), qPrintable(error.message()));
            }
            QVERIFY(!database.isOpen());
        } else {
            database.open();
            QVERIFY(database.isOpen());
            try {
                if (check == u"beside"_s) {
                    std::optional<DeferredPageCheck> deferred = database.takeDeferredPageCheck();
                    QVERIFY(deferred);
                    QVERIFY(!database.takeDeferredPageCheck());
                    deferred->run();
                } else {
                    database.checkEveryPageNow();
                }
                QFAIL("expected the check to find the damaged page");
            } catch (const DatabaseError& error) {
                QVERIFY2(isDamage(error), qPrintable(error.message()));
            }
        }
        QCOMPARE(test::readFileBytes(path), before);
        QVERIFY(!QFile::exists(path + u"-journal"_s));
    }

    // The check left behind passes on a whole file and writes nothing, also
    // while the open connection holds a write transaction of its own.
    void theDeferredCheckPassesOnAWholeFileAndWritesNothing() {
        ScopedUserFolders folders;
        const QString path = folders.path(u"tolvane.db"_s);
        FixedKeyStore keys(keyOf('a'));
        LocalSqlCipherDatabase(keys, [&] { return path; }).open();
        const QByteArray before = test::readFileBytes(path);

        LocalSqlCipherDatabase database(keys, [&] { return path; });
        database.open();
        std::optional<DeferredPageCheck> deferred = database.takeDeferredPageCheck();
        QVERIFY(deferred);
        QCOMPARE(deferred->path(), path);
        deferred->run();
        // Taken, it is no longer run on the open connection either.
        database.checkEveryPageNow();
        QCOMPARE(test::readFileBytes(path), before);

        // A new file is checked by its open (before its migration): nothing is left.
        const QString fresh = folders.path(u"fresh.db"_s);
        LocalSqlCipherDatabase made(keys, [&] { return fresh; });
        made.open();
        QVERIFY(!made.takeDeferredPageCheck());
    }

    void anUnreadableKeyStoreCreatesNoDatabaseFile() {
        ScopedUserFolders folders;
        const QString keyPath = folders.path(u"tolvane-key-store.dat"_s);
        QVERIFY(test::writeFileBytes(keyPath, "not a protected blob at all, just text"));
        WindowsDatabaseKeyStore keys(keyPath);
        const QString path = folders.path(u"tolvane.db"_s);
        LocalSqlCipherDatabase database(keys, [&] { return path; });
        QVERIFY_THROWS_EXCEPTION(PlatformError, database.open());
        QVERIFY(!QFile::exists(path));
    }

    void theStoredKeyOpensTheFileAsARawKey_data() {
        QTest::addColumn<bool>("asRawKey");
        QTest::addColumn<bool>("opens");
        QTest::newRow("raw key of the decoded bytes") << true << true;
        QTest::newRow("key text as a passphrase") << false << false;
    }

    void theStoredKeyOpensTheFileAsARawKey() {
        QFETCH(bool, asRawKey);
        QFETCH(bool, opens);
        test::TestDatabase db;
        const QString keyText = WindowsDatabaseKeyStore(db.keyStorePath()).existingKey().value();
        const QByteArray key =
            QByteArray::fromBase64(keyText.toLatin1(), QByteArray::Base64UrlEncoding);
        QCOMPARE(key.size(), 32);
        const std::string statement =
            asRawKey ? rawKeyStatement(key) : "PRAGMA key = '" + keyText.toStdString() + "';";
        QCOMPARE(pragmaWith(db.databasePath(), statement, "PRAGMA user_version;"),
                 opens ? std::optional<std::int64_t>(currentSchemaVersion) : std::nullopt);
    }

    void aDatabaseThatHoldsDataNeverGetsANewKey_data() {
        QTest::addColumn<QByteArray>("storeContent");
        QTest::newRow("key store deleted") << QByteArray();
        QTest::newRow("key entry gone") << QByteArray(R"({"other":"kept"})");
        QTest::newRow("key entry empty") << QByteArray(R"({"tolvane_local_database_key_v1":""})");
    }

    void aDatabaseThatHoldsDataNeverGetsANewKey() {
        QFETCH(QByteArray, storeContent);
        ScopedUserFolders folders;
        const QString keyPath = folders.path(u"tolvane-key-store.dat"_s);
        const QString path = folders.path(u"tolvane.db"_s);
        {
            WindowsDatabaseKeyStore keys(keyPath);
            LocalSqlCipherDatabase(keys, [&] { return path; }).open();
        }
        QVERIFY(QFile::remove(keyPath));
        if (!storeContent.isEmpty())
            QVERIFY(test::writeFileBytes(keyPath, protectForCurrentUser(storeContent)));
        const auto before = snapshot(folders.root());

        WindowsDatabaseKeyStore keys(keyPath);
        LocalSqlCipherDatabase database(keys, [&] { return path; });
        try {
            database.open();
            QFAIL("expected the open to be refused");
        } catch (const StateError& error) {
            QCOMPARE(error.sentence(), u"The key store holds no key for the existing database."_s);
        }
        QVERIFY(!database.isOpen());
        QCOMPARE(snapshot(folders.root()), before);
    }

    void racingFirstOpensLeaveOneKeyThatOpensTheFile() {
        // Two starts on a fresh folder at the same moment: whichever of them
        // fails on the engine's lock, the key store left behind must open the
        // file the other one wrote.
        for (int round = 0; round < 4; ++round) {
            ScopedUserFolders folders;
            const QString keyPath = folders.path(u"tolvane-key-store.dat"_s);
            const QString path = folders.path(u"tolvane.db"_s);
            std::latch together(2);
            auto start = [&] {
                WindowsDatabaseKeyStore keys(keyPath);
                LocalSqlCipherDatabase database(keys, [&] { return path; });
                together.arrive_and_wait();
                try {
                    database.open();
                } catch (const std::exception&) {
                    // Losing the engine's lock is fine; a second key is not.
                }
            };
            std::thread first(start);
            std::thread second(start);
            first.join();
            second.join();

            WindowsDatabaseKeyStore keys(keyPath);
            LocalSqlCipherDatabase database(keys, [&] { return path; });
            database.open();
            QCOMPARE(database.connection().userVersion(), currentSchemaVersion);
        }
    }

    void defaultPathLiesInTheApplicationFolder() {
        ScopedUserFolders folders;
        const QString expected = folders.appData() + u"/Tolvane Services/tolvane.db"_s;
        QCOMPARE(LocalSqlCipherDatabase::defaultDatabasePath(), expected);
        QVERIFY(QFileInfo(folders.appData() + u"/Tolvane Services"_s).isDir());
    }

    void steeringOpensOnceAndReturnsTheSameDatabase() {
        ScopedUserFolders folders;
        FixedKeyStore keys(keyOf('c'));
        const QString path = folders.path(u"tolvane.db"_s);
        LocalSqlCipherDatabase database(keys, [&] { return path; });
        int factoryCalls = 0;
        DatabaseSteering steering(DatabaseLocation::local, [&]() -> LocalSqlCipherDatabase& {
            ++factoryCalls;
            return database;
        });
        ApplicationDatabase& first = steering.open();
        ApplicationDatabase& second = steering.open();
        QCOMPARE(&first, &second);
        QCOMPARE(&first, static_cast<ApplicationDatabase*>(&database));
        QCOMPARE(factoryCalls, 1);
        QCOMPARE(keys.calls, 1);
    }

    void aMissingDatabaseIsMadeAnewOnlyWhileItsKeyNeverHeldData_data() {
        QTest::addColumn<bool>("keyHeldData");
        QTest::addColumn<bool>("emptyFile");
        QTest::newRow("first start cut short, no database yet") << false << false;
        QTest::newRow("first start cut short, an empty database file") << false << true;
        QTest::newRow("key that held data, no database") << true << false;
        QTest::newRow("key that held data, an empty database file") << true << true;
    }

    // A key store whose key has held data, beside no database (moved away, or
    // left so by a restore cut short), must not start a new, empty business.
    void aMissingDatabaseIsMadeAnewOnlyWhileItsKeyNeverHeldData() {
        QFETCH(bool, keyHeldData);
        QFETCH(bool, emptyFile);
        ScopedUserFolders folders;
        const QString path = folders.path(u"data/tolvane.db"_s);
        QVERIFY(QDir().mkpath(folders.path(u"data"_s)));
        WindowsDatabaseKeyStore keys(folders.path(u"data/tolvane-key-store.dat"_s));
        if (keyHeldData) {
            LocalSqlCipherDatabase first(keys, [&] { return path; });
            first.open();
            first.close();
            QVERIFY(QFile::remove(path));
        } else {
            keys.getOrCreateKey();
        }
        if (emptyFile)
            QVERIFY(test::writeFileBytes(path, QByteArray()));
        const auto before = test::folderSnapshot(folders.root());

        LocalSqlCipherDatabase database(keys, [&] { return path; });
        if (keyHeldData) {
            try {
                database.open();
                QFAIL("expected the start to fail");
            } catch (const StateError& error) {
                QCOMPARE(error.sentence(),
                         u"The database is missing, although its key has held data."_s);
            }
            QCOMPARE(test::folderSnapshot(folders.root()), before);
        } else {
            database.open();
            QCOMPARE(database.connection().userVersion(), currentSchemaVersion);
            QVERIFY(keys.keyWasUsed());
        }
    }

    // A store of an earlier release holds no record of use: the first open of
    // its database adds it, keeping the key and the other entries.
    void openingAnExistingDatabaseRecordsThatTheKeyHeldData() {
        ScopedUserFolders folders;
        const QString path = folders.path(u"tolvane.db"_s);
        const QString storePath = folders.path(u"tolvane-key-store.dat"_s);
        WindowsDatabaseKeyStore keys(storePath);
        {
            FixedKeyStore earlier(QByteArray::fromBase64(keys.getOrCreateKey().toLatin1(),
                                                         QByteArray::Base64UrlEncoding));
            LocalSqlCipherDatabase database(earlier, [&] { return path; });
            database.open();
        }
        QVERIFY(!keys.keyWasUsed());
        const QString key = *keys.existingKey();

        LocalSqlCipherDatabase database(keys, [&] { return path; });
        database.open();
        QVERIFY(keys.keyWasUsed());
        QCOMPARE(WindowsDatabaseKeyStore::readMap(storePath),
                 (KeyStoreEntries{{u"tolvane_local_database_key_v1"_s, key},
                                  {u"tolvane_local_database_key_v1_used"_s, u"yes"_s}}));
    }
};

TOLVANE_TEST_CLASS(LocalSqlCipherDatabaseTest)
#include "local_sqlcipher_database_test.moc"
