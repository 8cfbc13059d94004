#include "platform/wiped.h"
#include "support/test_registry.h"

#include <QTest>

#include <stdexcept>
#include <string>

using namespace Qt::StringLiterals;
using namespace tolvane;

class WipedTest : public QObject {
    Q_OBJECT

private slots:
    void keyMaterialIsZeroedWhenItsScopeEnds() {
        QByteArray key("32 bytes of a database key......");
        QString keyText = u"0123456789abcdef"_s;
        std::string statement = "PRAGMA key = \"x'0123'\";";
        try {
            const WipedOnExit wipedKey(key);
            const WipedOnExit wipedText(keyText);
            const WipedOnExit wipedStatement(statement);
            throw std::runtime_error("the open failed");
        } catch (const std::runtime_error&) {
        }
        QCOMPARE(key, QByteArray(32, '\0'));
        QCOMPARE(keyText, QString(16, QChar(0)));
        QCOMPARE(statement, std::string(23, '\0'));
    }
};

TOLVANE_TEST_CLASS(WipedTest)
#include "wiped_test.moc"
