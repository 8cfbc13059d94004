#include "gui/jobs/job_list_csv.h"

#include "gui/jobs/job_list_model.h"
#include "platform/text_constant.h"
#include "storage/calendar_date.h"

using namespace Qt::StringLiterals;

namespace tolvane {

namespace {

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

} // namespace

CsvExport jobListCsvExport(std::shared_ptr<const std::vector<JobSearchResult>> results,
                           JobAddressSearchScope scope, QDate today) {
    const std::size_t count = results->size() + 1;
    return {text(jobCsvFileNamePrefix) + csvDate(today) + u".csv"_s, count,
            [results = std::move(results), scope](std::size_t index) {
                return index == 0 ? headings(scope)
                                  : searchResultRecord((*results)[index - 1], scope);
            }};
}

} // namespace tolvane
