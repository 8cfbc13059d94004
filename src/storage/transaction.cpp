#include "storage/transaction.h"

#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;

namespace tolvane::transaction_detail {

void begin(DatabaseConnection& connection) {
    // SQLite takes the write lock at once, before any read of the operation.
    // A server lets desks run side by side and proves afterwards that the
    // result is one they could have reached one after another.
    switch (connection.engine()) {
    case DatabaseEngine::sqlite:
        connection.execute("BEGIN IMMEDIATE;");
        return;
    case DatabaseEngine::postgresql:
        connection.execute("BEGIN ISOLATION LEVEL SERIALIZABLE;");
        return;
    }
}

void beginReading(DatabaseConnection& connection) {
    // The server's snapshot is taken at the first read and held to the end.
    switch (connection.engine()) {
    case DatabaseEngine::sqlite:
        connection.execute("BEGIN;");
        return;
    case DatabaseEngine::postgresql:
        connection.execute("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY;");
        return;
    }
}

void commit(DatabaseConnection& connection) {
    connection.execute("COMMIT;");
}

void rollbackAfterFailure(DatabaseConnection& connection) {
    // A failed COMMIT may already have ended the transaction; the caller's
    // failure is what matters, never a rollback complaint.
    if (connection.inTransaction()) {
        try {
            connection.execute("ROLLBACK;");
        } catch (...) {
        }
    }
}

bool lostToConcurrentWrite(const DatabaseConnection& connection, const DatabaseError& error) {
    // serialization_failure and deadlock_detected: the server rolled this
    // transaction back so another could finish; nothing of it remains.
    return connection.engine() == DatabaseEngine::postgresql &&
           (error.sqlState() == u"40001"_s || error.sqlState() == u"40P01"_s);
}

void failAfterRepeatedConflicts() {
    refuse(writeConflictSentence);
}

void waitBeforeRunningAgain(int attempt) {
    constexpr std::chrono::milliseconds firstLongest(25);
    constexpr std::chrono::milliseconds longest(400);
    const auto bound = std::min(longest, firstLongest * (1 << std::min(attempt - 1, 8)));
    std::this_thread::sleep_for(std::chrono::milliseconds(
        QRandomGenerator::global()->bounded(static_cast<int>(bound.count()) + 1)));
}

} // namespace tolvane::transaction_detail
