#include "backup/backup_scene.h"
#include "backup/database_backup.h"
#include "platform/errors.h"
#include "support/file_bytes.h"
#include "support/file_size_limit_posix.h"
#include "support/scoped_user_folders.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

// A backup that fails part way, the disk full under a file-size cap (a POSIX limit).
class FailedBackupTest : public QObject {
    Q_OBJECT

private slots:
    void aFailedBackupLeavesNothingUnderItsName_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("earlierFile");
        QTest::newRow("missing folder") << u"missing folder"_s << false;
        QTest::newRow("disk full while exporting") << u"full during export"_s << false;
        QTest::newRow("disk full while writing the file") << u"full during write"_s << false;
        QTest::newRow("disk full, an earlier backup under the name")
            << u"full during write"_s << true;
    }

    void aFailedBackupLeavesNothingUnderItsName() {
        QFETCH(QString, failure);
        QFETCH(bool, earlierFile);
        ScopedUserFolders folders;
        DataFolder source(folders.path(u"source"_s), backupMarker);
        const QString sizing = folders.path(u"sizing.tvbackup"_s);
        backUpDatabase(source.business->database.connection(), sizing, backupPassphrase);
        const qint64 backupSize = QFileInfo(sizing).size();
        QVERIFY(QFile::remove(sizing));

        const QString folder = folders.path(u"backups"_s);
        if (failure != u"missing folder"_s)
            QVERIFY(QDir().mkpath(folder));
        const QString target = folder + u"/backup.tvbackup"_s;
        if (earlierFile)
            QVERIFY(test::writeFileBytes(target, "an earlier backup"));
        const auto before = test::folderSnapshot(folder);
        const QStringList dataBefore = source.dump();
        try {
            // The export's file is one header shorter than the backup.
            std::optional<ScopedFileSizeLimit> limit;
            if (failure == u"full during export"_s)
                limit.emplace(rlim_t(pageSize * 2));
            else if (failure == u"full during write"_s)
                limit.emplace(rlim_t(backupSize - headerLength / 2));
            backUpDatabase(source.business->database.connection(), target, backupPassphrase);
            QFAIL("expected the backup to fail");
        } catch (const PlatformError&) {
        } catch (const DatabaseError&) {
        }
        QCOMPARE(test::folderSnapshot(folder), before);
        QCOMPARE(QFileInfo::exists(folder), failure != u"missing folder"_s);
        // The connection goes on as before, foreign keys checked.
        QCOMPARE(source.dump(), dataBefore);
        QCOMPARE(source.business->database.connection().queryOne(
                     "PRAGMA foreign_keys;", {},
                     [](const SqlRow& row) { return row.integer("foreign_keys"); }),
                 std::optional<std::int64_t>(1));
        backUpDatabase(source.business->database.connection(), folders.path(u"again.tvbackup"_s),
                       backupPassphrase);
    }
};

TOLVANE_TEST_CLASS(FailedBackupTest)
#include "failed_backup_posix_test.moc"
