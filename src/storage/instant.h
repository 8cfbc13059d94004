#pragma once

#include <QByteArrayView>
#include <QString>

#include <chrono>
#include <cstdint>

namespace tolvane {

// A UTC time point. The clock gives milliseconds; rows stored by earlier
// releases may carry microseconds, which reading keeps.
using Instant = std::chrono::sys_time<std::chrono::microseconds>;

// ISO-8601 UTC text with exactly three fraction digits, the instant rounded
// down to the millisecond: 2025-03-05T14:07:09.120Z. Every stored instant is
// written so, which makes text order time order.
QString instantText(Instant instant);

// Parses an ISO-8601 instant (any fraction up to microseconds, "Z" or an
// offset; without either it is taken as UTC). Throws FormatError.
Instant parseInstant(const QString& text);
// The same from UTF-8 text, as a row holds it.
Instant parseInstantUtf8(QByteArrayView utf8);

// Whole milliseconds since the Unix epoch, rounded down.
std::int64_t millisecondTime(Instant instant);
Instant instantFromMilliseconds(std::int64_t milliseconds);

// Where "now" comes from; tests replace it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Instant now() const = 0;
};

// The system's time, rounded down to the millisecond.
class SystemClock final : public Clock {
public:
    Instant now() const override;
};

} // namespace tolvane
