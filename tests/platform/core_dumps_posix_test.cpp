#include "platform/core_dumps.h"
#include "support/test_registry.h"

#include <QTest>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

using namespace tolvane;

class CoreDumpsTest : public QObject {
    Q_OBJECT

private slots:
    // In a child, so the test process keeps its own settings.
    void aCrashOfTheProgramWritesNoCoreDump() {
        const pid_t child = ::fork();
        if (child == 0) {
            disableCoreDumps();
            rlimit limit{};
            bool off =
                ::getrlimit(RLIMIT_CORE, &limit) == 0 && limit.rlim_cur == 0 && limit.rlim_max == 0;
#ifdef __linux__
            off = off && ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0;
#endif
            ::_exit(off ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }
};

TOLVANE_TEST_CLASS(CoreDumpsTest)
#include "core_dumps_posix_test.moc"
