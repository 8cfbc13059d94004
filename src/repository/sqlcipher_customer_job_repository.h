#pragma once

#include "jobs/customer_address_store.h"
#include "jobs/customer_job_repository.h"
#include "jobs/job_store.h"
#include "scheduling/appointment_store.h"
#include "scheduling/job_history_store.h"
#include "scheduling/scheduling_repository.h"
#include "storage/acting_user.h"
#include "storage/local_sqlcipher_database.h"
#include "storage/repository_context.h"

namespace tolvane {

// The one repository of the business data, over the shared encrypted
// database. Each area's work lives in its own store; they share one context
// holding the connection, the clock and the acting user.
class SqlCipherCustomerJobRepository final : public CustomerJobRepository,
                                             public SchedulingRepository,
                                             public ActingUserSeat {
public:
    SqlCipherCustomerJobRepository(ConnectionSource& database, Clock& clock);

    // The signed-in account, set by the workspace when it opens and cleared
    // when it closes; authored and audited writes fail without it.
    void setActingUser(const QString& userId) override { m_context.actingUser().set(userId); }
    void clearActingUser() override { m_context.actingUser().clear(); }

    std::vector<Customer> searchCustomers(const QString& query) override;
    std::vector<JobSearchResult> searchJobs(const QString& query, JobAddressSearchScope scope,
                                            std::optional<int> statusCode) override;
    std::optional<Job> findJob(const QString& jobId) override;
    std::optional<Address> findBillingAddress(const QString& customerId) override;
    std::vector<CustomerServiceAddress> listServiceAddresses(const QString& customerId,
                                                             bool activeOnly = true) override;
    QString nextJobNumber() override;

    void saveCustomer(const Customer& customer) override;
    void saveAddress(const Address& address) override;
    void linkServiceAddress(const CustomerServiceAddress& link) override;
    void saveJob(const Job& job) override;
    void createJobBundle(const JobBundle& bundle) override;

    CalendarAvailability getAvailability(QDate day) override;
    std::vector<CalendarAvailability> listMonthAvailability(QDate day) override;
    std::vector<ScheduledJob> listScheduledJobs(QDate day) override;
    std::optional<Appointment> findActiveAppointment(const QString& jobId) override;
    void createScheduledJobBundle(const Appointment& appointment, const JobBundle& bundle) override;
    void rescheduleAppointment(const Appointment& current, const Appointment& replacement) override;
    void cancelAppointment(const Appointment& appointment) override;
    void closeAppointment(const Appointment& appointment) override;
    void scheduleFollowUp(const Appointment& appointment) override;

    void updateJobWithStatusEvent(const Customer& customer, const Job& job,
                                  const JobEvent& event) override;
    std::vector<JobEvent> listJobEvents(const QString& jobId) override;
    void saveJobEvent(const JobEvent& event) override;
    void deleteJobEvent(const QString& eventId) override;

private:
    RepositoryContext m_context;
    CustomerAddressStore m_customers;
    JobStore m_jobs;
    JobHistoryStore m_history;
    AppointmentStore m_appointments;
};

} // namespace tolvane
