#include "platform/errors.h"
#include "storage/local_sqlcipher_database.h"
#include "storage/windows_database_key_store.h"
#include "support/file_bytes.h"
#include "support/scoped_user_folders.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tolvane;
using tolvane::test::ScopedUserFolders;

// Symbolic links, which only POSIX systems make through QFile::link.
class LinkedDatabaseTest : public QObject {
    Q_OBJECT

private slots:
    void aDatabaseReachedThroughALinkIsNotOpened_data() {
        QTest::addColumn<bool>("linkedFolder");
        QTest::newRow("the database's name is a link") << false;
        QTest::newRow("a folder on its path is a link") << true;
    }

    // Whoever plants a link there would have the data written wherever it leads.
    void aDatabaseReachedThroughALinkIsNotOpened() {
        QFETCH(bool, linkedFolder);
        ScopedUserFolders folders;
        QVERIFY(QDir().mkpath(folders.path(u"elsewhere"_s)));
        QVERIFY(QDir().mkpath(folders.path(u"data"_s)));
        const QString real = folders.path(u"elsewhere/tolvane.db"_s);
        WindowsDatabaseKeyStore keys(folders.path(u"tolvane-key-store.dat"_s));
        {
            LocalSqlCipherDatabase database(keys, [&] { return real; });
            database.open();
        }
        QString path = folders.path(u"data/tolvane.db"_s);
        if (linkedFolder) {
            QVERIFY(QFile::link(folders.path(u"elsewhere"_s), folders.path(u"linked"_s)));
            path = folders.path(u"linked/tolvane.db"_s);
        } else {
            QVERIFY(QFile::link(real, path));
        }
        const auto before = test::folderSnapshot(folders.path(u"elsewhere"_s));

        LocalSqlCipherDatabase database(keys, [&] { return path; });
        QVERIFY_THROWS_EXCEPTION(DatabaseError, database.open());
        QVERIFY(!database.isOpen());
        QCOMPARE(test::folderSnapshot(folders.path(u"elsewhere"_s)), before);
    }

    // A user's data folder may well lie behind a link (a home folder moved to
    // another disk): the default location is resolved, so it still opens.
    void theDefaultLocationBehindALinkOpens() {
        ScopedUserFolders folders;
        QVERIFY(QDir().mkpath(folders.path(u"disk/appdata"_s)));
        QVERIFY(QFile::link(folders.path(u"disk/appdata"_s), folders.path(u"linked-appdata"_s)));
        folders.setVariable("APPDATA", folders.path(u"linked-appdata"_s));
        WindowsDatabaseKeyStore keys;
        LocalSqlCipherDatabase database(keys);
        database.open();
        QVERIFY(QFile::exists(folders.path(u"disk/appdata/Tolvane Services/tolvane.db"_s)));
        QCOMPARE(QFile(folders.path(u"disk/appdata/Tolvane Services"_s)).permissions() & 0x0077,
                 QFileDevice::Permissions());
    }
};

TOLVANE_TEST_CLASS(LinkedDatabaseTest)
#include "linked_database_posix_test.moc"
