#pragma once

#include "documents/document_progress.h"
#include "documents/page_model.h"

#include <QByteArray>
#include <QPagedPaintDevice>

#include <optional>

namespace tolvane {

// Paints the pages onto a paged device (a PDF writer, a printer): the device
// is given the model's page size and orientation, and every item lands at its
// place in points whatever the device's resolution, as vector graphics. False
// when canceled; the pages painted so far stay on the device, so a printer's
// owner aborts its job.
// Throws a StateError when the device cannot be painted on.
bool paintPages(const PageModel& model, QPagedPaintDevice& device,
                const DocumentProgress& progress = {});

// The pages as the bytes of one PDF file whose title is the model's title.
// Nothing when canceled.
std::optional<QByteArray> pdfBytes(const PageModel& model, const DocumentProgress& progress = {});

} // namespace tolvane
