#pragma once

#include "gui/database_executor.h"

#include <QSemaphore>

#include <atomic>
#include <memory>

namespace tolvane::test {

// Holds the executor's one worker until released: work submitted meanwhile
// waits, so a screen's busy state can be looked at and a screen can be closed
// before its result arrives. Release may come from any thread; the hold is
// released at the latest when it goes.
class ExecutorHold {
public:
    explicit ExecutorHold(DatabaseExecutor& executor) {
        executor.run([gate = m_gate] { gate->acquire(); });
    }
    ~ExecutorHold() { release(); }
    ExecutorHold(const ExecutorHold&) = delete;
    ExecutorHold& operator=(const ExecutorHold&) = delete;

    void release() {
        if (!m_released.exchange(true))
            m_gate->release();
    }

private:
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>();
    std::atomic<bool> m_released = false;
};

} // namespace tolvane::test
