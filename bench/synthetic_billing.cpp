#include "synthetic_billing.h"
#include "repository/sqlcipher_customer_job_repository.h"
#include "storage/calendar_date.h"
#include "storage/identifier.h"

#include <chrono>
#include <random>

using namespace Qt::StringLiterals;
using namespace std::chrono;

namespace tolvane::bench {
namespace {

class SteppingClock final : public Clock {
public:
    Instant now() const override { return m_now; }
    void set(Instant now) { m_now = now; }

private:
    Instant m_now;
};

struct GeneratedJob {
    QString jobId;
    bool hasAgency = false;
    Instant createdAt;
};

} // namespace

void generateBilling(LocalSqlCipherDatabase& database, const std::function<void()>& jobDone,
                     std::uint64_t seed) {
    SteppingClock clock;
    SqlCipherCustomerJobRepository repository(database, clock);
    repository.setActingUser(u"benchmark-generator"_s);
    std::mt19937_64 random(seed);
    const auto chance = [&](int percent) { return int(random() % 100) < percent; };
    const auto cents = [&](std::int64_t from, std::int64_t span) {
        return from + std::int64_t(random() % std::uint64_t(span));
    };

    const auto jobs = database.connection().queryAll(
        "SELECT job_id, contract_source, created_at FROM job ORDER BY created_at, job_id;", {},
        [](const SqlRow& row) {
            return GeneratedJob{row.text("job_id"),
                                !row.text("contract_source").trimmed().isEmpty(),
                                parseInstant(row.text("created_at"))};
        });
    for (const GeneratedJob& job : jobs) {
        clock.set(job.createdAt + days{1});
        const auto book = [&](BillingAccount account, const QString& category, std::int64_t amount,
                              bool taxable) {
            const Instant at = clock.now();
            repository.saveBillingEntry(BillingEntry{
                .entryId = newIdentifier(),
                .jobId = job.jobId,
                .entryDate = localCalendarDate(at),
                .account = account,
                .category = category,
                .description = u"Visit %1"_s.arg(cents(1, 9)),
                .amountCents = amount,
                .costCents = cents(0, 4000),
                .reference = QString(),
                .taxable = taxable,
                .createdAt = at,
                .updatedAt = at,
            });
            clock.set(at + minutes{5});
        };
        book(BillingAccount::customer, u"Service Charge"_s, 8900, false);
        book(BillingAccount::customer, u"Parts"_s, cents(1000, 30000), chance(50));
        const bool agencyBilled = job.hasAgency && chance(80);
        if (agencyBilled)
            book(BillingAccount::agency, u"Labor Charge"_s, cents(5000, 20000), false);

        clock.set(clock.now() + days{cents(1, 10)});
        const auto invoiceAndPay = [&](BillingAccount account) {
            const JobInvoice invoice =
                repository.createInvoice(account, job.jobId, chance(50) ? 725 : 0);
            if (!chance(70))
                return;
            clock.set(clock.now() + days{cents(5, 40)});
            const std::int64_t amount =
                chance(10) ? invoice.totalCents + 1000
                           : (chance(80) ? invoice.totalCents : invoice.totalCents / 2);
            const AccountPayment payment =
                repository.postPayment(account, std::max<std::int64_t>(amount, 1), job.jobId,
                                       u"CHK-%1"_s.arg(cents(1000, 9000)));
            if (chance(5)) {
                clock.set(clock.now() + days{1});
                repository.voidPayment(payment.paymentId);
            }
        };
        if (chance(85))
            invoiceAndPay(BillingAccount::customer);
        if (agencyBilled)
            invoiceAndPay(BillingAccount::agency);
        jobDone();
    }
}

} // namespace tolvane::bench
