#include "documents/document_output.h"
#include "documents/flow_layout.h"
#include "documents/page_painter.h"

namespace tolvane {

std::optional<QByteArray> documentPdf(const FlowDocument& document,
                                      const DocumentProgress& progress) {
    const std::optional<PageModel> model = layOutDocument(document, progressPart(progress, 0, 0.5));
    if (!model)
        return std::nullopt;
    return pdfBytes(*model, progressPart(progress, 0.5, 1));
}

bool paintDocument(const FlowDocument& document, QPagedPaintDevice& device,
                   const DocumentProgress& progress) {
    const std::optional<PageModel> model = layOutDocument(document, progressPart(progress, 0, 0.5));
    return model && paintPages(*model, device, progressPart(progress, 0.5, 1));
}

} // namespace tolvane
