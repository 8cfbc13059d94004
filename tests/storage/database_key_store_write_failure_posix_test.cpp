#include "platform/data_protection.h"
#include "platform/errors.h"
#include "storage/protected_files.h"
#include "storage/windows_database_key_store.h"
#include "support/file_bytes.h"
#include "support/file_size_limit_posix.h"
#include "support/scoped_user_folders.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tolvane::test;
using tolvane::WindowsDatabaseKeyStore;

// A key store write that fails part way, under a file-size cap (a POSIX limit).
class DatabaseKeyStoreWriteFailureTest : public QObject {
    Q_OBJECT

private slots:
    void aFailedWriteLeavesThePreviousFileIntact_data() {
        QTest::addColumn<bool>("storeExists");
        QTest::newRow("no store yet") << false;
        QTest::newRow("store without a key") << true;
    }

    void aFailedWriteLeavesThePreviousFileIntact() {
        QFETCH(bool, storeExists);
        ScopedUserFolders folders;
        const QString path = folders.path(u"tolvane-key-store.dat"_s);
        // Also makes the master key, so that the key store's own write is what fails.
        if (storeExists)
            writeProtected(path, R"({"other":"kept"})");
        else
            tolvane::protectForCurrentUser("master key now exists");
        const QByteArray before = tolvane::test::readFileBytes(path);
        {
            tolvane::test::ScopedFileSizeLimit limit(16);
            QVERIFY_THROWS_EXCEPTION(tolvane::PlatformError,
                                     WindowsDatabaseKeyStore(path).getOrCreateKey());
        }
        QCOMPARE(QFile::exists(path), storeExists);
        QCOMPARE(tolvane::test::readFileBytes(path), before);
        QCOMPARE(filesIn(folders.root()),
                 storeExists ? QStringList{u"tolvane-key-store.dat"_s} : QStringList());
        if (storeExists)
            QCOMPARE(readPlain(path), QByteArray(R"({"other":"kept"})"));
    }
};

TOLVANE_TEST_CLASS(DatabaseKeyStoreWriteFailureTest)
#include "database_key_store_write_failure_posix_test.moc"
