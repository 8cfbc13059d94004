#include "identity/local_password_hasher.h"
#include "platform/errors.h"
#include "support/test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tolvane;

namespace {

// Fewer rounds than production keep the suite fast; the rounds are a parameter.
constexpr int testIterations = 1000;

QByteArray countingBytes(int count) {
    QByteArray bytes(count, Qt::Uninitialized);
    for (int i = 0; i < count; ++i)
        bytes[i] = static_cast<char>(i);
    return bytes;
}

} // namespace

class LocalPasswordHasherTest : public QObject {
    Q_OBJECT

private slots:
    void verifiesPublishedAndIndependentlyComputedVectors_data() {
        QTest::addColumn<int>("iterations");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("salt");
        QTest::addColumn<QString>("hash");
        // PBKDF2-HMAC-SHA-256 "passwd"/"salt"/1 from RFC 7914, first 32 bytes.
        QTest::newRow("published vector") << 1 << u"passwd"_s << u"c2FsdA=="_s
                                          << u"VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw="_s;
        QTest::newRow("non-ASCII password over UTF-8, 32-byte salt")
            << testIterations << u"Grüße, Ångström"_s
            << u"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8="_s
            << u"ZolLVVGiRzoKz1TA/AfSAgtXGnTKdS3UdQNr/Xpmow8="_s;
    }
    void verifiesPublishedAndIndependentlyComputedVectors() {
        QFETCH(int, iterations);
        QFETCH(QString, password);
        QFETCH(QString, salt);
        QFETCH(QString, hash);
        QVERIFY(LocalPasswordHasher(iterations).verify(password, salt, hash));
    }

    // Every stored hash was made with 210000 rounds; a default hasher must
    // verify them. The hash was computed independently with that count.
    void productionHasherUses210000Rounds() {
        const LocalPasswordHasher production;
        QCOMPARE(production.iterations(), 210000);
        QVERIFY(production.verify(u"correct horse battery staple"_s,
                                  u"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8="_s,
                                  u"dg7agt+y14k2K9a3oAG+Nmdds4gpbpeD93RWPvzZ/II="_s));
    }

    void createDrawsA32ByteSaltAndHashesWithIt() {
        const LocalPasswordHasher hasher(testIterations, countingBytes);
        const HashedPassword created = hasher.create(u"Grüße, Ångström"_s);
        QCOMPARE(created.salt, u"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8="_s);
        QCOMPARE(created.hash, u"ZolLVVGiRzoKz1TA/AfSAgtXGnTKdS3UdQNr/Xpmow8="_s);
    }

    void twoCreationsOfOnePasswordDifferAndBothVerify() {
        const LocalPasswordHasher hasher(testIterations);
        const HashedPassword first = hasher.create(u"secret1"_s);
        const HashedPassword second = hasher.create(u"secret1"_s);
        QCOMPARE(first.salt.size(), 44);
        QCOMPARE(first.hash.size(), 44);
        QVERIFY(first.salt != second.salt);
        QVERIFY(first.hash != second.hash);
        QVERIFY(hasher.verify(u"secret1"_s, first.salt, first.hash));
        QVERIFY(hasher.verify(u"secret1"_s, second.salt, second.hash));
    }

    void onlyTheExactPasswordVerifies_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("verifies");
        QTest::newRow("same") << u"Secret1"_s << u"Secret1"_s << true;
        QTest::newRow("other letter case") << u"Secret1"_s << u"secret1"_s << false;
        QTest::newRow("trailing blank") << u"Secret1"_s << u"Secret1 "_s << false;
        QTest::newRow("empty password") << QString() << QString() << true;
        // "é" precomposed against "e" + combining acute: no normalisation.
        QTest::newRow("other Unicode normal form") << u"caf\u00e9"_s << u"cafe\u0301"_s << false;
    }
    void onlyTheExactPasswordVerifies() {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, verifies);
        const LocalPasswordHasher hasher(testIterations);
        const HashedPassword created = hasher.create(stored);
        QCOMPARE(hasher.verify(typed, created.salt, created.hash), verifies);
    }

    void aStoredHashOfAnotherLengthIsANo() {
        const LocalPasswordHasher hasher(testIterations);
        const HashedPassword created = hasher.create(u"secret1"_s);
        const QString shortened = QString::fromLatin1(
            QByteArray::fromBase64(created.hash.toLatin1()).left(31).toBase64());
        QVERIFY(!hasher.verify(u"secret1"_s, created.salt, shortened));
    }

    void storedTextThatIsNotBase64IsAFormatError_data() {
        QTest::addColumn<bool>("inSalt");
        QTest::addColumn<QString>("damaged");
        QTest::newRow("salt with a foreign character") << true << u"AAEC*wQF"_s;
        QTest::newRow("hash with a foreign character") << false << u"Zol!VVGi"_s;
        QTest::newRow("hash with a non-Latin-1 letter") << false << u"Zol\u0416VVGi"_s;
    }
    void storedTextThatIsNotBase64IsAFormatError() {
        QFETCH(bool, inSalt);
        QFETCH(QString, damaged);
        const LocalPasswordHasher hasher(testIterations);
        const HashedPassword created = hasher.create(u"secret1"_s);
        QVERIFY_THROWS_EXCEPTION(FormatError,
                                 hasher.verify(u"secret1"_s, inSalt ? damaged : created.salt,
                                               inSalt ? created.hash : damaged));
    }
};

TOLVANE_TEST_CLASS(LocalPasswordHasherTest)
#include "local_password_hasher_test.moc"
