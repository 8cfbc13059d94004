#pragma once

#include "storage/instant.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tolvane {

// One entry of a job's history. The store adds the effective order key and
// the authors, which the record does not carry.
struct JobEvent {
    QString eventId;
    QString jobId;
    QString status;
    QString comment;
    // The appointment day the entry refers to, as the instant of its local
    // midnight.
    std::optional<Instant> eventDate;
    // A requested order key; absent lets the store place the entry.
    std::optional<std::int64_t> orderTimeMs;
    Instant occurredAt;
    Instant createdAt;
    Instant updatedAt;

    bool operator==(const JobEvent&) const = default;
};

} // namespace tolvane
