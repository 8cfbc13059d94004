/*
 * Turns a job list into the records of a CSV export, fetched by index: record 0 is the heading and
 * the jobs follow. One export holds rows already in memory. The other starts with no records and
 * fills in its count and record function when its loader runs, so a long search is read only then.
 * Both end in jobListRecords, so their columns are the same.
 */
#include "gui/jobs/job_list_csv.h"

#include "gui/jobs/job_list_model.h"
#include "platform/text_constant.h"
#include "storage/calendar_date.h"

using namespace Qt::StringLiterals;

namespace tolvane {

namespace {

// The order here must match searchResultRecord field for field, since nothing else ties a heading
// to its column.
QStringList headings(JobAddressSearchScope scope) {
    return {text(jobCsvNumberHeading),
            text(jobCsvCustomerHeading),
            text(jobCsvStatusHeading),
            text(jobCsvCreatedHeading),
            text(scope == JobAddressSearchScope::service ? jobCsvServiceAddressHeading
                                                         : jobCsvBillingAddressHeading),
            text(jobCsvCityHeading),
            text(jobCsvStateHeading),
            text(jobCsvPostalCodeHeading),
            text(jobCsvApplianceHeading),
            text(jobCsvProblemHeading)};
}

// trimmed drops the space left when a name is missing: an empty first name with "Smith" gives
// "Smith", not " Smith".
QStringList searchResultRecord(const JobSearchResult& result, JobAddressSearchScope scope) {
    const Job& job = result.job;
    const bool service = scope == JobAddressSearchScope::service;
    return {job.job_number,
            (result.customer.first_name + u' ' + result.customer.last_name).trimmed(),
            jobStatusText(job.current_status),
            csvDate(localCalendarDate(job.created_at)),
            service ? job.service_address_1 : job.billing_address_1,
            service ? job.service_city : job.billing_city,
            service ? job.service_state : job.billing_state,
            service ? job.service_postal_code : job.billing_postal_code,
            jobApplianceText(job),
            job.reported_problem};
}

// The heading, then the rows.
CsvRecordAt jobListRecords(JobListRows rows, JobAddressSearchScope scope) {
    // The closure owns its JobListRows, so the pages outlive any change of the model. Index 3
    // reads rows[2]; an index must stay below the record count.
    return [rows = std::move(rows), scope](std::size_t index) {
        return index == 0 ? headings(scope) : searchResultRecord(rows[index - 1], scope);
    };
}

QString jobListFileName(QDate today) {
    return text(jobCsvFileNamePrefix) + csvDate(today) + u".csv"_s;
}

} // namespace

CsvExport jobListCsvExport(JobListRows rows, JobAddressSearchScope scope, QDate today) {
    // Taken before the rows are moved from. An empty list still counts 1, for its heading.
    const std::size_t count = rows.size() + 1;
    return {jobListFileName(today), count, jobListRecords(std::move(rows), scope)};
}

CsvExport jobSearchCsvExport(std::function<std::vector<JobSearchResult>()> readSearch,
                             JobAddressSearchScope scope, QDate today) {
    return {jobListFileName(today),
            0,
            {},
            [readSearch = std::move(readSearch), scope](CsvExport& records) {
                // Replaces the count of 0 and the empty record function set above, so neither may
                // be used before this has run.
                JobListRows rows(readSearch());
                records.recordCount = rows.size() + 1;
                records.recordAt = jobListRecords(std::move(rows), scope);
            }};
}

} // namespace tolvane
