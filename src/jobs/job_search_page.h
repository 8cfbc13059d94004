#pragma once

#include "jobs/job.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace tolvane {

// A place in the job search's order (newest first, then by identifier): the
// stored creation text of a listed job and its identifier. Stored text, not
// the instant read from it, so that a longer stored fraction still compares
// as the order does.
struct JobSearchPosition {
    QString created_at;
    QString job_id;

    bool operator==(const JobSearchPosition&) const = default;
};

// Which part of a search's rows to read: those after a position (all when
// none), at most limit of them (no limit when none).
struct JobSearchRange {
    std::optional<JobSearchPosition> after;
    std::optional<std::size_t> limit;
};

// One page of a job search, and where the next one starts when more jobs
// match.
struct JobSearchPage {
    std::vector<JobSearchResult> results;
    std::optional<JobSearchPosition> next;
};

// Rows per page of the job list: a few screenfuls, read in a few
// milliseconds, a fraction of a megabyte.
inline constexpr std::size_t jobSearchPageSize = 300;

} // namespace tolvane
