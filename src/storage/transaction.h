#pragma once

#include "platform/errors.h"
#include "storage/sqlite_connection.h"

#include <exception>
#include <type_traits>

namespace tolvane {

// Whatever hands out the one open connection, on either engine; throws the
// "not open" state error when there is none. Read again at every step of an
// operation.
class DatabaseConnectionSource {
public:
    virtual ~DatabaseConnectionSource() = default;
    virtual DatabaseConnection& connection() = 0;
};

// The same for the file: what only the file can do (backup, export, keys,
// migrations) takes its connection from here.
class ConnectionSource : public DatabaseConnectionSource {
public:
    SqliteConnection& connection() override = 0;
};

// How often a write transaction runs on a server before it gives up losing to
// other desks' transactions.
inline constexpr int writeTransactionAttempts = 8;
inline constexpr char16_t writeConflictSentence[] =
    u"Other desks kept changing the same records, so this change was not saved. Try again.";

namespace transaction_detail {
void begin(DatabaseConnection& connection);
void commit(DatabaseConnection& connection);
// Rolls back when a transaction is still open; never throws, since the
// caller's failure is what matters.
void rollbackAfterFailure(DatabaseConnection& connection);
// True when the failure only lost to a concurrent transaction, so the whole
// body may run again on a fresh snapshot.
bool lostToConcurrentWrite(const DatabaseConnection& connection, const DatabaseError& error);
[[noreturn]] void failAfterRepeatedConflicts();
// Waits a random while, longer after each lost attempt, so that desks that
// keep colliding run one after another instead of colliding again at once.
void waitBeforeRunningAgain(int attempt);
void beginReading(DatabaseConnection& connection);

// The one write-transaction loop. connectionAt() is asked again at every step
// and may throw (the "not open" error), which then replaces the failure.
template <typename Connection, typename ConnectionAt, typename Body>
decltype(auto) run(ConnectionAt&& connectionAt, Body& body) {
    for (int attempt = 1;; ++attempt) {
        begin(connectionAt());
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<Body&, Connection&>>) {
                body(connectionAt());
                commit(connectionAt());
                return;
            } else {
                auto result = body(connectionAt());
                commit(connectionAt());
                return result;
            }
        } catch (const DatabaseError& error) {
            Connection& connection = connectionAt();
            rollbackAfterFailure(connection);
            if (!lostToConcurrentWrite(connection, error))
                throw;
            if (attempt == writeTransactionAttempts)
                failAfterRepeatedConflicts();
            waitBeforeRunningAgain(attempt);
        } catch (...) {
            rollbackAfterFailure(connectionAt());
            throw;
        }
    }
}
} // namespace transaction_detail

// Runs body(connection) inside one write transaction: "BEGIN IMMEDIATE;" ...
// "COMMIT;" on SQLite. On any failure the transaction is rolled back and the
// original exception rethrown unchanged. Never nest: code that runs inside a
// caller's transaction uses the connection directly.
template <typename Body> decltype(auto) runInTransaction(ConnectionSource& source, Body&& body) {
    return transaction_detail::run<SqliteConnection>(
        [&]() -> SqliteConnection& { return source.connection(); }, body);
}

// The same on any engine. On PostgreSQL the transaction is SERIALIZABLE and a
// body that loses to another desk's transaction (serialization failure or
// deadlock) is rolled back and run again, up to writeTransactionAttempts
// times in all; then writeConflictSentence is thrown as a state error. The
// body must therefore do database work only. SQLite never runs it twice.
template <typename Body>
decltype(auto) runInTransaction(DatabaseConnectionSource& source, Body&& body) {
    return transaction_detail::run<DatabaseConnection>(
        [&]() -> DatabaseConnection& { return source.connection(); }, body);
}

template <typename Body>
decltype(auto) runInTransaction(DatabaseConnection& connection, Body&& body) {
    return transaction_detail::run<DatabaseConnection>(
        [&]() -> DatabaseConnection& { return connection; }, body);
}

// Runs body(connection), which only reads, as reads of one moment: on a
// server nothing another desk commits meanwhile reaches any of its reads, so
// figures read by separate statements agree. The file reads in one
// transaction too. Never nest.
template <typename Body>
decltype(auto) readAtOneMoment(DatabaseConnection& connection, Body&& body) {
    transaction_detail::beginReading(connection);
    try {
        decltype(auto) result = body(connection);
        transaction_detail::commit(connection);
        return result;
    } catch (...) {
        transaction_detail::rollbackAfterFailure(connection);
        throw;
    }
}

} // namespace tolvane
