#pragma once

#include "repository/sqlcipher_customer_job_repository.h"

#include <cstdint>
#include <random>

namespace tolvane::bench {

// The clock of a generated business: the generator moves it to the moment of
// each change, so visits close and cancel when the story says rather than
// when the generator happens to run.
class StoryClock final : public Clock {
public:
    Instant now() const override { return m_now; }
    void set(Instant now) { m_now = now; }

private:
    Instant m_now{};
};

// Saves each generated job the way staff would have, through the
// repository's own operations: the job's final status decides its story.
// Deferred jobs were never booked or had their visit canceled; the others
// were booked into a period a few days after they came in (a quarter of them
// moved once), scheduled ones are still waiting, and the rest had their visit
// closed, completed and canceled jobs then changing status on the job.
class SyntheticScheduler {
public:
    SyntheticScheduler(SqlCipherCustomerJobRepository& repository, StoryClock& clock,
                       std::uint64_t seed);

    void save(const JobBundle& bundle, const Customer& customer);

private:
    std::int64_t number(std::int64_t below) {
        return std::int64_t(m_random() % std::uint64_t(below));
    }
    // A visit on a day after `after`, marked as an override when its period
    // is already full, as the screens do after asking.
    Appointment book(const QString& jobId, Instant at, QDate after);
    void changeStatus(const Customer& customer, Job job, int status, Instant at);

    SqlCipherCustomerJobRepository& m_repository;
    StoryClock& m_clock;
    std::mt19937_64 m_random;
};

} // namespace tolvane::bench
