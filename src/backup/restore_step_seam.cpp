#include "backup/restore_step_seam.h"

#ifdef TOLVANE_TEST_SEAMS

#include <optional>

namespace tolvane::restore_step_seam {
namespace {

std::optional<RestoreStep> chosenStep;
std::function<void()> stopRestore;

} // namespace

void stopAfter(RestoreStep step, std::function<void()> stop) {
    chosenStep = step;
    stopRestore = std::move(stop);
}

void passed(RestoreStep step) {
    if (chosenStep == step && stopRestore)
        stopRestore();
}

} // namespace tolvane::restore_step_seam

#endif
