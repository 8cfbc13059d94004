#pragma once

#include "storage/postgres_connection.h"

#include <QString>

#include <memory>

namespace tolvane::test {

// Why the server cases cannot run here, or an empty text when they can: the
// environment must name a PostgreSQL server (pg_virtualenv exports PGHOST,
// PGPORT, PGUSER, PGPASSWORD and PGDATABASE) and say that it was made for the
// run (TOLVANE_THROWAWAY_POSTGRESQL), since the cases empty it.
QString throwawayServerUnavailableReason();

// Stops or starts the throwaway cluster pg_virtualenv made ("regress"), as a
// server going away under its desks would; true when that worked.
bool controlThrowawayServer(const QString& action);

// The throwaway server the environment names, its database emptied once when
// this is made.
class ThrowawayServer {
public:
    ThrowawayServer();
    std::unique_ptr<PostgresConnection> connect() const;
    const PostgresSettings& settings() const { return m_settings; }

private:
    PostgresSettings m_settings;
};

} // namespace tolvane::test
