#pragma once

#include "jobs/job.h"
#include "storage/sqlite_connection.h"

#include <optional>
#include <string>

namespace tolvane {

// The job search statement and its parameters. The SQL text is assembled only
// from fixed pieces (one condition per token, one for the status); every
// value typed by the user is bound.
struct JobSearchQuery {
    std::string sql;
    SqlParams params;
};

// Every whitespace-separated token of the query must match the exact job
// number, or any searched column in the scope's address copy; the status code,
// when given, must match too.
JobSearchQuery jobSearchQuery(const QString& query, JobAddressSearchScope scope,
                              std::optional<int> statusCode);

} // namespace tolvane
