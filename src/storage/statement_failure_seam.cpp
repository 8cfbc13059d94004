/*
 * Counts statement starts across all connections and throws in place of the chosen one. failAt
 * arms the countdown, beforeStatement advances it, and disarm stops it and clears the failed mark
 * it reports.
 */
#include "storage/statement_failure_seam.h"

#ifdef TOLVANE_TEST_SEAMS

#include "platform/errors.h"

#include <atomic>

using namespace Qt::StringLiterals;

namespace tolvane::statement_failure_seam {
namespace {

// Statements still to start before the failing one; 0 when off.
std::atomic<std::int64_t> remaining = 0;
std::atomic<std::int64_t> chosen = 0;
std::atomic<bool> failed = false;

} // namespace

QString injectedMessage(std::int64_t statement) {
    return u"injected failure of statement %1"_s.arg(statement);
}

void failAt(std::int64_t statement) {
    failed = false;
    chosen = statement;
    remaining = statement;
}

bool disarm() {
    remaining = 0;
    return failed.exchange(false);
}

void beforeStatement() {
    if (remaining.load() <= 0)
        return;
    // fetch_sub returns the count before subtracting: after failAt(3) the calls see 3, 2 and 1,
    // and the third throws.
    if (remaining.fetch_sub(1) != 1)
        return;
    failed = true;
    throw DatabaseError(injectedCode, injectedMessage(chosen.load()));
}

} // namespace tolvane::statement_failure_seam

#endif
