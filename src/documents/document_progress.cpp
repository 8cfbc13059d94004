#include "documents/document_progress.h"

namespace tolvane {

DocumentProgress progressPart(const DocumentProgress& whole, double start, double end) {
    if (!whole)
        return {};
    return [whole, start, end](double fractionDone) {
        return whole(start + (end - start) * fractionDone);
    };
}

void ProgressReporter::report(double fractionDone) const {
    if (m_progress && !m_progress(fractionDone))
        throw BuildCanceled{};
}

} // namespace tolvane
