#pragma once

#include "documents/document_progress.h"
#include "documents/flow_blocks.h"

#include <QByteArray>
#include <QPagedPaintDevice>

#include <optional>

namespace tolvane {

// A document laid out and written as the bytes of one PDF file; nothing when
// canceled. Layout is the first half of the progress, writing the second.
std::optional<QByteArray> documentPdf(const FlowDocument& document,
                                      const DocumentProgress& progress = {});

// The same pages painted onto a caller's device; false when canceled.
bool paintDocument(const FlowDocument& document, QPagedPaintDevice& device,
                   const DocumentProgress& progress = {});

} // namespace tolvane
