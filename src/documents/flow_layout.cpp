#include "documents/flow_layout.h"
#include "documents/flow_bands.h"
#include "documents/text_measure.h"

#include <algorithm>

namespace tolvane {

namespace {

// The first part of a band that may stand alone on a page.
qreal firstPartHeight(const Band& band) {
    return band.cuts.empty() ? band.height : band.cuts.front();
}

// What has to fit below a heading for it to stay on this page: the heading,
// the headings and spaces chained after it, and the first part of what they
// introduce.
qreal keptHeight(const std::vector<Band>& bands, std::size_t index) {
    qreal height = bands[index].height;
    for (std::size_t next = index + 1; next < bands.size(); ++next) {
        const Band& band = bands[next];
        if (!band.spacer && !band.keepWithNext)
            return height + firstPartHeight(band);
        height += band.height;
    }
    return height;
}

class Paginator {
public:
    Paginator(const FlowDocument& document, qreal bodyTop, qreal bodyBottom, PageModel& model)
        : m_document(document)
        , m_bodyTop(bodyTop)
        , m_bodyBottom(bodyBottom)
        , m_model(model) {
        m_model.pages.emplace_back();
        m_y = m_bodyTop;
    }

    void place(const std::vector<Band>& bands) {
        for (std::size_t index = 0; index < bands.size(); ++index) {
            const Band& band = bands[index];
            if (band.spacer) {
                placeSpacer(band);
                continue;
            }
            if (band.keepWithNext && !m_pageEmpty && keptHeight(bands, index) > room())
                newPage();
            placeBand(band);
        }
    }

private:
    qreal room() const { return m_bodyBottom - m_y; }
    qreal continuationRoom() const { return m_bodyBottom - m_bodyTop - m_document.continuationGap; }

    void newPage() {
        m_model.pages.emplace_back();
        m_y = m_bodyTop + m_document.continuationGap;
        m_pageEmpty = true;
    }

    // Space never starts a continued page nor pushes anything onto the next.
    void placeSpacer(const Band& band) {
        if (m_pageEmpty && m_model.pages.size() > 1)
            return;
        if (band.height > room() + layoutTolerance) {
            newPage();
            return;
        }
        m_y += band.height;
        m_pageEmpty = false;
    }

    void placeBand(const Band& band) {
        qreal from = 0;
        while (true) {
            const qreal remaining = band.height - from;
            if (remaining <= room() + layoutTolerance) {
                placePart(band, from, band.height);
                return;
            }
            if (!m_pageEmpty && remaining <= continuationRoom() + layoutTolerance) {
                newPage();
                continue;
            }
            // Taller than a page: cut at the last boundary that fits.
            const auto after = std::upper_bound(band.cuts.begin(), band.cuts.end(),
                                                from + room() + layoutTolerance);
            qreal cut = after == band.cuts.begin() ? from : *std::prev(after);
            if (cut <= from + layoutTolerance) {
                if (!m_pageEmpty) {
                    newPage();
                    continue;
                }
                // Not even one line fits an empty page: cut through it.
                cut = from + room();
            }
            placePart(band, from, cut);
            newPage();
            from = cut;
        }
    }

    void placePart(const Band& band, qreal from, qreal to) {
        LaidOutPage& page = m_model.pages.back();
        const QPointF topLeft(m_document.page.paintRect(QPageLayout::Point).left(), m_y);
        const qreal width = m_document.page.paintRect(QPageLayout::Point).width();
        page.pieces.push_back(
            {band.block, band.row, from, to, QRectF(topLeft, QSizeF(width, to - from))});
        band.paint(page.items, topLeft, from, to);
        m_y += to - from;
        m_pageEmpty = false;
    }

    const FlowDocument& m_document;
    qreal m_bodyTop;
    qreal m_bodyBottom;
    PageModel& m_model;
    qreal m_y = 0;
    bool m_pageEmpty = true;
};

// Stacks lines from the top, each left at x or, right-aligned, ending at x.
qreal placeStack(const std::vector<StyledText>& lines, qreal x, qreal top, bool rightAligned,
                 const TextMeasure& measure, std::vector<PlacedItem>& items) {
    for (const StyledText& line : lines) {
        const qreal left = rightAligned ? x - measure.width(line.style, line.text) : x;
        items.push_back(placedText(measure, line, QPointF(left, top)));
        top += measure.lineHeight(line.style);
    }
    return top;
}

} // namespace

QString pageFooterText(int page, int pageCount) {
    return QStringLiteral("Page %1 of %2").arg(page).arg(pageCount);
}

std::optional<PageModel> layOutDocument(const FlowDocument& document,
                                        const DocumentProgress& progress) {
    const TextMeasure measure;
    const QRectF text = document.page.paintRect(QPageLayout::Point);

    std::vector<PlacedItem> header;
    const qreal headerBottom = std::max(
        placeStack(document.header.left, text.left(), text.top(), false, measure, header),
        placeStack(document.header.right, text.right(), text.top(), true, measure, header));
    const qreal footerHeight = measure.lineHeight(document.footer);
    const qreal bodyTop = headerBottom + document.header.gapBelow;
    const qreal bodyBottom = text.bottom() - footerHeight - pageFooterGap;

    PageModel model;
    model.title = document.title;
    model.page = document.page;
    try {
        MeasuredBlocks measured =
            measureBlocks(document.blocks, text.width(), measure, ProgressReporter(progress));
        model.columnWidths = std::move(measured.columnWidths);
        Paginator(document, bodyTop, bodyBottom, model).place(measured.bands);
    } catch (const BuildCanceled&) {
        return std::nullopt;
    }

    const int pageCount = int(model.pages.size());
    for (int index = 0; index < pageCount; ++index) {
        std::vector<PlacedItem>& items = model.pages[std::size_t(index)].items;
        items.insert(items.begin(), header.begin(), header.end());
        const StyledText footer{pageFooterText(index + 1, pageCount), document.footer};
        placeStack({footer}, text.right(), text.bottom() - footerHeight, true, measure, items);
    }
    return model;
}

} // namespace tolvane
