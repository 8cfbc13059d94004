#include "platform/private_file.h"
#include "support/file_bytes.h"
#include "support/scoped_user_folders.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using namespace tolvane;
using tolvane::test::ScopedUserFolders;

namespace {

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// Windows has no file modes: a file under the user's profile inherits an
// access list that admits only that user.
bool onlyOwnerMayRead(const QString& path) {
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    return true;
#else
    const auto permissions = QFileInfo(path).permissions();
    return (permissions & 0x0077) == QFileDevice::Permissions() &&
           permissions & QFileDevice::ReadOwner;
#endif
}

} // namespace

class PrivateFileTest : public QObject {
    Q_OBJECT

private slots:
    void createsOnceAndNeverReplaces() {
        ScopedUserFolders folders;
        const QString path = folders.path(u"secret.key"_s);
        QVERIFY(createPrivateFile(path, "first"));
        QCOMPARE(test::readFileBytes(path), QByteArray("first"));
        QVERIFY(onlyOwnerMayRead(path));

        QVERIFY(!createPrivateFile(path, "second"));
        QCOMPARE(test::readFileBytes(path), QByteArray("first"));
        QCOMPARE(filesIn(folders.root()), QStringList{u"secret.key"_s});
    }

    void replacesTheWholeContentPrivately() {
        ScopedUserFolders folders;
        const QString path = folders.path(u"secret.key"_s);
        QVERIFY(test::writeFileBytes(path, "a longer earlier content"));
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadOther));
        replacePrivateFile(path, "new");
        QCOMPARE(test::readFileBytes(path), QByteArray("new"));
        QVERIFY(onlyOwnerMayRead(path));
        QCOMPARE(filesIn(folders.root()), QStringList{u"secret.key"_s});
    }

    void ofConcurrentCreatorsExactlyOneWins() {
        ScopedUserFolders folders;
        const QString path = folders.path(u"secret.key"_s);
        constexpr int creators = 8;
        std::latch start(creators);
        std::atomic<int> winner = -1;
        std::atomic<int> wins = 0;
        std::vector<std::thread> threads;
        for (int index = 0; index < creators; ++index) {
            threads.emplace_back([&, index] {
                start.arrive_and_wait();
                if (createPrivateFile(path, QByteArray::number(index).repeated(64))) {
                    winner = index;
                    ++wins;
                }
            });
        }
        for (auto& thread : threads)
            thread.join();
        QCOMPARE(wins.load(), 1);
        QCOMPARE(test::readFileBytes(path), QByteArray::number(winner.load()).repeated(64));
        QCOMPARE(filesIn(folders.root()), QStringList{u"secret.key"_s});
    }
};

TOLVANE_TEST_CLASS(PrivateFileTest)
#include "private_file_test.moc"
