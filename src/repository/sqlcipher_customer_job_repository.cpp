#include "repository/sqlcipher_customer_job_repository.h"
#include "platform/errors.h"

using namespace Qt::StringLiterals;

namespace tolvane {

SqlCipherCustomerJobRepository::SqlCipherCustomerJobRepository(LocalSqlCipherDatabase& database,
                                                               Clock& clock)
    : m_context(database, clock)
    , m_customers(m_context)
    , m_jobs(m_context, m_customers)
    , m_history(m_context) {}

std::vector<Customer> SqlCipherCustomerJobRepository::searchCustomers(const QString& query) {
    return m_customers.searchCustomers(query);
}

std::vector<JobSearchResult>
SqlCipherCustomerJobRepository::searchJobs(const QString& query, JobAddressSearchScope scope,
                                           std::optional<int> statusCode) {
    return m_jobs.searchJobs(query, scope, statusCode);
}

std::optional<Job> SqlCipherCustomerJobRepository::findJob(const QString& jobId) {
    return m_jobs.findJob(jobId);
}

std::optional<Address>
SqlCipherCustomerJobRepository::findBillingAddress(const QString& customerId) {
    return m_customers.findBillingAddress(customerId);
}

std::vector<CustomerServiceAddress>
SqlCipherCustomerJobRepository::listServiceAddresses(const QString& customerId, bool activeOnly) {
    return m_customers.listServiceAddresses(customerId, activeOnly);
}

QString SqlCipherCustomerJobRepository::nextJobNumber() {
    return m_jobs.nextJobNumber();
}

void SqlCipherCustomerJobRepository::saveCustomer(const Customer& customer) {
    m_customers.saveCustomer(customer);
}

void SqlCipherCustomerJobRepository::saveAddress(const Address& address) {
    m_customers.saveAddress(address);
}

void SqlCipherCustomerJobRepository::linkServiceAddress(const CustomerServiceAddress& link) {
    m_customers.linkServiceAddress(link);
}

void SqlCipherCustomerJobRepository::saveJob(const Job& job) {
    m_jobs.saveJob(job);
}

void SqlCipherCustomerJobRepository::createJobBundle(const JobBundle& bundle) {
    m_jobs.createJobBundle(bundle);
}

CalendarAvailability SqlCipherCustomerJobRepository::getAvailability(QDate) {
    throw StateError(u"Not built yet."_s);
}

std::vector<CalendarAvailability> SqlCipherCustomerJobRepository::listMonthAvailability(QDate) {
    throw StateError(u"Not built yet."_s);
}

std::vector<ScheduledJob> SqlCipherCustomerJobRepository::listScheduledJobs(QDate) {
    throw StateError(u"Not built yet."_s);
}

std::optional<Appointment> SqlCipherCustomerJobRepository::findActiveAppointment(const QString&) {
    throw StateError(u"Not built yet."_s);
}

void SqlCipherCustomerJobRepository::createScheduledJobBundle(const Appointment&,
                                                              const JobBundle&) {
    throw StateError(u"Not built yet."_s);
}

void SqlCipherCustomerJobRepository::rescheduleAppointment(const Appointment&, const Appointment&) {
    throw StateError(u"Not built yet."_s);
}

void SqlCipherCustomerJobRepository::cancelAppointment(const Appointment&) {
    throw StateError(u"Not built yet."_s);
}

void SqlCipherCustomerJobRepository::closeAppointment(const Appointment&) {
    throw StateError(u"Not built yet."_s);
}

void SqlCipherCustomerJobRepository::scheduleFollowUp(const Appointment&) {
    throw StateError(u"Not built yet."_s);
}

void SqlCipherCustomerJobRepository::updateJobWithStatusEvent(const Customer& customer,
                                                              const Job& job,
                                                              const JobEvent& event) {
    m_context.inTransaction([&](SqliteConnection&) {
        m_jobs.saveJobBundle(JobBundle{.customer = customer, .job = job});
        m_history.insertJobEvent(event);
    });
}

std::vector<JobEvent> SqlCipherCustomerJobRepository::listJobEvents(const QString& jobId) {
    return m_history.listJobEvents(jobId);
}

void SqlCipherCustomerJobRepository::saveJobEvent(const JobEvent& event) {
    m_history.saveJobEvent(event);
}

void SqlCipherCustomerJobRepository::deleteJobEvent(const QString& eventId) {
    m_history.deleteJobEvent(eventId);
}

} // namespace tolvane
