#pragma once

#include "jobs/job.h"
#include "jobs/job_search_page.h"
#include "jobs/search_statement.h"

#include <optional>

namespace tolvane {

// The job search statement: every token of the query must match the exact job
// number, or any searched column in the scope's address copy; the status code,
// when given, must match too. When a token can be looked up in the full-text
// index, only the jobs the index and the job numbers offer are compared;
// the rows are those of the scanning statement below, in the same order.
// The order is newest first, then by job identifier (descending), so that it
// is total and a page can start after any listed job. With a range, only the
// rows after its position, at most its limit of them.
SearchStatement jobSearchQuery(const QString& query, JobAddressSearchScope scope,
                               std::optional<int> statusCode, const JobSearchRange& range = {},
                               const SqlDialect& dialect = sqliteDialect);

// The same search comparing every job: the statement for queries without an
// indexed token, and the reference the indexed one is checked against.
SearchStatement scanningJobSearchQuery(const QString& query, JobAddressSearchScope scope,
                                       std::optional<int> statusCode,
                                       const JobSearchRange& range = {},
                                       const SqlDialect& dialect = sqliteDialect);

} // namespace tolvane
