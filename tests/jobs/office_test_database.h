#pragma once

#include "storage/postgres_connection.h"
#include "storage/transaction.h"

#include <QStringList>

#include <memory>

namespace tolvane::test {

class TestDatabase;

// True when the store cases run on the throwaway PostgreSQL server the
// environment names (TOLVANE_TEST_ENGINE=postgresql, set by the postgresql
// CTest entries) instead of on an encrypted file.
bool storesOnServer();

// Every row of every table of an office database, table by table, each
// table's rows in text order: equal dumps mean nothing was written.
QStringList serverDump(DatabaseConnection& connection);

// An office database on the throwaway server, emptied and given the whole
// schema when made, so every case starts from the same empty database the
// file's cases start from.
class OfficeTestDatabase final : public DatabaseConnectionSource {
public:
    OfficeTestDatabase();
    ~OfficeTestDatabase() override;

    PostgresConnection& connection() override { return *m_connection; }

    QStringList dump() { return serverDump(*m_connection); }

private:
    std::unique_ptr<PostgresConnection> m_connection;
};

// What the stores of a case run on: the office database when the run asks
// for the server, otherwise the file.
DatabaseConnectionSource& engineSource(TestDatabase& file,
                                       const std::unique_ptr<OfficeTestDatabase>& office);

} // namespace tolvane::test
