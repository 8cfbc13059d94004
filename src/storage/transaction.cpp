#include "storage/transaction.h"

namespace tolvane::transaction_detail {

void begin(ConnectionSource& source) { source.connection().execute("BEGIN IMMEDIATE;"); }

void commit(ConnectionSource& source) { source.connection().execute("COMMIT;"); }

void rollbackAfterFailure(ConnectionSource& source) {
    SqliteConnection& connection = source.connection();
    // A failed COMMIT may already have ended the transaction; the caller's
    // failure is what matters, never a rollback complaint.
    if (connection.inTransaction()) {
        try {
            connection.execute("ROLLBACK;");
        } catch (...) {
        }
    }
}

} // namespace tolvane::transaction_detail
