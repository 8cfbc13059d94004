/*
 * Checks how deliver() brings a future's outcome back to a QObject: a value goes to the first
 * handler, a failure to the second, and neither is called once the receiver is gone. The
 * table-driven test feeds it futures that finishedFuture has already ended in a chosen way, while
 * the others run work on a DatabaseExecutor. Handlers only record their calls in locals, which are
 * compared after the event loop has had its turn.
 */
#include "gui/deliver.h"
#include "gui_fixture.h"
#include "platform/errors.h"
#include "support/test_registry.h"

#include <QPromise>
#include <QTest>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

namespace {

// The last two both end as a canceled future, one through its promise and one through the future
// itself, and are expected to read the same.
enum class Outcome { value, stateError, foreignException, dropped, canceled };

// A finished future of the given outcome, made on this thread.
QFuture<int> finishedFuture(Outcome outcome) {
    QPromise<int> promise;
    QFuture<int> future = promise.future();
    promise.start();
    switch (outcome) {
    case Outcome::value:
        promise.addResult(7);
        break;
    case Outcome::stateError:
        promise.setException(std::make_exception_ptr(StateError(u"Broken."_s)));
        break;
    case Outcome::foreignException:
        // An int is not derived from std::exception and so has no what() to show; the expected
        // text falls back to "Unknown error".
        promise.setException(std::make_exception_ptr(42));
        break;
    case Outcome::dropped:
        // A promise that goes unfinished leaves its future canceled.
        return future;
    case Outcome::canceled:
        future.cancel();
        break;
    }
    // Reached by the cases that break. Without it they too would leave an unfinished promise
    // behind and end up canceled.
    promise.finish();
    return future;
}

} // namespace

Q_DECLARE_METATYPE(Outcome)

class DeliverTest : public QObject {
    Q_OBJECT

private slots:
    void handsTheOutcomeToALiveReceiver_data() {
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("delivered");
        // A canceled future carries no exception of its own, yet the failure handler is still owed
        // one with a readable text.
        const QString canceled = u"failure: Bad state: The work was canceled before it finished."_s;
        QTest::newRow("value") << Outcome::value << u"value: 7"_s;
        QTest::newRow("state error") << Outcome::stateError << u"failure: Bad state: Broken."_s;
        QTest::newRow("no std::exception")
            << Outcome::foreignException << u"failure: Unknown error"_s;
        QTest::newRow("promise dropped unfinished") << Outcome::dropped << canceled;
        QTest::newRow("canceled") << Outcome::canceled << canceled;
    }

    void handsTheOutcomeToALiveReceiver() {
        QFETCH(Outcome, outcome);
        QFETCH(QString, delivered);
        QObject receiver;
        QStringList calls;
        deliver(
            &receiver, finishedFuture(outcome),
            [&calls](int value) { calls << u"value: "_s + QString::number(value); },
            [&calls](std::exception_ptr error) { calls << u"failure: "_s + failureText(error); });
        // Never at once: the receiver is still inside whatever asked for the work.
        QVERIFY(calls.isEmpty());
        QTRY_COMPARE(calls, QStringList{delivered});
        // The watcher goes once it has delivered.
        QTRY_VERIFY(receiver.children().isEmpty());
        // Another round of events gives a second delivery the chance to arrive; for the value row
        // the list must still be just "value: 7".
        QCoreApplication::processEvents();
        QCOMPARE(calls, QStringList{delivered});
    }

    void voidWorkTakesAFailureHandlerWithoutArguments_data() {
        QTest::addColumn<bool>("fails");
        QTest::newRow("succeeds") << false;
        QTest::newRow("throws") << true;
    }

    void voidWorkTakesAFailureHandlerWithoutArguments() {
        QFETCH(bool, fails);
        DatabaseExecutor executor;
        QObject receiver;
        int succeeded = 0;
        int failed = 0;
        deliver(
            &receiver, executor.run([fails] {
                if (fails)
                    throw StateError(u"Broken."_s);
            }),
            [&succeeded] { ++succeeded; }, [&failed] { ++failed; });
        // The sum reaches 1 whichever handler runs, so the wait ends in both rows, and the next
        // line tells which one it was.
        QTRY_COMPARE(succeeded + failed, 1);
        QCOMPARE(failed, fails ? 1 : 0);
    }

    // The receiver goes while its work is still held on the worker: the work
    // runs to its end and its result touches nothing.
    void dropsTheResultOfAReceiverThatIsGone() {
        DatabaseExecutor executor;
        // Written on the worker and read on the test's thread, hence atomic.
        std::atomic<bool> ran = false;
        int calls = 0;
        {
            // Has to come before the work is queued and outlast the receiver's reset, or the
            // result could be delivered while the receiver still lives.
            ExecutorHold hold(executor);
            auto receiver = std::make_unique<QObject>();
            deliver(
                receiver.get(), executor.run([&ran] {
                    ran = true;
                    return 7;
                }),
                [&calls](int) { ++calls; }, [&calls] { ++calls; });
            // Both handlers add to the same counter, so a zero at the end rules out a success and
            // a failure alike.
            receiver.reset();
        }
        finishPendingWork(executor);
        QVERIFY(ran);
        QCOMPARE(calls, 0);
    }

    // A null exception pointer gives empty text, not the "Unknown error" of an exception it cannot
    // read.
    void aFailureThatIsNoneHasNoText() { QCOMPARE(failureText(nullptr), QString()); }
};

TOLVANE_TEST_CLASS(DeliverTest)
#include "deliver_test.moc"
