#pragma once

#include <QFuture>
#include <QString>

#include <functional>

class QObject;

namespace tolvane {

// How a print job ended, for the screen that asked for it.
struct PrintOutcome {
    enum Kind { printed, canceled, failed };
    Kind kind = printed;
    // The failure's display text; empty unless failed.
    QString failureText;
};

// Hands a print job's end to the receiver (see deliver()): true is printed,
// false canceled, a failure failed with its display text.
void deliverPrintOutcome(QObject* receiver, QFuture<bool> job,
                         std::function<void(const PrintOutcome&)> done);

} // namespace tolvane
