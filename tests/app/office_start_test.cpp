#include "app/composition_root.h"
#include "gui/app/local_account_bootstrap.h"
#include "gui/app/tolvane_app.h"
#include "gui/fake_file_chooser.h"
#include "gui/identity/initial_account_setup_screen.h"
#include "gui/office/office_server_dialog.h"
#include "storage/office_server_settings.h"
#include "support/file_bytes.h"
#include "support/in_memory_credential_storage.h"
#include "support/scoped_user_folders.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tolvane;
using tolvane::test::ScopedUserFolders;

namespace {

// An office server on this computer at a port where nothing answers: port 1
// is served by nothing on a desk, so the connection is refused at once.
OfficeServerSettings unreachableOffice(bool inUse) {
    return OfficeServerSettings{.host = u"127.0.0.1"_s,
                                .port = 1,
                                .databaseName = u"tolvane_office"_s,
                                .user = u"front_desk"_s,
                                .caFile = QString(),
                                .thisComputerOnly = true,
                                .inUse = inUse};
}

void startOfficeDesk(CompositionRoot& root) {
    QSignalSpy started(&root, &CompositionRoot::started);
    root.start();
    QVERIFY(!started.isEmpty() || started.wait(10000));
    QVERIFY(root.rootWindow()->isVisible());
}

QWidget* shownUnavailablePage(const CompositionRoot& root) {
    auto* page = root.rootWindow()->findChild<QWidget*>(u"storageUnavailablePage"_s);
    return page && page->isVisible() ? page : nullptr;
}

InitialAccountSetupScreen* shownOfficeSetupScreen(const CompositionRoot& root) {
    auto* setup = root.rootWindow()->findChild<InitialAccountSetupScreen*>();
    return setup && setup->isVisible() ? setup : nullptr;
}

} // namespace

class OfficeStartTest : public QObject {
    Q_OBJECT

private slots:
    // The office's server is down: the desk says so and, through the footer's
    // dialog, goes back to this computer's own data, keeping the office's
    // settings and password for a later connect.
    void aDeskWhoseOfficeCannotBeReachedGoesBackToThisComputer() {
        ScopedUserFolders folders;
        const QString rootFolder = folders.path(u"root"_s);
        QVERIFY(QDir().mkpath(rootFolder));
        const QString settingsFile = rootFolder + u"/tolvane-office-server.json"_s;
        writeOfficeServerSettings(settingsFile, unreachableOffice(true));
        auto storage = std::make_unique<test::InMemoryCredentialStorage>();
        writeOfficeServerPassword(*storage, u"office secret"_s);
        auto* credentials = storage.get();

        CompositionRoot root(rootFolder, std::move(storage),
                             std::make_unique<test::FakeFileChooser>());
        startOfficeDesk(root);
        QVERIFY(root.inOffice());
        QPointer<QWidget> officeWindow = root.rootWindow();
        QWidget* unavailable = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((unavailable = shownUnavailablePage(root)), 20000);
        QCOMPARE(unavailable->findChild<QLabel*>(u"messageLabel"_s)->text(),
                 u"The database server cannot be reached. Try again when it is running."_s);
        QCOMPARE(unavailable->findChild<QLabel*>(u"officePlaceLabel"_s)->text(),
                 u"Office: tolvane_office on 127.0.0.1"_s);

        // Trying again finds the server still down.
        unavailable->findChild<QPushButton*>(u"tryAgainButton"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(shownUnavailablePage(root), 20000);
        QCOMPARE(unavailable->findChild<QLabel*>(u"messageLabel"_s)->text(),
                 u"The database server cannot be reached. Try again when it is running."_s);

        auto* officeButton = unavailable->findChild<QPushButton*>(u"officeServerButton"_s);
        QCOMPARE(officeButton->text(), u"Office server…"_s);
        QTest::mouseClick(officeButton, Qt::LeftButton);
        OfficeServerDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = root.rootWindow()->findChild<OfficeServerDialog*>()) &&
                    dialog->isVisible());
        auto* back = dialog->findChild<QPushButton*>(u"useThisComputerButton"_s);
        QVERIFY(back->isVisible());
        QCOMPARE(back->text(), u"Use this computer's data"_s);
        QTest::mouseClick(back, Qt::LeftButton);

        // A new window over this computer's data, which holds no account yet.
        QTRY_VERIFY(officeWindow.isNull());
        InitialAccountSetupScreen* setup = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((setup = shownOfficeSetupScreen(root)), 20000);
        QVERIFY(!root.inOffice());
        QCOMPARE(setup->findChild<QPushButton*>(u"officeServerButton"_s)->text(),
                 u"Connect to an office server…"_s);
        QVERIFY(!setup->findChild<QLabel*>(u"officePlaceLabel"_s));

        QVERIFY(readOfficeServerSettings(settingsFile) == std::optional(unreachableOffice(false)));
        QVERIFY(readOfficeServerPassword(*credentials) == std::optional(u"office secret"_s));
    }

    // Only settings that say so put a desk on the office's data; anything
    // else starts on this computer's.
    void whereADeskStarts_data() {
        QTest::addColumn<QByteArray>("settingsFile");
        QTest::addColumn<bool>("inOffice");
        QTest::newRow("no settings") << QByteArray() << false;
        QTest::newRow("kept, not in use") << QByteArray("not in use") << false;
        QTest::newRow("damaged") << QByteArray("{\"host\": ") << false;
        QTest::newRow("in use") << QByteArray("in use") << true;
    }

    void whereADeskStarts() {
        QFETCH(QByteArray, settingsFile);
        QFETCH(bool, inOffice);
        ScopedUserFolders folders;
        const QString rootFolder = folders.path(u"root"_s);
        QVERIFY(QDir().mkpath(rootFolder));
        const QString file = rootFolder + u"/tolvane-office-server.json"_s;
        if (settingsFile == "in use" || settingsFile == "not in use")
            writeOfficeServerSettings(file, unreachableOffice(settingsFile == "in use"));
        else if (!settingsFile.isEmpty())
            QVERIFY(test::writeFileBytes(file, settingsFile));
        const bool existed = QFile::exists(file);
        const QByteArray before = test::readFileBytes(file);

        CompositionRoot root(rootFolder, std::make_unique<test::InMemoryCredentialStorage>(),
                             std::make_unique<test::FakeFileChooser>());
        startOfficeDesk(root);
        QCOMPARE(root.inOffice(), inOffice);
        if (inOffice)
            QTRY_VERIFY_WITH_TIMEOUT(shownUnavailablePage(root), 20000);
        else
            QTRY_VERIFY_WITH_TIMEOUT(shownOfficeSetupScreen(root), 20000);
        // Starting reads the settings and never writes them.
        QCOMPARE(QFile::exists(file), existed);
        QCOMPARE(test::readFileBytes(file), before);
    }
};

TOLVANE_TEST_CLASS(OfficeStartTest)
#include "office_start_test.moc"
