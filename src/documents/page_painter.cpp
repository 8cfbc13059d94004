#include "documents/page_painter.h"
#include "documents/document_texts.h"
#include "platform/errors.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

namespace tolvane {

namespace {

class ItemPainter {
public:
    ItemPainter(QPainter& painter, qreal deviceDpi)
        : m_painter(painter)
        , m_deviceDpi(deviceDpi) {}

    void operator()(const PlacedText& text) {
        if (!m_style || *m_style != text.style) {
            m_painter.setFont(documentFont(text.style, m_deviceDpi));
            m_style = text.style;
        }
        m_painter.setPen(text.style.color);
        m_painter.save();
        if (text.clip)
            m_painter.setClipRect(*text.clip, Qt::IntersectClip);
        // The font is documentTextScale times the size, as the text was
        // measured.
        m_painter.translate(text.rect.left(), text.rect.top() + text.ascent);
        m_painter.scale(1 / documentTextScale, 1 / documentTextScale);
        m_painter.drawText(QPointF(0, 0), text.text);
        m_painter.restore();
    }

    void operator()(const PlacedBox& box) {
        m_painter.setPen(box.border.isValid() && box.borderWidth > 0
                             ? QPen(box.border, box.borderWidth)
                             : QPen(Qt::NoPen));
        m_painter.setBrush(box.fill.isValid() ? QBrush(box.fill) : QBrush(Qt::NoBrush));
        if (box.cornerRadius > 0)
            m_painter.drawRoundedRect(box.rect, box.cornerRadius, box.cornerRadius);
        else
            m_painter.drawRect(box.rect);
    }

    void operator()(const PlacedRule& rule) {
        m_painter.setPen(QPen(rule.color, rule.width));
        m_painter.drawLine(rule.line);
    }

private:
    QPainter& m_painter;
    qreal m_deviceDpi;
    std::optional<DocumentTextStyle> m_style;
};

} // namespace

bool paintPages(const PageModel& model, QPagedPaintDevice& device,
                const DocumentProgress& progress) {
    // The document keeps its own margins; the device prints the whole page.
    device.setPageLayout(QPageLayout(model.page.pageSize(), model.page.orientation(), QMarginsF()));
    QPainter painter;
    if (!painter.begin(&device))
        throw StateError(QString::fromUtf16(documentDeviceFailedSentence));
    painter.setRenderHint(QPainter::Antialiasing);
    // One unit is one point; a device that keeps margins of its own moves the
    // origin to them.
    painter.scale(device.logicalDpiX() / 72.0, device.logicalDpiY() / 72.0);
    painter.translate(-device.pageLayout().paintRect(QPageLayout::Point).topLeft());
    const qreal deviceDpi = device.logicalDpiY();
    const ProgressReporter reporter(progress);
    try {
        for (std::size_t index = 0; index < model.pages.size(); ++index) {
            if (index > 0)
                device.newPage();
            ItemPainter itemPainter(painter, deviceDpi);
            for (const PlacedItem& item : model.pages[index].items)
                std::visit(itemPainter, item);
            reporter.report(double(index + 1) / double(model.pages.size()));
        }
    } catch (const BuildCanceled&) {
        painter.end();
        return false;
    }
    return painter.end();
}

std::optional<QByteArray> pdfBytes(const PageModel& model, const DocumentProgress& progress) {
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setTitle(model.title);
        writer.setCreator(QString::fromUtf16(documentBusinessName));
        if (!paintPages(model, writer, progress))
            return std::nullopt;
    }
    return bytes;
}

} // namespace tolvane
