#include "platform/data_protection.h"
#include "platform/errors.h"
#include "support/scoped_user_folders.h"
#include "support/test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using tolvane::test::ScopedUserFolders;

// What every system's protection promises: the same user opens what was
// protected, and a blob changed anywhere or made elsewhere is refused with a
// failure code (an HRESULT, so negative).
class DataProtectionTest : public QObject {
    Q_OBJECT

private slots:
    void opensOnlyWhatWasProtectedUnchanged_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("opens");
        QTest::newRow("unchanged") << QString() << true;
        QTest::newRow("first byte flipped") << u"first"_s << false;
        QTest::newRow("last byte flipped") << u"last"_s << false;
        QTest::newRow("cut short") << u"short"_s << false;
        QTest::newRow("bytes made elsewhere") << u"foreign"_s << false;
    }

    void opensOnlyWhatWasProtectedUnchanged() {
        QFETCH(QString, change);
        QFETCH(bool, opens);
        ScopedUserFolders folders;
        const QByteArray secret = QByteArrayLiteral("{\"key\":\"v\\u00e9\"}");
        QByteArray blob = tolvane::protectForCurrentUser(secret);
        QVERIFY(!blob.contains(secret));
        if (change == u"first"_s)
            blob[0] = char(blob[0] ^ 0x01);
        if (change == u"last"_s)
            blob[blob.size() - 1] = char(blob[blob.size() - 1] ^ 0x80);
        if (change == u"short"_s)
            blob.chop(1);
        if (change == u"foreign"_s)
            blob = QByteArray(blob.size(), 'x');
        try {
            QCOMPARE(tolvane::unprotectForCurrentUser(blob), secret);
            QVERIFY(opens);
        } catch (const tolvane::PlatformError& failure) {
            QVERIFY2(!opens, qPrintable(failure.displayText()));
            QVERIFY(failure.code() < 0);
        }
    }
};

TOLVANE_TEST_CLASS(DataProtectionTest)
#include "data_protection_test.moc"
