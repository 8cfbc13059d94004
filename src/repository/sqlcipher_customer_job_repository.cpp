#include "repository/sqlcipher_customer_job_repository.h"

namespace tolvane {

SqlCipherCustomerJobRepository::SqlCipherCustomerJobRepository(DatabaseConnectionSource& database,
                                                               Clock& clock)
    : m_context(database, clock)
    , m_customers(m_context)
    , m_jobs(m_context, m_customers)
    , m_history(m_context)
    , m_appointments(m_context, m_jobs, m_history)
    , m_accountingAudit(m_context)
    , m_ledger(m_context, m_accountingAudit)
    , m_invoices(m_context, m_accountingAudit)
    , m_payments(m_context, m_accountingAudit)
    , m_accountingReport(m_context) {}

std::vector<Customer> SqlCipherCustomerJobRepository::searchCustomers(const QString& query) {
    return m_customers.searchCustomers(query);
}

std::vector<JobSearchResult>
SqlCipherCustomerJobRepository::searchJobs(const QString& query, JobAddressSearchScope scope,
                                           std::optional<int> statusCode) {
    return m_jobs.searchJobs(query, scope, statusCode);
}

JobSearchPage SqlCipherCustomerJobRepository::searchJobsPage(
    const QString& query, JobAddressSearchScope scope, std::optional<int> statusCode,
    const std::optional<JobSearchPosition>& after, std::size_t limit) {
    return m_jobs.searchJobsPage(query, scope, statusCode, after, limit);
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

void SqlCipherCustomerJobRepository::saveServiceAddress(const CustomerServiceAddress& saved,
                                                        std::optional<Instant> updatedAtAsRead) {
    m_customers.saveServiceAddress(saved, updatedAtAsRead);
}

void SqlCipherCustomerJobRepository::setDefaultBillingAddress(const CustomerServiceAddress& saved,
                                                              Instant updatedAt) {
    m_customers.setDefaultBillingAddress(saved, updatedAt);
}

void SqlCipherCustomerJobRepository::saveJob(const Job& job) {
    m_jobs.saveJob(job);
}

void SqlCipherCustomerJobRepository::createJobBundle(const JobBundle& bundle) {
    m_jobs.createJobBundle(bundle);
}

CalendarAvailability SqlCipherCustomerJobRepository::getAvailability(QDate day) {
    return m_appointments.getAvailability(day);
}

std::vector<CalendarAvailability> SqlCipherCustomerJobRepository::listMonthAvailability(QDate day) {
    return m_appointments.listMonthAvailability(day);
}

std::vector<ScheduledJob> SqlCipherCustomerJobRepository::listScheduledJobs(QDate day) {
    return m_appointments.listScheduledJobs(day);
}

std::optional<Appointment>
SqlCipherCustomerJobRepository::findActiveAppointment(const QString& jobId) {
    return m_appointments.findActiveAppointment(jobId);
}

void SqlCipherCustomerJobRepository::createScheduledJobBundle(const Appointment& appointment,
                                                              const JobBundle& bundle) {
    m_appointments.createScheduledJobBundle(appointment, bundle);
}

void SqlCipherCustomerJobRepository::rescheduleAppointment(const Appointment& current,
                                                           const Appointment& replacement) {
    m_appointments.rescheduleAppointment(current, replacement);
}

void SqlCipherCustomerJobRepository::cancelAppointment(const Appointment& appointment) {
    m_appointments.cancelAppointment(appointment);
}

void SqlCipherCustomerJobRepository::closeAppointment(const Appointment& appointment) {
    m_appointments.closeAppointment(appointment);
}

void SqlCipherCustomerJobRepository::scheduleFollowUp(const Appointment& appointment) {
    m_appointments.scheduleFollowUp(appointment);
}

void SqlCipherCustomerJobRepository::updateJobWithStatusEvent(
    const Customer& customer, const Job& job, const JobEvent& event,
    std::optional<int> statusAsRead, std::optional<Instant> updatedAtAsRead) {
    m_context.inTransaction([&](DatabaseConnection&) {
        m_jobs.saveJobBundle(JobBundle{.customer = customer,
                                       .job = job,
                                       .statusAsRead = statusAsRead,
                                       .updatedAtAsRead = updatedAtAsRead});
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

std::vector<BillingEntry> SqlCipherCustomerJobRepository::listBillingEntries(const QString& jobId) {
    return m_ledger.listBillingEntries(jobId);
}

void SqlCipherCustomerJobRepository::saveBillingEntry(const BillingEntry& entry,
                                                      std::optional<Instant> updatedAtAsRead) {
    m_ledger.saveBillingEntry(entry, updatedAtAsRead);
}

void SqlCipherCustomerJobRepository::deleteBillingEntry(const QString& entryId,
                                                        std::optional<Instant> updatedAtAsRead) {
    m_ledger.deleteBillingEntry(entryId, updatedAtAsRead);
}

std::vector<JobInvoice> SqlCipherCustomerJobRepository::listInvoices(const QString& jobId) {
    return m_invoices.listInvoices(jobId);
}

std::optional<std::int64_t> SqlCipherCustomerJobRepository::getDefaultSalesTaxRateBasisPoints() {
    return m_invoices.defaultSalesTaxRateBasisPoints();
}

JobInvoice SqlCipherCustomerJobRepository::createInvoice(BillingAccount account,
                                                         const QString& jobId,
                                                         std::int64_t taxRateBasisPoints) {
    return m_invoices.createInvoice(account, jobId, taxRateBasisPoints);
}

JobInvoice SqlCipherCustomerJobRepository::issueInvoice(const QString& invoiceId) {
    return m_invoices.issueInvoice(invoiceId);
}

void SqlCipherCustomerJobRepository::deleteInvoiceDraft(const QString& invoiceId) {
    m_invoices.deleteInvoiceDraft(invoiceId);
}

std::vector<AccountPayment>
SqlCipherCustomerJobRepository::listPaymentsForJob(const QString& jobId) {
    return m_payments.listPaymentsForJob(jobId);
}

AccountPayment SqlCipherCustomerJobRepository::postPayment(BillingAccount account,
                                                           std::int64_t amountCents,
                                                           const QString& jobId,
                                                           const QString& reference) {
    return m_payments.postPayment(account, amountCents, jobId, reference);
}

void SqlCipherCustomerJobRepository::voidPayment(const QString& paymentId) {
    m_payments.voidPayment(paymentId);
}

AccountingReportSnapshot SqlCipherCustomerJobRepository::loadAccountingReport(Instant at) {
    return m_accountingReport.loadAccountingReport(at);
}

AccountingReportSnapshot SqlCipherCustomerJobRepository::loadAccountingReportAsOf(QDate day) {
    return m_accountingReport.loadAccountingReportAsOf(day);
}

} // namespace tolvane
