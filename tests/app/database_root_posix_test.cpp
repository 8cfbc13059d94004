#include "app/database_root.h"
#include "platform/errors.h"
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

mode_t folderMode(const QString& path) {
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status.st_mode & 07777;
}

} // namespace

// Folder modes and owners, which only POSIX systems have.
class DatabaseRootPosixTest : public QObject {
    Q_OBJECT

private slots:
    void theRootIsTheCurrentUsersAlone_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("otherOwner");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("a new root") << -1 << false << true;
        QTest::newRow("an existing root others may read") << 0755 << false << true;
        QTest::newRow("an existing root the group may write") << 0775 << false << false;
        QTest::newRow("an existing root others may write") << 0757 << false << false;
        QTest::newRow("another user's root") << 0700 << true << false;
    }

    // A root that another user owns, or may write in, lets that user swap the
    // key store or the database: the start is refused before anything is made.
    void theRootIsTheCurrentUsersAlone() {
        QFETCH(int, mode);
        QFETCH(bool, otherOwner);
        QFETCH(bool, accepted);
        ScopedUserFolders folders;
        const QString root = folders.path(u"shared/data root"_s);
        QVERIFY(test::writeFileBytes(folders.path(u"tolvane-database-root.txt"_s),
                                     root.toUtf8() + "\n"));
        if (mode >= 0) {
            QVERIFY(QDir().mkpath(root));
            QVERIFY(::chmod(QFile::encodeName(root).constData(), mode_t(mode)) == 0);
            if (otherOwner &&
                ::chown(QFile::encodeName(root).constData(), ::geteuid() + 1, gid_t(-1)) != 0)
                QSKIP("Only an administrator can give a folder to another user.");
        }
        const auto before = test::folderSnapshot(folders.root());
        const QStringList foldersBefore = QDir(folders.path(u"shared"_s)).entryList();
        if (accepted) {
            QCOMPARE(databaseRootOverride(folders.root()), std::optional(root));
            QCOMPARE(folderMode(root), mode_t(mode >= 0 ? mode : 0700));
            if (mode < 0)
                QCOMPARE(folderMode(folders.path(u"shared"_s)), mode_t(0700));
            return;
        }
        try {
            databaseRootOverride(folders.root());
            QFAIL("expected the root to be refused");
        } catch (const StateError& error) {
            QCOMPARE(error.sentence(), u"The database-root folder must belong to the current "
                                       u"user, and no one else may write to it."_s);
        }
        QCOMPARE(test::folderSnapshot(folders.root()), before);
        QCOMPARE(QDir(folders.path(u"shared"_s)).entryList(), foldersBefore);
        QCOMPARE(folderMode(root), mode_t(mode));
    }
};

TOLVANE_TEST_CLASS(DatabaseRootPosixTest)
#include "database_root_posix_test.moc"
