#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace tolvane {

// Hands a future's value or failure to a receiving widget on the GUI thread,
// and only while that widget is alive. The watcher is the receiver's child:
// when the receiver is destroyed first, the watcher goes with it and the
// result is dropped without touching the dead widget. This is the one way
// screens take results from the executor (QFuture::then with a context
// object asserts in Qt 6.4 when the context dies first).
//
// onValue takes the value (nothing for QFuture<void>); onFailure takes the
// std::exception_ptr of what the work threw, or nothing at all.
template <typename T, typename OnValue, typename OnFailure>
void deliver(QObject* receiver, QFuture<T> future, OnValue onValue, OnFailure onFailure) {
    auto* watcher = new QFutureWatcher<T>(receiver);
    QObject::connect(
        watcher, &QFutureWatcherBase::finished, watcher,
        [watcher, onValue = std::move(onValue), onFailure = std::move(onFailure)]() mutable {
            watcher->deleteLater();
            QFuture<T> done = watcher->future();
            std::exception_ptr failure;
            if constexpr (std::is_void_v<T>) {
                try {
                    done.waitForFinished();
                } catch (...) {
                    failure = std::current_exception();
                }
                if (!failure) {
                    onValue();
                    return;
                }
            } else {
                std::optional<T> value;
                try {
                    value.emplace(done.result());
                } catch (...) {
                    failure = std::current_exception();
                }
                if (!failure) {
                    onValue(std::move(*value));
                    return;
                }
            }
            if constexpr (std::is_invocable_v<OnFailure, std::exception_ptr>)
                onFailure(failure);
            else
                onFailure();
        });
    watcher->setFuture(std::move(future));
}

// For work whose failure the receiver does not show (it was reported elsewhere
// or cannot happen): the value only.
template <typename T, typename OnValue>
void deliver(QObject* receiver, QFuture<T> future, OnValue onValue) {
    deliver(receiver, std::move(future), std::move(onValue), [] {});
}

// The display text of a delivered failure.
QString failureText(const std::exception_ptr& failure);

} // namespace tolvane
