#pragma once

#include "jobs/job.h"
#include "jobs/search_statement.h"

#include <optional>

namespace tolvane {

// The job search statement: every token of the query must match the exact job
// number, or any searched column in the scope's address copy; the status code,
// when given, must match too.
SearchStatement jobSearchQuery(const QString& query, JobAddressSearchScope scope,
                               std::optional<int> statusCode);

} // namespace tolvane
