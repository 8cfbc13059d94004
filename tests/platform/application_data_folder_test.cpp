#include "platform/application_data_folder.h"
#include "platform/errors.h"
#include "support/scoped_user_folders.h"
#include "support/test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using tolvane::test::ScopedUserFolders;

class ApplicationDataFolderTest : public QObject {
    Q_OBJECT

private slots:
    void choosesTheFirstSetFolder_data() {
        QTest::addColumn<QString>("appData");
        QTest::addColumn<QString>("xdgDataHome");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("expected");
        QTest::newRow("APPDATA wins") << u"/a"_s << u"/x"_s << u"/h"_s << u"/a"_s;
#ifndef Q_OS_WIN
        // The XDG fallbacks exist only elsewhere than Windows.
        QTest::newRow("empty APPDATA falls through") << u""_s << u"/x"_s << u"/h"_s << u"/x"_s;
        QTest::newRow("home share last")
            << QString() << QString() << u"/h"_s << u"/h/.local/share"_s;
#endif
    }

    void choosesTheFirstSetFolder() {
        QFETCH(QString, appData);
        QFETCH(QString, xdgDataHome);
        QFETCH(QString, home);
        QFETCH(QString, expected);
        ScopedUserFolders folders;
        const auto orUnset = [](const QString& v) {
            return v.isNull() ? std::nullopt : std::optional(v);
        };
        folders.setVariable("APPDATA", orUnset(appData));
        folders.setVariable("XDG_DATA_HOME", orUnset(xdgDataHome));
        folders.setVariable("HOME", orUnset(home));
        QCOMPARE(tolvane::applicationDataFolder(), expected);
    }

    void noFolderIsAStateError() {
        ScopedUserFolders folders;
        for (const char* name : {"APPDATA", "XDG_DATA_HOME", "HOME"})
            folders.setVariable(name, std::nullopt);
        try {
            tolvane::applicationDataFolder();
            QFAIL("expected a state error");
        } catch (const tolvane::StateError& error) {
            QCOMPARE(error.displayText(),
                     u"Bad state: The Windows application-data directory is unavailable."_s);
        }
    }
};

TOLVANE_TEST_CLASS(ApplicationDataFolderTest)
#include "application_data_folder_test.moc"
