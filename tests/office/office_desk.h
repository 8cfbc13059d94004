#pragma once

#include "billing/billing_entry.h"
#include "repository/sqlcipher_customer_job_repository.h"
#include "storage/postgres_connection.h"
#include "storage/throwaway_server.h"
#include "storage/transaction.h"
#include "support/fixed_clock.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <string_view>

namespace tolvane::test {

// One desk of the office: its own connection to the server, the system's
// clock and the business repository, signed in as its own user.
class OfficeDesk final : public DatabaseConnectionSource {
public:
    OfficeDesk(const ThrowawayServer& server, const QString& userId);

    PostgresConnection& connection() override { return *m_connection; }
    SqlCipherCustomerJobRepository& repository() { return m_repository; }

    // The single integer a counting query yields in its column "value".
    std::int64_t count(std::string_view sql, const SqlParams& params = {});
    // A query's rows, each as the compact JSON of its columns.
    QStringList rows(std::string_view sql, const SqlParams& params = {});

private:
    std::unique_ptr<PostgresConnection> m_connection;
    SystemClock m_clock;
    SqlCipherCustomerJobRepository m_repository;
};

// A staff charge to the paying agency of the job, on the day, made now.
BillingEntry agencyCharge(const QString& entryId, const QString& jobId, QDate day,
                          std::int64_t amountCents);

// A small business with rows in every table, written through a desk's
// repository as a desk writes them, with the texts a copy most easily spoils,
// and one account.
void writeSmallBusiness(DatabaseConnectionSource& database, FixedClock& clock);

} // namespace tolvane::test
