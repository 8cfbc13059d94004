#pragma once

#include "storage/sqlite_connection.h"

#include <exception>
#include <type_traits>

namespace tolvane {

// Whatever hands out the one open connection; throws the "not open" state
// error when there is none. Read again at every step of an operation.
class ConnectionSource {
public:
    virtual ~ConnectionSource() = default;
    virtual SqliteConnection& connection() = 0;
};

namespace transaction_detail {
void begin(ConnectionSource& source);
void commit(ConnectionSource& source);
// Rolls back when the connection is still there; otherwise throws the "not
// open" state error in place of the original failure.
void rollbackAfterFailure(ConnectionSource& source);
} // namespace transaction_detail

// Runs body(connection) inside "BEGIN IMMEDIATE;" ... "COMMIT;". On any failure
// the transaction is rolled back and the original exception rethrown
// unchanged. Never nest: code that runs inside a caller's transaction uses the
// connection directly.
template <typename Body>
decltype(auto) runInTransaction(ConnectionSource& source, Body&& body) {
    transaction_detail::begin(source);
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Body, SqliteConnection&>>) {
            body(source.connection());
            transaction_detail::commit(source);
        } else {
            auto result = body(source.connection());
            transaction_detail::commit(source);
            return result;
        }
    } catch (...) {
        transaction_detail::rollbackAfterFailure(source);
        throw;
    }
}

} // namespace tolvane
