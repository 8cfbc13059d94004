#include "platform/errors.h"
#include "platform/private_file.h"
#include "support/file_bytes.h"
#include "support/file_size_limit_posix.h"
#include "support/scoped_user_folders.h"
#include "support/test_registry.h"

#include <QDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tolvane;
using tolvane::test::ScopedUserFolders;

// A write cut off by the file-size limit, which only POSIX systems can set
// for a process.
class PrivateFilePosixTest : public QObject {
    Q_OBJECT

private slots:
    void aFailedWriteChangesNothing_data() {
        QTest::addColumn<bool>("replacing");
        QTest::newRow("creating") << false;
        QTest::newRow("replacing") << true;
    }

    void aFailedWriteChangesNothing() {
        QFETCH(bool, replacing);
        ScopedUserFolders folders;
        const QString path = folders.path(u"secret.key"_s);
        if (replacing)
            QVERIFY(test::writeFileBytes(path, "previous"));
        const QStringList before =
            QDir(folders.root()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        {
            test::ScopedFileSizeLimit limit(4);
            const QByteArray bytes(64, 'n');
            QVERIFY_THROWS_EXCEPTION(PlatformError, replacing
                                                        ? replacePrivateFile(path, bytes)
                                                        : void(createPrivateFile(path, bytes)));
        }
        QCOMPARE(test::readFileBytes(path), replacing ? QByteArray("previous") : QByteArray());
        QCOMPARE(QDir(folders.root()).entryList(QDir::Files | QDir::Hidden | QDir::System), before);
    }
};

TOLVANE_TEST_CLASS(PrivateFilePosixTest)
#include "private_file_posix_test.moc"
