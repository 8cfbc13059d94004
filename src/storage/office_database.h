#pragma once

#include "storage/application_database.h"
#include "storage/postgres_connection.h"
#include "storage/transaction.h"

#include <memory>

namespace tolvane {

// The office's server as a desk's stores reach it: one connection, made at
// its first use and made again after a failed attempt, so a desk that started
// while the server was away works once it is back. A connection refused by
// the server fails with the one sentence that says why; a database without
// the current schema is refused as the check of the connection refuses it.
class OfficeDatabase final : public ApplicationDatabase, public DatabaseConnectionSource {
public:
    explicit OfficeDatabase(PostgresSettings settings);
    ~OfficeDatabase() override;

    DatabaseConnection& connection() override;
    const PostgresSettings& settings() const { return m_settings; }

private:
    PostgresSettings m_settings;
    std::unique_ptr<PostgresConnection> m_connection;
};

} // namespace tolvane
