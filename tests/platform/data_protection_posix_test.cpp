#include "platform/data_protection.h"
#include "platform/errors.h"
#include "support/scoped_user_folders.h"
#include "support/test_registry.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using tolvane::test::ScopedUserFolders;
namespace code = tolvane::data_protection_code;

namespace {

QString masterKeyPath(const ScopedUserFolders& folders) {
    return folders.path(u"xdg_config_home/tolvane-services/data-protection.key"_s);
}

std::int32_t unprotectFailureCode(const QByteArray& blob) {
    try {
        tolvane::unprotectForCurrentUser(blob);
    } catch (const tolvane::PlatformError& error) {
        return error.code();
    }
    return 0;
}

} // namespace

class DataProtectionPosixTest : public QObject {
    Q_OBJECT

private slots:
    void roundTripsAndCreatesAPrivateMasterKeyOnce() {
        ScopedUserFolders folders;
        const QByteArray secret = QByteArrayLiteral("{\"k\":\"v\"}");
        const QByteArray blob = tolvane::protectForCurrentUser(secret);
        QVERIFY(blob.startsWith(QByteArrayLiteral("TVDP\x01")));
        QCOMPARE(blob.size(), 5 + 12 + secret.size() + 16);
        QVERIFY(!blob.contains(secret));
        QCOMPARE(tolvane::unprotectForCurrentUser(blob), secret);

        const QFileInfo key(masterKeyPath(folders));
        QCOMPARE(key.size(), 32);
        QCOMPARE(key.permissions() & 0x0077, QFileDevice::Permissions());
        QCOMPARE(QFileInfo(key.absolutePath()).permissions() & 0x0077, QFileDevice::Permissions());

        QFile file(key.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray firstKey = file.readAll();
        file.close();
        tolvane::protectForCurrentUser(secret);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), firstKey);
    }

    void refusesWhatItCannotOpen_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("expectedCode");
        QTest::newRow("short blob") << u"short"_s << int(code::invalidData);
        QTest::newRow("foreign header") << u"header"_s << int(code::invalidData);
        QTest::newRow("flipped ciphertext bit") << u"cipher"_s << int(code::badData);
        QTest::newRow("flipped version byte") << u"version"_s << int(code::invalidData);
        QTest::newRow("another master key") << u"otherKey"_s << int(code::badData);
        QTest::newRow("master key missing") << u"noKey"_s << int(code::masterKeyMissing);
    }

    void refusesWhatItCannotOpen() {
        QFETCH(QString, damage);
        QFETCH(int, expectedCode);
        ScopedUserFolders folders;
        QByteArray blob = tolvane::protectForCurrentUser(QByteArrayLiteral("payload"));
        if (damage == u"short"_s)
            blob = blob.left(20);
        if (damage == u"header"_s)
            blob[0] = 'X';
        if (damage == u"cipher"_s)
            blob[18] = char(blob[18] ^ 1);
        if (damage == u"version"_s)
            blob[4] = 2;
        if (damage == u"otherKey"_s || damage == u"noKey"_s)
            QVERIFY(QFile::remove(masterKeyPath(folders)));
        if (damage == u"otherKey"_s)
            tolvane::protectForCurrentUser(QByteArrayLiteral("new key"));
        QCOMPARE(unprotectFailureCode(blob), expectedCode);
    }

    void aFirstStartKilledWhileWritingTheMasterKeyLeavesNoKeyBehind() {
        ScopedUserFolders folders;
        // The child dies of SIGXFSZ at the first byte it writes: the moment
        // the master key is being written out.
        const pid_t child = fork();
        if (child == 0) {
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            rlimit noBytes{};
            getrlimit(RLIMIT_FSIZE, &noBytes);
            noBytes.rlim_cur = 0;
            setrlimit(RLIMIT_FSIZE, &noBytes);
            std::signal(SIGXFSZ, SIG_DFL);
            try {
                tolvane::protectForCurrentUser(QByteArrayLiteral("payload"));
            } catch (...) {
            }
            _exit(0);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), SIGXFSZ);

        QVERIFY(!QFile::exists(masterKeyPath(folders)));
        const QByteArray blob = tolvane::protectForCurrentUser(QByteArrayLiteral("payload"));
        QCOMPARE(tolvane::unprotectForCurrentUser(blob), QByteArrayLiteral("payload"));
        QCOMPARE(QFileInfo(masterKeyPath(folders)).size(), 32);
    }
};

TOLVANE_TEST_CLASS(DataProtectionPosixTest)
#include "data_protection_posix_test.moc"
