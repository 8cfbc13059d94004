#include "gui/deliver.h"

#include "platform/errors.h"

namespace tolvane {

std::exception_ptr failureOf(const QFuture<void>& finished) {
    QFuture<void> future = finished;
    try {
        future.waitForFinished();
    } catch (...) {
        return std::current_exception();
    }
    // A canceled future holds no result: reading one would be undefined, and
    // for void work "nothing thrown" would read as success.
    if (future.isCanceled())
        return std::make_exception_ptr(StateError(QString::fromUtf16(workCanceledSentence)));
    return {};
}

QString failureText(const std::exception_ptr& failure) {
    if (!failure)
        return QString();
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return errorDisplayText(error);
    } catch (...) {
        return QString::fromUtf16(unknownFailureText);
    }
}

} // namespace tolvane
