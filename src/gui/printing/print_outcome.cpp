#include "gui/printing/print_outcome.h"

#include "gui/deliver.h"

namespace tolvane {

void deliverPrintOutcome(QObject* receiver, QFuture<bool> job,
                         std::function<void(const PrintOutcome&)> done) {
    deliver(
        receiver, std::move(job),
        [done](bool printed) {
            done({printed ? PrintOutcome::printed : PrintOutcome::canceled, QString()});
        },
        [done](std::exception_ptr failure) {
            done({PrintOutcome::failed, failureText(failure)});
        });
}

} // namespace tolvane
