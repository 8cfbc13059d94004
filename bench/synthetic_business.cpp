#include "synthetic_business.h"
#include "jobs/job_number.h"
#include "storage/identifier.h"
#include "synthetic_appointments.h"

#include <chrono>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono;

namespace tolvane::bench {
namespace {

const QStringList streets{u"Elm"_s,     u"Oak"_s,      u"Maple"_s,  u"Cedar"_s,  u"Pine"_s,
                          u"Birch"_s,   u"Walnut"_s,   u"Willow"_s, u"Spruce"_s, u"Aspen"_s,
                          u"Hickory"_s, u"Chestnut"_s, u"Poplar"_s, u"Laurel"_s};
const QStringList streetKinds{u"St"_s, u"Ave"_s, u"Rd"_s, u"Ln"_s, u"Ct"_s, u"Dr"_s};
const QStringList cities{u"Springfield"_s, u"Riverton"_s,  u"Fairview"_s, u"Lakewood"_s,
                         u"Greenville"_s,  u"Madison"_s,   u"Franklin"_s, u"Clinton"_s,
                         u"Salem"_s,       u"Georgetown"_s};
const QStringList states{u"IL"_s, u"WI"_s, u"IN"_s, u"MO"_s, u"IA"_s};
const QStringList appliances{u"Washer"_s, u"Dryer"_s, u"Refrigerator"_s, u"Dishwasher"_s,
                             u"Range"_s,  u"Oven"_s,  u"Microwave"_s,    u"Freezer"_s};
const QStringList brands{u"Whirlpool"_s, u"GE"_s,    u"Maytag"_s,    u"Samsung"_s,
                         u"LG"_s,        u"Bosch"_s, u"Frigidaire"_s};
const QStringList problems{u"Does not start"_s,          u"Leaks water"_s,
                           u"Loud noise when running"_s, u"Not cooling"_s,
                           u"Door will not latch"_s,     u"Error code on display"_s,
                           u"Does not drain"_s,          u"Burner will not light"_s};
const QStringList agencies{u"HomeShield Warranty"_s, u"Appliance Guard"_s,
                           u"First American Home"_s};
const QStringList entryStatuses{u"Arrived"_s, u"Departed"_s, u"Note"_s, u"Parts ordered"_s,
                                u"Customer unavailable"_s};
const QStringList comments{
    u"Called ahead"_s, u"Replaced drain pump"_s, u"Waiting on control board"_s,
    u"No one home"_s,  u"Tested and working"_s,  u"Left estimate"_s};

const Instant businessStart = sys_days{2022y / 1 / 1} + hours{8};
constexpr auto businessSpan = days{3 * 365};

class Generator {
public:
    explicit Generator(std::uint64_t seed)
        : m_random(seed) {}

    const QString& pick(const QStringList& words) { return words[int(m_random() % words.size())]; }
    std::int64_t number(std::int64_t below) {
        return std::int64_t(m_random() % std::uint64_t(below));
    }
    bool chance(int percent) { return number(100) < percent; }

    Address address(Instant at) {
        return Address{newIdentifier(),
                       u"%1 %2 %3"_s.arg(number(9000) + 100).arg(pick(streets), pick(streetKinds)),
                       chance(15) ? u"Apt %1"_s.arg(number(40) + 1) : QString(),
                       QString(),
                       pick(cities),
                       pick(states),
                       u"%1"_s.arg(number(90000) + 10000),
                       at,
                       at};
    }

    Customer customer(Instant at) {
        const QString& first = pick(SyntheticVocabulary::firstNames());
        const QString& last = pick(SyntheticVocabulary::lastNames());
        return Customer{
            newIdentifier(),
            first,
            last,
            u"555-%1"_s.arg(number(10000), 4, 10, QLatin1Char('0')),
            chance(30) ? u"555-%1"_s.arg(number(10000), 4, 10, QLatin1Char('0')) : QString(),
            chance(70)
                ? u"%1.%2%3@example.com"_s.arg(first.toLower(), last.toLower()).arg(number(100))
                : QString(),
            std::nullopt,
            at,
            at};
    }

    Job job(std::int64_t index, const Customer& customer, const Address& service,
            const Address& billing, Instant at) {
        Job job;
        job.job_id = newIdentifier();
        job.customer_id = customer.customer_id;
        job.job_number = syntheticJobNumber(index);
        job.entry_source = u"Manual"_s;
        job.current_status = int(number(5)) + 1;
        job.service_address_id = service.address_id;
        job.service_address_1 = service.address_line_1;
        job.service_address_2 = service.address_line_2;
        job.service_city = service.city;
        job.service_state = service.state;
        job.service_postal_code = service.postal_code;
        job.billing_address_id = billing.address_id;
        job.billing_address_1 = billing.address_line_1;
        job.billing_address_2 = billing.address_line_2;
        job.billing_city = billing.city;
        job.billing_state = billing.state;
        job.billing_postal_code = billing.postal_code;
        if (chance(30)) {
            job.contract_source = pick(agencies);
            job.contract_id = u"PO-%1"_s.arg(number(1'000'000));
            job.contract_limit_cents = 50'000;
        }
        job.appliance_type = pick(appliances);
        job.appliance_brand = pick(brands);
        job.appliance_model = u"M%1"_s.arg(number(100000));
        job.appliance_serial_number = u"SN%1"_s.arg(number(100'000'000));
        job.reported_problem = pick(problems);
        job.created_at = at;
        job.updated_at = at;
        return job;
    }

    // A new customer with a job at a new property that is also the billing
    // address, or with a billing address of its own.
    JobBundle newCustomerBundle(std::int64_t index, Instant at, int separateBillingPercent) {
        Customer customer = this->customer(at);
        const Address service = address(at);
        const Address billing = chance(separateBillingPercent) ? address(at) : service;
        customer.billing_address_id = billing.address_id;
        return JobBundle{.customer = customer,
                         .job = job(index, customer, service, billing, at),
                         .billingAddress = billing,
                         .serviceAddress = CustomerServiceAddress{customer.customer_id, service,
                                                                  u"Home"_s, true, true}};
    }

private:
    std::mt19937_64 m_random;
};

struct KnownCustomer {
    Customer customer;
    Address home;
    Address billing;
};

} // namespace

const QStringList& SyntheticVocabulary::firstNames() {
    static const QStringList names{
        u"Mary"_s,    u"James"_s,   u"Linda"_s,    u"Robert"_s, u"Patricia"_s, u"John"_s,
        u"Barbara"_s, u"Michael"_s, u"Susan"_s,    u"David"_s,  u"Karen"_s,    u"William"_s,
        u"Nancy"_s,   u"Richard"_s, u"Lisa"_s,     u"Joseph"_s, u"Betty"_s,    u"Thomas"_s,
        u"Sandra"_s,  u"Charles"_s, u"Ashley"_s,   u"Daniel"_s, u"Donna"_s,    u"Matthew"_s,
        u"Emily"_s,   u"Anthony"_s, u"Michelle"_s, u"Mark"_s,   u"Carol"_s,    u"Steven"_s};
    return names;
}

const QStringList& SyntheticVocabulary::lastNames() {
    static const QStringList names{
        u"Smith"_s,    u"Johnson"_s, u"Williams"_s,  u"Brown"_s,     u"Jones"_s,     u"Garcia"_s,
        u"Miller"_s,   u"Davis"_s,   u"Rodriguez"_s, u"Martinez"_s,  u"Hernandez"_s, u"Lopez"_s,
        u"Gonzalez"_s, u"Wilson"_s,  u"Anderson"_s,  u"Thomas"_s,    u"Taylor"_s,    u"Moore"_s,
        u"Jackson"_s,  u"Martin"_s,  u"Lee"_s,       u"Perez"_s,     u"Thompson"_s,  u"White"_s,
        u"Harris"_s,   u"Sanchez"_s, u"Clark"_s,     u"Ramirez"_s,   u"Lewis"_s,     u"Robinson"_s,
        u"Walker"_s,   u"Young"_s,   u"Allen"_s,     u"King"_s,      u"Wright"_s,    u"Scott"_s,
        u"Torres"_s,   u"Nguyen"_s,  u"Hill"_s,      u"Flores"_s,    u"Green"_s,     u"Adams"_s,
        u"Nelson"_s,   u"Baker"_s,   u"Hall"_s,      u"Rivera"_s,    u"Campbell"_s,  u"Mitchell"_s,
        u"Carter"_s,   u"Roberts"_s, u"Okafor"_s,    u"Lindqvist"_s, u"Novak"_s,     u"Kowalski"_s,
        u"Haddad"_s,   u"Tanaka"_s,  u"Moreau"_s,    u"Schmidt"_s,   u"Rossi"_s,     u"Costa"_s};
    return names;
}

QString syntheticJobNumber(std::int64_t index) {
    return jobNumberWithCheckDigit(jobNumberSequenceFloor + 1 + index);
}

void generateBusiness(SqlCipherCustomerJobRepository& repository, StoryClock& clock,
                      std::int64_t jobCount, const std::function<void()>& jobDone,
                      std::uint64_t seed) {
    Generator generate(seed);
    SyntheticScheduler scheduler(repository, clock, seed + 1);
    std::vector<KnownCustomer> customers;
    customers.reserve(std::size_t(jobCount / 2 + 1));
    const auto step =
        duration_cast<microseconds>(businessSpan) / std::max<std::int64_t>(jobCount, 1);
    for (std::int64_t index = 0; index < jobCount; ++index) {
        const Instant at = businessStart + step * index + minutes{generate.number(60)};
        Job job;
        if (index % 2 == 0 || customers.empty()) {
            const JobBundle bundle = generate.newCustomerBundle(index, at, 30);
            scheduler.save(bundle, *bundle.customer);
            customers.push_back(
                {*bundle.customer, bundle.serviceAddress->address, *bundle.billingAddress});
            job = bundle.job;
        } else {
            // A returning customer: at home again, or (four in ten) at another property.
            const KnownCustomer& known =
                customers[std::size_t(generate.number(std::int64_t(customers.size())))];
            if (generate.chance(60)) {
                job = generate.job(index, known.customer, known.home, known.billing, at);
                scheduler.save(JobBundle{.job = job}, known.customer);
            } else {
                const Address property = generate.address(at);
                job = generate.job(index, known.customer, property, known.billing, at);
                scheduler.save(
                    JobBundle{.job = job,
                              .serviceAddress =
                                  CustomerServiceAddress{known.customer.customer_id, property,
                                                         u"Rental %1"_s.arg(index), false, true}},
                    known.customer);
            }
        }
        // Visit activity and notes beside the entries the appointments wrote.
        const std::int64_t entries = 1 + generate.number(2);
        for (std::int64_t entry = 0; entry < entries; ++entry) {
            const Instant recorded = at + hours{24 * (entry + 1)} + minutes{generate.number(600)};
            repository.saveJobEvent(JobEvent{
                newIdentifier(), job.job_id, generate.pick(entryStatuses), generate.pick(comments),
                std::nullopt, std::nullopt, recorded, recorded, recorded});
        }
        jobDone();
    }
}

SyntheticBundles::SyntheticBundles(std::int64_t firstJobIndex, std::uint64_t seed)
    : m_random(seed)
    , m_nextJobIndex(firstJobIndex) {}

JobBundle SyntheticBundles::next() {
    Generator generate(m_random());
    const Instant at = businessStart + businessSpan + minutes{m_nextJobIndex};
    return generate.newCustomerBundle(m_nextJobIndex++, at, 0);
}

} // namespace tolvane::bench
