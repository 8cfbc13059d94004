#pragma once

#include "gui/export/csv_export_button.h"
#include "gui/jobs/job_list_model.h"
#include "jobs/job.h"

#include <QDate>

#include <functional>
#include <vector>

namespace tolvane {

// The column headings of an exported job list; the address columns are the
// copy of the scope in force.
inline constexpr auto jobCsvNumberHeading = u"Job number";
inline constexpr auto jobCsvCustomerHeading = u"Customer";
inline constexpr auto jobCsvStatusHeading = u"Status";
inline constexpr auto jobCsvCreatedHeading = u"Created";
inline constexpr auto jobCsvServiceAddressHeading = u"Service address";
inline constexpr auto jobCsvBillingAddressHeading = u"Billing address";
inline constexpr auto jobCsvCityHeading = u"City";
inline constexpr auto jobCsvStateHeading = u"State";
inline constexpr auto jobCsvPostalCodeHeading = u"Postal code";
inline constexpr auto jobCsvApplianceHeading = u"Appliance";
inline constexpr auto jobCsvProblemHeading = u"Reported problem";
inline constexpr auto jobCsvFileNamePrefix = u"Jobs-";

// The job list as shown, in its order: a heading row, then one row per job
// with what its list row shows (the address in columns of its own) and the
// day the job was created. Offered as "Jobs-<today>.csv".
CsvExport jobListCsvExport(JobListRows rows, JobAddressSearchScope scope, QDate today);

// The same for a list not read to its end: every job of its search, read
// whole by readSearch on the executor when the file is written.
CsvExport jobSearchCsvExport(std::function<std::vector<JobSearchResult>()> readSearch,
                             JobAddressSearchScope scope, QDate today);

} // namespace tolvane
