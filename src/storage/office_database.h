#pragma once

#include "storage/application_database.h"
#include "storage/postgres_connection.h"
#include "storage/transaction.h"

#include <functional>
#include <memory>

namespace tolvane {

// Told, on the thread that ran the statement, when the server stops or
// starts answering: false after a statement or a connect failed because the
// server cannot be reached, true after the next one that reached it.
using ServerReachability = std::function<void(bool reachable)>;

// The office's server as a desk's stores reach it: one connection, made at
// its first use and made again after a failed attempt, so a desk that started
// while the server was away works once it is back. A connection refused by
// the server fails with the one sentence that says why; a database without
// the current schema is refused as the check of the connection refuses it.
class OfficeDatabase final : public ApplicationDatabase, public DatabaseConnectionSource {
public:
    explicit OfficeDatabase(PostgresSettings settings, ServerReachability reachability = {});
    ~OfficeDatabase() override;

    DatabaseConnection& connection() override;
    const PostgresSettings& settings() const { return m_settings; }

private:
    class WatchedConnection;

    void reportReachable(bool reachable);

    PostgresSettings m_settings;
    ServerReachability m_reachability;
    bool m_reachable = true;
    std::unique_ptr<WatchedConnection> m_connection;
};

} // namespace tolvane
