#include "jobs/stored_sequence.h"
#include "jobs/job_number.h"

namespace tolvane {

std::int64_t highestStoredSequence(DatabaseConnection& connection, std::string_view sql,
                                   std::string_view column) {
    std::int64_t highest = jobNumberSequenceFloor;
    connection.forEachRow(sql, {}, [&](const SqlRow& row) {
        // Read from the row's own bytes: a business has as many numbers as
        // jobs, and a number in digits reads the same as Latin-1.
        const QByteArrayView bytes = row.utf8(column);
        const auto sequence = jobNumberSequence(QLatin1StringView(bytes.data(), bytes.size()));
        if (sequence && *sequence > highest)
            highest = *sequence;
    });
    return highest;
}

} // namespace tolvane
