/*
 * Reads and writes jobs through the connection of a repository context and hands customer and
 * address rows to the customer store it was given. Searches take their SQL from jobSearchQuery,
 * spelled for the connection's engine, and turn each row into a job with its customer. Saving a
 * bundle first compares the stored job with what the writer read, then writes addresses, customer
 * and links, and the job last. Of the saving methods, only createJobBundle opens a transaction
 * itself.
 */
#include "jobs/job_store.h"
#include "jobs/customer_job_sql.h"
#include "jobs/job_messages.h"
#include "jobs/job_number.h"
#include "jobs/job_record_rows.h"
#include "jobs/job_search_query.h"
#include "jobs/stored_sequence.h"
#include "platform/errors.h"
#include "storage/sql_dialect.h"

#include <limits>

namespace tolvane {

std::vector<JobSearchResult> JobStore::searchJobs(const QString& query, JobAddressSearchScope scope,
                                                  std::optional<int> statusCode) {
    DatabaseConnection& connection = m_context.connection();
    const SearchStatement search =
        jobSearchQuery(query, scope, statusCode, {}, sqlDialect(connection.engine()));
    // A search without words lists every job (of the status). Counting them
    // first sizes the list once: growing it row by row would move each of
    // 100,000 records about twice.
    const std::size_t expectedRows = searchTokens(query).isEmpty() ? countJobs(statusCode) : 0;
    return connection.queryAll(
        search.sql, search.params,
        [](const SqlRow& row) {
            return JobSearchResult{jobFromRow(row), customerFromRow(row, joinedCustomerColumns)};
        },
        expectedRows);
}

JobSearchPage JobStore::searchJobsPage(const QString& query, JobAddressSearchScope scope,
                                       std::optional<int> statusCode,
                                       const std::optional<JobSearchPosition>& after,
                                       std::size_t limit) {
    // With a limit of 0 the row callback would never see the size equal the limit, and the page
    // would name an empty position as the next start.
    if (limit == 0)
        throw InvalidArgument(QStringLiteral("limit"), QString::number(limit));
    // One row more than the page tells whether another page follows, so a
    // list never asks for a page that turns out empty.
    DatabaseConnection& connection = m_context.connection();
    const SearchStatement search =
        jobSearchQuery(query, scope, statusCode, JobSearchRange{after, limit + 1},
                       sqlDialect(connection.engine()));
    JobSearchPage page;
    page.results.reserve(limit + 1);
    JobSearchPosition last;
    connection.forEachRow(search.sql, search.params, [&](const SqlRow& row) {
        page.results.push_back(
            JobSearchResult{jobFromRow(row), customerFromRow(row, joinedCustomerColumns)});
        // With a limit of 300, row 300 sets the position and row 301, if there is one, is dropped
        // below; the next page starts after row 300 and so reads the dropped row first. The
        // unprefixed column names are the job's own, as the joined tables' columns carry prefixes.
        if (page.results.size() == limit)
            last = JobSearchPosition{row.text("created_at"), row.text("job_id")};
    });
    // Exactly limit rows means nothing follows: the position recorded above is then discarded and
    // next stays empty.
    if (page.results.size() > limit) {
        page.results.pop_back();
        page.next = std::move(last);
    }
    return page;
}

std::size_t JobStore::countJobs(std::optional<int> statusCode) {
    const auto count = [](const SqlRow& row) { return row.integer("job_count"); };
    const auto counted =
        statusCode ? m_context.connection().queryOne(customer_job_sql::countJobsOfStatus,
                                                     {std::int64_t{*statusCode}}, count)
                   : m_context.connection().queryOne(customer_job_sql::countJobs, {}, count);
    return static_cast<std::size_t>(counted.value_or(0));
}

std::optional<Job> JobStore::findJob(const QString& jobId) {
    return m_context.connection().queryOne(customer_job_sql::findJob, {jobId}, jobFromRow);
}

QString JobStore::nextJobNumber() {
    DatabaseConnection& connection = m_context.connection();
    // The result is at least the numbering floor, so with no stored numbers the first job gets the
    // floor plus one, before its check digit.
    const std::int64_t highest =
        highestStoredSequence(connection,
                              spelledFor(connection.engine(), customer_job_sql::numericJobNumbers,
                                         customer_job_sql::numericJobNumbersOnServer),
                              "job_number");
    // Going on from a lower sequence would hand out a number that exists.
    if (highest == std::numeric_limits<std::int64_t>::max())
        throw StateError(QString::fromUtf16(jobNumbersExhaustedSentence));
    return jobNumberWithCheckDigit(highest + 1);
}

void JobStore::saveJob(const Job& job) {
    m_context.connection().execute(customer_job_sql::saveJob, jobRowValues(job));
}

void JobStore::requireStoredAsRead(const QString& jobId, std::optional<int> statusAsRead,
                                   std::optional<Instant> updatedAtAsRead) {
    // A writer that read no stored job passes neither value, and the lookup is skipped.
    if (!statusAsRead && !updatedAtAsRead)
        return;
    const std::optional<Job> stored = findJob(jobId);
    // A job gone since it was opened was changed elsewhere; a status that
    // moved on has its own sentence.
    if (updatedAtAsRead && !stored)
        refuse(jobChangedElsewhereSentence);
    // Tested before the update time, so when both have moved on the writer is told about the
    // status.
    if (statusAsRead && (!stored || stored->current_status != *statusAsRead))
        refuse(jobStatusChangedSentence);
    // The dereference relies on the first check: whenever updatedAtAsRead is set, a missing job
    // has already been refused.
    if (updatedAtAsRead && stored->updated_at != *updatedAtAsRead)
        refuse(jobChangedElsewhereSentence);
}

void JobStore::saveJobBundle(const JobBundle& bundle) {
    const auto& [customer, job, billingAddress, serviceAddress, statusAsRead, updatedAtAsRead] =
        bundle;
    // Must come before the first write, so that a refused bundle has written nothing.
    requireStoredAsRead(job.job_id, statusAsRead, updatedAtAsRead);
    // The customer row refers to its billing address by identifier, so the address goes in first.
    if (billingAddress)
        m_customers.saveAddress(*billingAddress);
    if (customer)
        m_customers.saveCustomer(*customer);
    // The link needs both rows, which are stored by now. A billing address that differs from the
    // service address is linked under the billing label and never as the default.
    if (billingAddress && customer) {
        // When the billing address is also the service property it is saved
        // once, under the property's label and default choice.
        const bool sameAsService =
            serviceAddress && serviceAddress->address.address_id == billingAddress->address_id;
        m_customers.saveServiceAddressLink(CustomerServiceAddress{
            .customer_id = customer->customer_id,
            .address = *billingAddress,
            .label =
                sameAsService ? serviceAddress->label : QString::fromUtf16(billingAddressLabel),
            .is_default = sameAsService && serviceAddress->is_default,
            .active = true,
        });
    }
    // Comes after the billing link, so when both are the same address the values in serviceAddress
    // are the last written.
    if (serviceAddress) {
        m_customers.saveAddress(serviceAddress->address);
        // The customer's earlier default is cleared before the new link is saved; the other way
        // round, the clearing could undo the choice just stored.
        if (serviceAddress->is_default)
            m_customers.clearDefaultServiceAddress(serviceAddress->customer_id);
        m_customers.saveServiceAddressLink(*serviceAddress);
    }
    // The job goes last because it refers to the customer and the service address by identifier.
    saveJob(job);
}

void JobStore::createJobBundle(const JobBundle& bundle) {
    // One transaction spans the check and the writes, as saveJobBundle expects of its caller.
    m_context.inTransaction([&](DatabaseConnection&) { saveJobBundle(bundle); });
}

} // namespace tolvane
