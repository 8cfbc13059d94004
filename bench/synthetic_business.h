#pragma once

#include "repository/sqlcipher_customer_job_repository.h"
#include "synthetic_appointments.h"

#include <QStringList>

#include <cstdint>
#include <functional>
#include <random>

namespace tolvane::bench {

// Words the generated records are made of; the benchmarks search for them.
struct SyntheticVocabulary {
    static const QStringList& firstNames();
    static const QStringList& lastNames();
};

// The job number of the index-th generated job (from zero).
QString syntheticJobNumber(std::int64_t index);

// Builds a business of jobCount jobs through the repository's own operations:
// about one customer per two jobs, each with a billing address (the service
// address or one of its own), further properties for returning customers,
// appointments with their history as SyntheticScheduler tells, and one or two
// further history entries per job. The repository must run on `clock`. The
// same seed gives the same business, up to identifiers. jobDone runs after
// each job's writes.
void generateBusiness(SqlCipherCustomerJobRepository& repository, StoryClock& clock,
                      std::int64_t jobCount, const std::function<void()>& jobDone,
                      std::uint64_t seed = 20250305);

// Records for one more customer with a job at a property that is also the
// billing address, for write benchmarks; numbered after everything
// generateBusiness made.
class SyntheticBundles {
public:
    explicit SyntheticBundles(std::int64_t firstJobIndex, std::uint64_t seed = 7);
    JobBundle next();

private:
    std::mt19937_64 m_random;
    std::int64_t m_nextJobIndex;
};

} // namespace tolvane::bench
