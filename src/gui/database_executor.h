#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <functional>
#include <type_traits>

namespace tolvane {

// The one worker thread that owns every use of the database connection and
// every password derivation. Work runs strictly in submission order, so the
// statements of two operations never interleave and the GUI thread never
// waits. Failures reach the future as the exception that was thrown, so
// screens can catch StateError and friends in onFailed.
class DatabaseExecutor {
public:
    DatabaseExecutor() {
        m_pool.setMaxThreadCount(1);
        m_pool.setExpiryTimeout(-1);
    }
    ~DatabaseExecutor() { m_pool.waitForDone(); }
    DatabaseExecutor(const DatabaseExecutor&) = delete;
    DatabaseExecutor& operator=(const DatabaseExecutor&) = delete;

    template <typename Work>
    auto run(Work work) -> QFuture<std::invoke_result_t<Work>> {
        using Result = std::invoke_result_t<Work>;
        return QtConcurrent::run(&m_pool, [work = std::move(work)](QPromise<Result>& promise) mutable {
            try {
                if constexpr (std::is_void_v<Result>) {
                    work();
                } else {
                    promise.addResult(work());
                }
            } catch (...) {
                promise.setException(std::current_exception());
            }
        });
    }

    // As run(), for work that says how far it has come: it is handed a
    // function taking a percentage, which becomes the future's progress value
    // (range 0 to 100).
    template <typename Work>
    QFuture<void> runWithProgress(Work work) {
        return QtConcurrent::run(&m_pool, [work = std::move(work)](QPromise<void>& promise) mutable {
            promise.setProgressRange(0, 100);
            try {
                work(std::function<void(int)>(
                    [&promise](int percent) { promise.setProgressValue(percent); }));
            } catch (...) {
                promise.setException(std::current_exception());
            }
        });
    }

    // Waits until every submitted piece of work has run; for shutdown and tests.
    void waitForIdle() { m_pool.waitForDone(); }

private:
    QThreadPool m_pool;
};

} // namespace tolvane
