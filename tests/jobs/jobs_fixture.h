#pragma once

#include "office_test_database.h"
#include "repository/sqlcipher_customer_job_repository.h"
#include "support/fixed_clock.h"
#include "support/test_database.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <string_view>

namespace tolvane::test {

inline constexpr auto actingUserId = u"user-ada";

// A repository over a fresh database, with a fixed clock and an acting user:
// an encrypted file, or an office database on the throwaway server when the
// run is on the server (storesOnServer()).
struct JobsFixture {
    JobsFixture();

    // The connection of the engine the repository runs on.
    DatabaseConnection& connection();
    // The single integer a counting query yields in its column "value", on
    // that engine.
    std::int64_t count(std::string_view sql, const SqlParams& params = {});
    // The rows of a query on that engine, each as its compact JSON image.
    QStringList rowImages(std::string_view sql);
    // The whole stored state of that engine: equal dumps mean nothing was
    // written.
    QStringList dump();
    // A trigger of the case's own on that engine, standing for a failure or
    // a concurrent write the stores must survive. `when` reads as in
    // "AFTER INSERT ON appointment"; the body is spelled for each engine: on
    // the file the statements between BEGIN and END, on the server those of
    // a PL/pgSQL block.
    void addTrigger(std::string_view name, std::string_view when, std::string_view fileBody,
                    std::string_view serverBody);

    // The file. On the server the repository does not use it: cases that
    // look at it directly run on the file only.
    TestDatabase database;
    std::unique_ptr<OfficeTestDatabase> office;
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
