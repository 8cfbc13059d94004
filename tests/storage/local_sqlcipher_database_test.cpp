#include "platform/errors.h"
#include "storage/database_steering.h"
#include "storage/local_sqlcipher_database.h"
#include "storage/windows_database_key_store.h"
#include "support/scoped_user_folders.h"
#include "support/file_bytes.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTest>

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
    int calls = 0;

private:
    QString m_key;
};

QByteArray keyOf(char fill) { return QByteArray(32, fill); }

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
            QCOMPARE(database.connection().userVersion(), 13);
            database.open();
            QCOMPARE(keys.calls, 1);
        }
        const QByteArray written = test::readFileBytes(path);
        QVERIFY(!written.isEmpty());
        QVERIFY(!written.startsWith("SQLite format 3"));

        LocalSqlCipherDatabase again(keys, [&] { return path; });
        again.open();
        QCOMPARE(again.connection().userVersion(), 13);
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
};

TOLVANE_TEST_CLASS(LocalSqlCipherDatabaseTest)
#include "local_sqlcipher_database_test.moc"
