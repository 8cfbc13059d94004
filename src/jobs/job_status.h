#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace tolvane {

inline constexpr auto unknownJobStatusCodePrefix = u"Unknown job status code: ";

// A job's status: the code stored in job.current_status and the label shown
// and written into history. Only the five constants below exist.
struct JobStatus {
    int code = 0;
    QString label;

    static const JobStatus& deferred();
    static const JobStatus& scheduled();
    static const JobStatus& inProcess();
    static const JobStatus& completed();
    static const JobStatus& canceled();

    // Every status, in the order status lists show them.
    static const std::vector<JobStatus>& all();
    // The status with this code; throws a StateError for any other code.
    static const JobStatus& fromCode(std::int64_t code);

    bool operator==(const JobStatus&) const = default;
};

} // namespace tolvane
