#include "support/test_registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

namespace tolvane::test {
namespace {

std::vector<TestFactory>& factories() {
    static std::vector<TestFactory> list;
    return list;
}

ApplicationFactory& applicationFactory() {
    static ApplicationFactory factory = [](int& argc, char** argv) {
        return std::make_unique<QCoreApplication>(argc, argv);
    };
    return factory;
}

// No test may touch a real user folder: every per-user location points into
// one temporary folder for the whole run.
void isolateUserFolders(const QString& root) {
    for (const char* name : {"HOME", "APPDATA", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                             "XDG_RUNTIME_DIR"}) {
        const QString folder = root + u'/' + QString::fromLatin1(name).toLower();
        QDir().mkpath(folder);
        qputenv(name, folder.toLocal8Bit());
    }
    // Nor the user's keyring: the session bus address leads nowhere.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(root) + "/no-session-bus");
    QFile::setPermissions(root + QStringLiteral("/xdg_runtime_dir"), QFileDevice::ReadOwner |
                                                             QFileDevice::WriteOwner |
                                                             QFileDevice::ExeOwner);
}

} // namespace

bool registerTestClass(TestFactory factory) {
    factories().push_back(std::move(factory));
    return true;
}

bool useApplicationFactory(ApplicationFactory factory) {
    applicationFactory() = std::move(factory);
    return true;
}

} // namespace tolvane::test

int main(int argc, char** argv) {
    QTemporaryDir userRoot;
    if (!userRoot.isValid()) return 2;
    tolvane::test::isolateUserFolders(userRoot.path());
    // TOLVANE_TEST_CLASS=Name (or Name,Other) runs those test classes alone; the arguments go to
    // each as usual.
    const QList<QByteArray> onlyClasses = qgetenv("TOLVANE_TEST_CLASS").split(',');
    const auto application = tolvane::test::applicationFactory()(argc, argv);
    int failures = 0;
    for (const auto& factory : tolvane::test::factories()) {
        const auto testObject = factory();
        if (!onlyClasses.front().isEmpty() &&
            !onlyClasses.contains(QByteArray(testObject->metaObject()->className())))
            continue;
        failures += QTest::qExec(testObject.get(), argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
