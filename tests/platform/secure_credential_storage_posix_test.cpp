#include "platform/errors.h"
#include "platform/secure_credential_storage.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tolvane;

namespace {

// A session bus of its own for the test: nothing is activated on demand, so
// the Secret Service is there only once the test starts a keyring daemon.
const char* const busConfiguration =
    "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
    "<busconfig>\n"
    "  <type>session</type>\n"
    "  <listen>unix:dir=%1</listen>\n"
    "  <policy context=\"default\">\n"
    "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
    "    <allow eavesdrop=\"true\"/>\n"
    "    <allow own=\"*\"/>\n"
    "  </policy>\n"
    "</busconfig>\n";

const QByteArray keyringPassword = "tolvane-test-keyring";

bool writes(SecureCredentialStorage& storage, const QString& key, const QString& value) {
    try {
        storage.write(key, value);
        return true;
    } catch (const PlatformError&) {
        return false;
    }
}

void stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace

// Runs the real Secret Service client against a D-Bus session bus and a
// gnome-keyring daemon that the test starts and stops itself. The cases run
// in order: no bus, a bus without the service, then the running service.
class SecretServiceCredentialStorageTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        m_busDaemon = QStandardPaths::findExecutable(u"dbus-daemon"_s);
        m_keyringDaemon = QStandardPaths::findExecutable(u"gnome-keyring-daemon"_s);
        QVERIFY(m_folder.isValid());
        m_previousBusAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    void cleanupTestCase() {
        stop(m_keyring);
        stop(m_bus);
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_previousBusAddress);
    }

    // Without a Secret Service the values live in files of the program's own,
    // protected for the user: never the value in the clear.
    void withoutASessionBusValuesGoToProtectedFiles() { checkProtectedFiles(); }

    void withoutASecretServiceValuesGoToProtectedFiles() {
        if (m_busDaemon.isEmpty())
            QSKIP("dbus-daemon is not installed");
        startBus();
        checkProtectedFiles();
    }

    void readsWritesAndRemovesKeysOfTheKeyring() {
        if (m_busDaemon.isEmpty() || m_keyringDaemon.isEmpty())
            QSKIP("dbus-daemon or gnome-keyring-daemon is not installed");
        startKeyring();
        const auto storage = systemCredentialStorage();
        const QString key = u"local.identity.anna"_s;
        const QString value = u"{\"displayName\": \"Änna Ångström\"}"_s;
        QTRY_VERIFY_WITH_TIMEOUT(writes(*storage, key, value), 15000);
        QCOMPARE(storage->read(key), value);
        QCOMPARE(storage->read(u"local.identity.ann"_s), std::nullopt);

        QVERIFY(writes(*storage, key, u"second"_s));
        QCOMPARE(storage->read(key), u"second"_s);
        QVERIFY(writes(*storage, u"local.identity.index"_s, u"[\"anna\"]"_s));

        storage->remove(key);
        QCOMPARE(storage->read(key), std::nullopt);
        QCOMPARE(storage->read(u"local.identity.index"_s), u"[\"anna\"]"_s);
        storage->remove(key);
    }

private:
    static void checkProtectedFiles() {
        const auto storage = systemCredentialStorage();
        const QString key = u"office.password"_s;
        QCOMPARE(storage->read(key), std::nullopt);
        storage->remove(key);

        storage->write(key, u"corr\u00e9ct horse"_s);
        storage->write(u"other"_s, u"kept"_s);
        QCOMPARE(storage->read(key), u"corr\u00e9ct horse"_s);
        QDir folder(QDir::homePath() + u"/.config/tolvane-services/credentials"_s);
        if (qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
            folder.setPath(qEnvironmentVariable("XDG_CONFIG_HOME") +
                           u"/tolvane-services/credentials"_s);
        for (const QFileInfo& file : folder.entryInfoList(QDir::Files)) {
            QFile stored(file.filePath());
            QVERIFY(stored.open(QIODevice::ReadOnly));
            const QByteArray bytes = stored.readAll();
            QVERIFY(!bytes.contains("horse") && !bytes.contains("kept"));
        }
        QCOMPARE(folder.entryList(QDir::Files).size(), 2);

        storage->write(key, u"second"_s);
        QCOMPARE(storage->read(key), u"second"_s);
        storage->remove(key);
        QCOMPARE(storage->read(key), std::nullopt);
        QCOMPARE(storage->read(u"other"_s), u"kept"_s);
        storage->remove(u"other"_s);
    }

    void startBus() {
        if (m_bus.state() != QProcess::NotRunning)
            return;
        QFile configuration(m_folder.filePath(u"session.conf"_s));
        QVERIFY(configuration.open(QIODevice::WriteOnly));
        configuration.write(QString::fromUtf8(busConfiguration).arg(m_folder.path()).toUtf8());
        configuration.close();
        m_bus.start(m_busDaemon, {u"--config-file="_s + configuration.fileName(),
                                  u"--print-address=1"_s, u"--nofork"_s});
        QVERIFY(m_bus.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(m_bus.canReadLine(), 10000);
        const QByteArray address = m_bus.readLine().trimmed();
        QVERIFY(!address.isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    }

    void startKeyring() {
        startBus();
        // The daemon keeps its keyring under the test's data folder and
        // creates it unlocked with the password read from its input.
        m_keyring.start(m_keyringDaemon,
                        {u"--unlock"_s, u"--components=secrets"_s, u"--foreground"_s});
        QVERIFY(m_keyring.waitForStarted());
        m_keyring.write(keyringPassword);
        m_keyring.closeWriteChannel();
    }

    QString m_busDaemon;
    QString m_keyringDaemon;
    QByteArray m_previousBusAddress;
    QTemporaryDir m_folder;
    QProcess m_bus;
    QProcess m_keyring;
};

TOLVANE_TEST_CLASS(SecretServiceCredentialStorageTest)
#include "secure_credential_storage_posix_test.moc"
