#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

#include <exception>
#include <type_traits>
#include <utility>

namespace tolvane {

// The failure a receiver gets for work that ended without a result and
// without an exception (canceled, or its promise dropped unfinished).
inline constexpr auto workCanceledSentence = u"The work was canceled before it finished.";
// The display text of a failure that is no exception of ours or the library's.
inline constexpr auto unknownFailureText = u"Unknown error";

// What a finished future failed with: the exception its work threw, the
// canceled state error when it ended without one, or none on success.
std::exception_ptr failureOf(const QFuture<void>& finished);

// Hands a future's value or failure to a receiving widget on the GUI thread,
// and only while that widget is alive. The watcher is the receiver's child:
// when the receiver is destroyed first, the watcher goes with it and the
// result is dropped without touching the dead widget. This is the one way
// screens take results from the executor (QFuture::then with a context
// object asserts in Qt 6.4 when the context dies first). Call it on the
// receiver's thread.
//
// onValue takes the value (nothing for QFuture<void>); onFailure takes the
// std::exception_ptr of what the work threw, or nothing at all. At most one
// of them runs, once.
template <typename T, typename OnValue, typename OnFailure>
void deliver(QObject* receiver, QFuture<T> future, OnValue onValue, OnFailure onFailure) {
    auto* watcher = new QFutureWatcher<T>(receiver);
    QObject::connect(
        watcher, &QFutureWatcherBase::finished, watcher,
        [watcher, onValue = std::move(onValue), onFailure = std::move(onFailure)]() mutable {
            watcher->deleteLater();
            QFuture<T> done = watcher->future();
            if (const std::exception_ptr failure = failureOf(QFuture<void>(done))) {
                if constexpr (std::is_invocable_v<OnFailure, std::exception_ptr>)
                    onFailure(failure);
                else
                    onFailure();
            } else if constexpr (std::is_void_v<T>) {
                onValue();
            } else {
                // Taken, not copied: a large result costs the GUI thread no copy
                // now and no release when the watcher goes.
                onValue(done.takeResult());
            }
        });
    watcher->setFuture(std::move(future));
}

// For work whose failure the receiver does not show (it was reported elsewhere
// or cannot happen): the value only.
template <typename T, typename OnValue>
void deliver(QObject* receiver, QFuture<T> future, OnValue onValue) {
    deliver(receiver, std::move(future), std::move(onValue), [] {});
}

// Hands each progress value of a running future to the receiver on the GUI
// thread, while the receiver lives; as deliver(), the watcher is its child.
template <typename T, typename OnProgress>
void followProgress(QObject* receiver, const QFuture<T>& future, OnProgress onProgress) {
    auto* watcher = new QFutureWatcher<T>(receiver);
    QObject::connect(watcher, &QFutureWatcherBase::progressValueChanged, watcher,
                     std::move(onProgress));
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, &QObject::deleteLater);
    watcher->setFuture(future);
}

// The display text of a delivered failure.
QString failureText(const std::exception_ptr& failure);

} // namespace tolvane
