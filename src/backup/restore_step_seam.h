#pragma once

#include <functional>

namespace tolvane {

// The steps of a restore that change files, in the order it takes them.
enum class RestoreStep {
    // An unreadable key store kept under its before-restore name.
    keyStoreKept,
    // A new key store in its place.
    keyStoreReplaced,
    // The database kept under its before-restore name.
    previousDataKept,
    // A journal left beside the database kept with it, and gone from beside it.
    journalKept,
    // The key store records that its key holds data.
    keyMarkedUsed,
    // The restored copy renamed over the database.
    restoredInPlace,
};

// Test builds only (TOLVANE_TEST_SEAMS): lets a test stop a restore right
// after one of its steps, as a crash or a power cut would, to prove that
// every moment leaves data that the next start opens. A release build
// passes each step without a word.
namespace restore_step_seam {
#ifdef TOLVANE_TEST_SEAMS
// The next restores call stop right after the step.
void stopAfter(RestoreStep step, std::function<void()> stop);
void passed(RestoreStep step);
#else
inline void passed(RestoreStep) {}
#endif
} // namespace restore_step_seam

} // namespace tolvane
