#pragma once

#include <functional>

namespace tolvane {

// Told how far a document build has come, from 0 to 1; answering false cancels
// the build. Called on the building thread.
using DocumentProgress = std::function<bool(double fractionDone)>;

// The part [start, end] of a build's progress, for one of its stages.
DocumentProgress progressPart(const DocumentProgress& whole, double start, double end);

// Reports a stage's progress; throws BuildCanceled when the receiver cancels.
class ProgressReporter {
public:
    explicit ProgressReporter(const DocumentProgress& progress)
        : m_progress(progress) {}
    void report(double fractionDone) const;

private:
    const DocumentProgress& m_progress;
};

// Unwinds a canceled build to the function that started it; never leaves the
// documents area.
struct BuildCanceled {};

} // namespace tolvane
