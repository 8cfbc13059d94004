#include "backup/backup_scene.h"
#include "backup/restore_step_seam.h"
#include "platform/errors.h"
#include "support/file_bytes.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <optional>

#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

namespace {

#ifdef TOLVANE_TEST_SEAMS

// How the child's restore ended, as its exit status.
enum RestoreEnd { stoppedAfterStep = 0, finished = 1, failed = 2 };

// Runs the restore in a child process that ends right after the step, as a
// crash or a power cut would: no cleanup, no destructor and no undo runs.
int restoreCutAfter(RestoreStep step, const RestoreScene& scene) {
    const pid_t child = ::fork();
    if (child == 0) {
        int end = failed;
        try {
            restore_step_seam::stopAfter(step, [] { ::_exit(stoppedAfterStep); });
            restoreInto(scene.backup, scene.current.databasePath(), scene.current.keyStorePath());
            end = finished;
        } catch (...) {
        }
        ::_exit(end);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The data the next start opens, or nothing when it shows the failure screen.
std::optional<QStringList> dataOfNextStart(DataFolder& folder) {
    WindowsDatabaseKeyStore keyStore(folder.keyStorePath());
    LocalSqlCipherDatabase database(keyStore, [&] { return folder.databasePath(); });
    try {
        database.open();
    } catch (const TolvaneError&) {
        return std::nullopt;
    }
    database.close();
    return folder.dump();
}

QString keptFile(const QString& folder, const QString& pattern) {
    const QStringList found = QDir(folder).entryList({pattern});
    return found.size() == 1 ? folder + u'/' + found.first() : QString();
}

#endif

} // namespace

class InterruptedRestoreTest : public QObject {
    Q_OBJECT

private slots:
#ifdef TOLVANE_TEST_SEAMS
    void aRestoreCutAfterAnyStepLeavesDataTheNextStartOpens_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("opens");
        const auto row = [](const char* name, const char* before, RestoreStep step,
                            const char* opens) {
            QTest::newRow(name) << QString::fromLatin1(before) << int(step)
                                << QString::fromLatin1(opens);
        };
        row("the data kept beside", "readable", RestoreStep::previousDataKept, "current");
        row("the key marked as holding data", "readable", RestoreStep::keyMarkedUsed, "current");
        row("the restored copy in place", "readable", RestoreStep::restoredInPlace, "restored");
        row("a journal kept with the data", "journal", RestoreStep::journalKept, "current");
        row("in place, the journal kept", "journal", RestoreStep::restoredInPlace, "restored");
        // The data the unreadable key store belongs to never opened; the
        // failure screen, with its restore, comes back until the restore ends.
        row("the unreadable key store kept beside", "unreadable", RestoreStep::keyStoreKept,
            "nothing");
        row("a new key store in its place", "unreadable", RestoreStep::keyStoreReplaced, "nothing");
        row("the data kept beside, new key store", "unreadable", RestoreStep::previousDataKept,
            "nothing");
        row("the restored copy in place, new key store", "unreadable", RestoreStep::restoredInPlace,
            "restored");
    }

    // Whatever moment a crash or a power cut stops a restore at, the data
    // folder holds the old data or the restored data under the database's
    // name, the old data also under its before-restore name once it was kept,
    // and the next start never begins a new, empty business.
    void aRestoreCutAfterAnyStepLeavesDataTheNextStartOpens() {
        QFETCH(QString, before);
        QFETCH(int, step);
        QFETCH(QString, opens);
        RestoreScene scene;
        DataFolder& current = scene.current;
        const QString journal = current.databasePath() + u"-journal"_s;
        // Read before the damage: the dump needs the key store, and its open
        // would clear a journal that holds no transaction.
        const QStringList currentData = current.dump();
        if (before == u"unreadable"_s)
            QVERIFY(writeFileBytes(current.keyStorePath(), "not a key store"));
        if (before == u"journal"_s)
            QVERIFY(writeFileBytes(journal, "journal bytes"));
        const QByteArray databaseBytes = readFileBytes(current.databasePath());
        const QByteArray keyStoreBytes = readFileBytes(current.keyStorePath());

        QCOMPARE(restoreCutAfter(RestoreStep(step), scene), int(stoppedAfterStep));

        QVERIFY(QFile::exists(current.databasePath()));
        if (step >= int(RestoreStep::previousDataKept)) {
            const QString kept = keptFile(current.path, u"tolvane-before-restore-*.db"_s);
            QCOMPARE(readFileBytes(kept), databaseBytes);
        }
        if (before == u"unreadable"_s)
            QCOMPARE(
                readFileBytes(keptFile(current.path, u"tolvane-key-store-before-restore-*.dat"_s)),
                keyStoreBytes);
        if (before == u"journal"_s) {
            const QString kept = keptFile(current.path, u"tolvane-before-restore-*.db-journal"_s);
            QCOMPARE(readFileBytes(kept), QByteArray("journal bytes"));
            QVERIFY(!QFile::exists(journal));
        }

        const QByteArray databaseBeforeStart = readFileBytes(current.databasePath());
        const std::optional<QStringList> opened = dataOfNextStart(current);
        if (opens == u"nothing"_s) {
            QVERIFY(!opened);
            QCOMPARE(readFileBytes(current.databasePath()), databaseBeforeStart);
        } else {
            QVERIFY(opened);
            QCOMPARE(*opened, opens == u"current"_s ? currentData : scene.source.dump());
        }
    }
#endif
};

TOLVANE_TEST_CLASS(InterruptedRestoreTest)

#include "interrupted_restore_posix_test.moc"
