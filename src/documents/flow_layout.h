#pragma once

#include "documents/document_progress.h"
#include "documents/flow_blocks.h"
#include "documents/page_model.h"

#include <QString>

#include <optional>

namespace tolvane {

// The space between the body and the footer line.
inline constexpr qreal pageFooterGap = 8;

// "Page 2 of 3".
QString pageFooterText(int page, int pageCount);

// Measures the document into pages: the header at the top of each, the blocks
// flowing below it, "Page i of n" at the foot. Nothing when canceled.
std::optional<PageModel> layOutDocument(const FlowDocument& document,
                                        const DocumentProgress& progress = {});

} // namespace tolvane
