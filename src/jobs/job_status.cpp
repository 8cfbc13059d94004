/*
 * Keeps the job statuses in one list built on first use, which the named accessors index by
 * position and fromCode scans by code.
 */
#include "jobs/job_status.h"
#include "platform/errors.h"

using namespace Qt::StringLiterals;

namespace tolvane {

const std::vector<JobStatus>& JobStatus::all() {
    // The order matters to the accessors: position 0 holds code 1 and position 4 holds code 5, so
    // moving an entry changes what they return.
    static const std::vector<JobStatus> statuses{
        {1, u"Deferred"_s},  {2, u"Scheduled"_s}, {3, u"In process"_s},
        {4, u"Completed"_s}, {5, u"Canceled"_s},
    };
    return statuses;
}

const JobStatus& JobStatus::deferred() {
    return all()[0];
}
const JobStatus& JobStatus::scheduled() {
    return all()[1];
}
const JobStatus& JobStatus::inProcess() {
    return all()[2];
}
const JobStatus& JobStatus::completed() {
    return all()[3];
}
const JobStatus& JobStatus::canceled() {
    return all()[4];
}

const JobStatus& JobStatus::fromCode(std::int64_t code) {
    for (const auto& status : all()) {
        if (status.code == code)
            return status;
    }
    throw StateError(QString::fromUtf16(unknownJobStatusCodePrefix) + QString::number(code));
}

} // namespace tolvane
