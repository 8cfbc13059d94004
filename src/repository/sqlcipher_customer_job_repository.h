#pragma once

#include "billing/accounting_audit.h"
#include "billing/accounting_report_store.h"
#include "billing/billing_ledger_store.h"
#include "billing/billing_repository.h"
#include "billing/invoice_store.h"
#include "billing/payment_store.h"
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
                                             public BillingRepository,
                                             public ActingUserSeat {
public:
    SqlCipherCustomerJobRepository(DatabaseConnectionSource& database, Clock& clock);

    // The signed-in account, set by the workspace when it opens and cleared
    // when it closes; authored and audited writes fail without it.
    void setActingUser(const QString& userId) override { m_context.actingUser().set(userId); }
    void clearActingUser() override { m_context.actingUser().clear(); }

    std::vector<Customer> searchCustomers(const QString& query) override;
    std::vector<JobSearchResult> searchJobs(const QString& query, JobAddressSearchScope scope,
                                            std::optional<int> statusCode) override;
    JobSearchPage searchJobsPage(const QString& query, JobAddressSearchScope scope,
                                 std::optional<int> statusCode,
                                 const std::optional<JobSearchPosition>& after,
                                 std::size_t limit) override;
    std::optional<Job> findJob(const QString& jobId) override;
    std::optional<Address> findBillingAddress(const QString& customerId) override;
    std::vector<CustomerServiceAddress> listServiceAddresses(const QString& customerId,
                                                             bool activeOnly = true) override;
    QString nextJobNumber() override;

    void saveCustomer(const Customer& customer) override;
    void saveAddress(const Address& address) override;
    void linkServiceAddress(const CustomerServiceAddress& link) override;
    void saveServiceAddress(const CustomerServiceAddress& saved,
                            std::optional<Instant> updatedAtAsRead = std::nullopt) override;
    void setDefaultBillingAddress(const CustomerServiceAddress& saved, Instant updatedAt) override;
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

    void updateJobWithStatusEvent(const Customer& customer, const Job& job, const JobEvent& event,
                                  std::optional<int> statusAsRead = std::nullopt,
                                  std::optional<Instant> updatedAtAsRead = std::nullopt) override;
    std::vector<JobEvent> listJobEvents(const QString& jobId) override;
    void saveJobEvent(const JobEvent& event) override;
    void deleteJobEvent(const QString& eventId) override;

    std::vector<BillingEntry> listBillingEntries(const QString& jobId) override;
    void saveBillingEntry(const BillingEntry& entry,
                          std::optional<Instant> updatedAtAsRead = std::nullopt) override;
    void deleteBillingEntry(const QString& entryId,
                            std::optional<Instant> updatedAtAsRead = std::nullopt) override;
    std::vector<JobInvoice> listInvoices(const QString& jobId) override;
    std::optional<std::int64_t> getDefaultSalesTaxRateBasisPoints() override;
    JobInvoice createInvoice(BillingAccount account, const QString& jobId,
                             std::int64_t taxRateBasisPoints) override;
    JobInvoice issueInvoice(const QString& invoiceId) override;
    void deleteInvoiceDraft(const QString& invoiceId) override;
    std::vector<AccountPayment> listPaymentsForJob(const QString& jobId) override;
    AccountPayment postPayment(BillingAccount account, std::int64_t amountCents,
                               const QString& jobId, const QString& reference) override;
    void voidPayment(const QString& paymentId) override;
    AccountingReportSnapshot loadAccountingReport(Instant at) override;
    AccountingReportSnapshot loadAccountingReportAsOf(QDate day) override;

private:
    RepositoryContext m_context;
    CustomerAddressStore m_customers;
    JobStore m_jobs;
    JobHistoryStore m_history;
    AppointmentStore m_appointments;
    AccountingAudit m_accountingAudit;
    BillingLedgerStore m_ledger;
    InvoiceStore m_invoices;
    PaymentStore m_payments;
    AccountingReportStore m_accountingReport;
};

} // namespace tolvane
