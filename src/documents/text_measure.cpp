#include "documents/text_measure.h"

#include <QTextLayout>
#include <QTextOption>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tolvane {

namespace {

// 72 dots per inch, as dots per metre (rounded the same way back).
constexpr int pointDotsPerMeter = 2835;
// How small a whole text may be set, against its style's size.
constexpr qreal smallestWholeScale = 0.75;
// Smaller sizes go in quarter points, so a document measures few sizes.
constexpr qreal wholeSizeStep = 0.25;

} // namespace

TextMeasure::TextMeasure()
    : m_device(1, 1, QImage::Format_ARGB32_Premultiplied) {
    m_device.setDotsPerMeterX(pointDotsPerMeter);
    m_device.setDotsPerMeterY(pointDotsPerMeter);
}

const QFontMetricsF& TextMeasure::metrics(const DocumentTextStyle& style) const {
    for (const auto& [known, metrics] : m_metrics)
        if (known == style)
            return *metrics;
    m_metrics.emplace_back(style, std::make_unique<QFontMetricsF>(documentFont(style), &m_device));
    return *m_metrics.back().second;
}

qreal TextMeasure::lineHeight(const DocumentTextStyle& style) const {
    return metrics(style).height() / documentTextScale;
}

qreal TextMeasure::ascent(const DocumentTextStyle& style) const {
    return metrics(style).ascent() / documentTextScale;
}

qreal TextMeasure::width(const DocumentTextStyle& style, const QString& text) const {
    return metrics(style).horizontalAdvance(text) / documentTextScale;
}

QStringList TextMeasure::wrap(const DocumentTextStyle& style, const QString& text,
                              qreal width) const {
    QString laidOut = text;
    laidOut.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n').replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(laidOut, documentFont(style), &m_device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width * documentTextScale);
        QString part = laidOut.mid(line.textStart(), line.textLength());
        part.remove(QChar::LineSeparator);
        // The blanks a line was broken at belong to neither line; the text's
        // own trailing blanks stay.
        if (line.textStart() + line.textLength() < laidOut.size())
            while (!part.isEmpty() && part.back().isSpace())
                part.chop(1);
        lines.append(part);
    }
    layout.endLayout();
    if (lines.isEmpty())
        lines.append(QString());
    return lines;
}

WholeText TextMeasure::whole(const DocumentTextStyle& style, const QString& text,
                             qreal width) const {
    const QString line = singleLine(text);
    const qreal natural = this->width(style, line);
    if (natural <= width)
        return {{line}, style};
    const qreal smallest = style.pointSize * smallestWholeScale;
    DocumentTextStyle smaller = style;
    // Widths grow nearly in proportion to the size: start there.
    for (smaller.pointSize =
             std::floor(style.pointSize * width / natural / wholeSizeStep) * wholeSizeStep;
         smaller.pointSize >= smallest; smaller.pointSize -= wholeSizeStep)
        if (this->width(smaller, line) <= width)
            return {{line}, smaller};
    smaller.pointSize = smallest;
    return {wrap(smaller, line, width), smaller};
}

QString singleLine(QString text) {
    for (QChar& character : text)
        if (character == u'\n' || character == u'\r' || character == QChar::LineSeparator ||
            character == QChar::ParagraphSeparator || character == u'\t')
            character = u' ';
    return text;
}

} // namespace tolvane
