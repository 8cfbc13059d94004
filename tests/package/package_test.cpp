#include "support/file_bytes.h"
#include "support/scoped_user_folders.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;
using tolvane::test::ScopedUserFolders;

namespace {

// Runs a tool to its end; its output, or a failure naming what it printed.
QString runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return u"FAILED: "_s + program + u' ' + arguments.join(u' ') + u'\n' +
               QString::fromLocal8Bit(process.readAll());
    return QString::fromLocal8Bit(process.readAll());
}

const QStringList installedFiles = {
    u"usr/bin/tolvane-services"_s,
    u"usr/lib/tolvane-services/tolvane"_s,
    u"usr/lib/tolvane-services/MaterialIcons-Regular.ttf"_s,
    u"usr/share/applications/tolvane-services.desktop"_s,
    u"usr/share/icons/hicolor/scalable/apps/tolvane-services.svg"_s,
};

} // namespace

// Installs and packs the program this build made, as a user's machine gets it.
class PackageTest : public QObject {
    Q_OBJECT

private slots:
    void theInstalledProgramStartsFromWhereADesktopFindsIt() {
        ScopedUserFolders folders;
        const QString prefix = folders.path(u"install/usr"_s);
        const QString output =
            runTool(QStringLiteral(TOLVANE_CMAKE),
                    {u"--install"_s, QStringLiteral(TOLVANE_BUILD_DIR), u"--prefix"_s, prefix});
        QVERIFY2(!output.startsWith(u"FAILED"_s), qPrintable(output));
        for (const QString& file : installedFiles)
            QVERIFY2(QFileInfo::exists(folders.path(u"install/"_s + file)), qPrintable(file));
        const QFileInfo command(prefix + u"/bin/tolvane-services"_s);
        QVERIFY(command.isSymLink());
        QCOMPARE(command.canonicalFilePath(),
                 QFileInfo(prefix + u"/lib/tolvane-services/tolvane"_s).canonicalFilePath());
        const QByteArray entry = tolvane::test::readFileBytes(
            prefix + u"/share/applications/tolvane-services.desktop"_s);
        QVERIFY(entry.contains("\nExec=tolvane-services\n"));
        QVERIFY(entry.contains("\nIcon=tolvane-services\n"));

        // Started by its command, it finds its marker beside the program's
        // real location and opens the data there.
        const QString data = folders.path(u"data"_s);
        QVERIFY(tolvane::test::writeFileBytes(
            prefix + u"/lib/tolvane-services/tolvane-database-root.txt"_s, data.toUtf8()));
        QProcess program;
        program.start(command.filePath(), {});
        QVERIFY(program.waitForStarted(60000));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(data + u"/tolvane.db"_s).size() > 0, 60000);
        QCOMPARE(program.state(), QProcess::Running);
        program.kill();
        QVERIFY(program.waitForFinished(60000));
    }

    void thePackageHoldsTheProgramAndDependsOnWhatItLinks() {
        ScopedUserFolders folders;
        const QString output = runTool(QStringLiteral(TOLVANE_CPACK),
                                       {u"-G"_s, u"DEB"_s, u"--config"_s,
                                        QStringLiteral(TOLVANE_BUILD_DIR "/CPackConfig.cmake"),
                                        u"-B"_s, folders.root()});
        QVERIFY2(!output.startsWith(u"FAILED"_s), qPrintable(output));
        const QStringList packages =
            QDir(folders.root()).entryList({u"tolvane-services_*.deb"_s}, QDir::Files);
        QCOMPARE(packages.size(), 1);
        const QString package = folders.path(packages.first());

        const QString contents = runTool(u"dpkg-deb"_s, {u"--contents"_s, package});
        for (const QString& file : installedFiles)
            QVERIFY2(contents.contains(u"./"_s + file), qPrintable(file));
        const QString depends = runTool(u"dpkg-deb"_s, {u"--field"_s, package, u"Depends"_s});
        for (const QString& library :
             {u"libqt6widgets6"_s, u"libqt6pdfwidgets6"_s, u"libsqlcipher"_s, u"libssl3"_s})
            QVERIFY2(depends.contains(library), qPrintable(depends));
    }
};

TOLVANE_TEST_CLASS(PackageTest)
#include "package_test.moc"
