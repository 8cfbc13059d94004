// Instants and calendar dates read from stored or imported text: what is
// accepted is written in the one stored form, and that form reads back to
// the same value, instants to the millisecond.
#include "fuzz_check.h"
#include "platform/errors.h"
#include "storage/calendar_date.h"
#include "storage/instant.h"

#include <algorithm>
#include <chrono>

using namespace tolvane;
using namespace Qt::StringLiterals;

namespace {

void checkInstant(const QString& text) {
    Instant instant;
    try {
        instant = parseInstant(text);
    } catch (const FormatError&) {
        return;
    }
    fuzzCheck(std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; }),
              "an accepted instant is ASCII text", text);
    const QString written = instantText(instant);
    Instant again;
    try {
        again = parseInstant(written);
    } catch (const FormatError&) {
        fuzzCheck(false, "an accepted instant's text reads back", text + u" -> "_s + written);
    }
    // The stored form keeps whole milliseconds: it reads back to the instant
    // rounded down to one.
    fuzzCheck(again == std::chrono::floor<std::chrono::milliseconds>(instant),
              "an instant reads back to the same millisecond", text + u" -> "_s + written);
}

void checkDate(const QString& text) {
    QDate date;
    try {
        date = parseDateText(text);
    } catch (const FormatError&) {
        return;
    }
    fuzzCheck(date.isValid(), "an accepted date is a valid date", text);
    fuzzCheck(dateText(date) == text, "an accepted date is written as it was read", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = fuzzText(data, size);
    checkInstant(text);
    checkDate(text);
    return 0;
}
