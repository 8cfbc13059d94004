#include "platform/durable_file.h"
#include "platform/errors.h"
#include "support/file_bytes.h"
#include "support/scoped_user_folders.h"
#include "support/test_registry.h"

#include <QDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tolvane;
using tolvane::test::readFileBytes;
using tolvane::test::ScopedUserFolders;
using tolvane::test::writeFileBytes;

class DurableFileTest : public QObject {
    Q_OBJECT

private slots:
    void aFileKeptUnderANewNameStaysAndNothingIsReplaced() {
        ScopedUserFolders folders;
        QVERIFY(QDir().mkpath(folders.path(u"data"_s)));
        const QString data = folders.path(u"data/tolvane.db"_s);
        const QString kept = folders.path(u"data/kept.db"_s);
        const QString other = folders.path(u"data/other.db"_s);
        QVERIFY(writeFileBytes(data, "old data"));
        QVERIFY(writeFileBytes(other, "other data"));

        QVERIFY(keepUnderNewName(data, kept));
        QCOMPARE(readFileBytes(kept), QByteArray("old data"));
        QCOMPARE(readFileBytes(data), QByteArray("old data"));

        QVERIFY(!keepUnderNewName(other, kept));
        QCOMPARE(readFileBytes(kept), QByteArray("old data"));
        QCOMPARE(tolvane::test::filesUnder(folders.path(u"data"_s)),
                 (QStringList{u"kept.db"_s, u"other.db"_s, u"tolvane.db"_s}));
    }

    void aReplacementTakesTheNameInOneStep() {
        ScopedUserFolders folders;
        QVERIFY(QDir().mkpath(folders.path(u"data"_s)));
        const QString data = folders.path(u"data/tolvane.db"_s);
        const QString restored = folders.path(u"data/restored.db"_s);
        QVERIFY(writeFileBytes(data, "old data"));
        QVERIFY(writeFileBytes(restored, "restored data"));
        replaceFile(restored, data);
        QCOMPARE(readFileBytes(data), QByteArray("restored data"));
        QCOMPARE(tolvane::test::filesUnder(folders.path(u"data"_s)), QStringList{u"tolvane.db"_s});

        // Where nothing has the name yet, the file simply takes it.
        QVERIFY(writeFileBytes(restored, "restored again"));
        replaceFile(restored, folders.path(u"data/new.db"_s));
        QCOMPARE(readFileBytes(folders.path(u"data/new.db"_s)), QByteArray("restored again"));

        QVERIFY_THROWS_EXCEPTION(PlatformError, replaceFile(restored, data));
        QCOMPARE(readFileBytes(data), QByteArray("restored data"));
    }
};

TOLVANE_TEST_CLASS(DurableFileTest)
#include "durable_file_test.moc"
