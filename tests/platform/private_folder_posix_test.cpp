#include "platform/private_folder.h"
#include "support/file_bytes.h"
#include "support/scoped_user_folders.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace tolvane;
using tolvane::test::ScopedUserFolders;

namespace {

mode_t modeOf(const QString& path) {
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status.st_mode & 07777;
}

} // namespace

class PrivateFolderTest : public QObject {
    Q_OBJECT

private slots:
    void createdFoldersAreTheUsersAlone() {
        ScopedUserFolders folders;
        const QString existing = folders.path(u"shared"_s);
        QVERIFY(QDir().mkpath(existing));
        QVERIFY(::chmod(QFile::encodeName(existing).constData(), 0755) == 0);
        createPrivateFolder(existing + u"/data/root"_s);
        QCOMPARE(modeOf(existing + u"/data"_s), mode_t(0700));
        QCOMPARE(modeOf(existing + u"/data/root"_s), mode_t(0700));
        QCOMPARE(modeOf(existing), mode_t(0755));
        createPrivateFolder(existing + u"/data/root"_s);
        QVERIFY(isPrivateToCurrentUser(existing + u"/data/root"_s));
    }

    void onlyTheUsersFolderThatNoOneElseWritesIsPrivate_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("otherOwner");
        QTest::addColumn<bool>("isPrivate");
        QTest::newRow("0700") << 0700 << false << true;
        QTest::newRow("others may read, 0755") << 0755 << false << true;
        QTest::newRow("the group may write, 0775") << 0775 << false << false;
        QTest::newRow("others may write, 0757") << 0757 << false << false;
        QTest::newRow("everyone may write, sticky, 01777") << 01777 << false << false;
        QTest::newRow("another user's, 0700") << 0700 << true << false;
    }

    void onlyTheUsersFolderThatNoOneElseWritesIsPrivate() {
        QFETCH(int, mode);
        QFETCH(bool, otherOwner);
        QFETCH(bool, isPrivate);
        ScopedUserFolders folders;
        const QString folder = folders.path(u"root"_s);
        QVERIFY(QDir().mkpath(folder));
        const QByteArray name = QFile::encodeName(folder);
        QVERIFY(::chmod(name.constData(), mode_t(mode)) == 0);
        if (otherOwner && ::chown(name.constData(), ::geteuid() + 1, gid_t(-1)) != 0)
            QSKIP("Only an administrator can give a folder to another user.");
        QCOMPARE(isPrivateToCurrentUser(folder), isPrivate);
    }
};

TOLVANE_TEST_CLASS(PrivateFolderTest)
#include "private_folder_posix_test.moc"
