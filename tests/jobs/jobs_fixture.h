#pragma once

#include "repository/sqlcipher_customer_job_repository.h"
#include "support/fixed_clock.h"
#include "support/test_database.h"

#include <QString>

#include <cstdint>
#include <string_view>

namespace tolvane::test {

inline constexpr auto actingUserId = u"user-ada";

// A repository over a fresh encrypted database, with a fixed clock and an
// acting user.
struct JobsFixture {
    JobsFixture();

    // The single integer a counting query yields.
    std::int64_t count(std::string_view sql, const SqlParams& params = {});

    TestDatabase database;
    FixedClock clock;
    SqlCipherCustomerJobRepository repository;
};

// Records filled with plausible values; tests override what they look at.
Customer customerRecord(const QString& customerId, const QString& firstName,
                        const QString& lastName, Instant at = instant(u"2025-01-10T09:00:00Z"));
Address addressRecord(const QString& addressId, const QString& line1, const QString& city,
                      Instant at = instant(u"2025-01-10T09:00:00Z"));
// A job at its service address whose billing copy is the same address.
Job jobRecord(const QString& jobId, const Customer& customer, const QString& jobNumber,
              const Address& service, Instant at = instant(u"2025-01-10T09:00:00Z"));

// A new customer whose one address is both its billing address and its
// default "Home" property, with one job there.
JobBundle newCustomerBundle(const Customer& customer, const Address& address, const Job& job);

// Ada Lovelace, and her home as a service address.
inline const Customer ada =
    customerRecord(QStringLiteral("c-ada"), QStringLiteral("Ada"), QStringLiteral("Lovelace"));
inline const Address home = addressRecord(QStringLiteral("a-home"), QStringLiteral("12 Elm St"),
                                          QStringLiteral("Springfield"));

} // namespace tolvane::test
