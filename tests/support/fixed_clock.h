#pragma once

#include "storage/instant.h"

namespace tolvane::test {

// An instant written as the stored text form.
inline Instant instant(const char16_t* text) {
    return parseInstant(QString::fromUtf16(text));
}

// A clock that says what the test sets.
class FixedClock final : public Clock {
public:
    explicit FixedClock(Instant now = parseInstant(QStringLiteral("2025-03-05T14:07:09.120Z")))
        : m_now(now) {}
    Instant now() const override { return m_now; }
    void set(Instant now) { m_now = now; }
    void advance(std::chrono::microseconds by) { m_now += by; }

private:
    Instant m_now;
};

} // namespace tolvane::test
