#include "documents/text_measure.h"

#include <QTextLayout>
#include <QTextOption>

using namespace Qt::StringLiterals;

namespace tolvane {

namespace {

// 72 dots per inch, as dots per metre (rounded the same way back).
constexpr int pointDotsPerMeter = 2835;
// Text is measured this many times larger, then scaled back: font engines
// round a small size's metrics to whole pixels, which would make an 8-point
// line a point and a half taller than its design.
constexpr qreal metricScale = 16;

DocumentTextStyle enlarged(DocumentTextStyle style) {
    style.pointSize *= metricScale;
    return style;
}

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
    m_metrics.emplace_back(
        style, std::make_unique<QFontMetricsF>(documentFont(enlarged(style)), &m_device));
    return *m_metrics.back().second;
}

qreal TextMeasure::lineHeight(const DocumentTextStyle& style) const {
    return metrics(style).height() / metricScale;
}

qreal TextMeasure::ascent(const DocumentTextStyle& style) const {
    return metrics(style).ascent() / metricScale;
}

qreal TextMeasure::width(const DocumentTextStyle& style, const QString& text) const {
    return metrics(style).horizontalAdvance(text) / metricScale;
}

QStringList TextMeasure::wrap(const DocumentTextStyle& style, const QString& text,
                              qreal width) const {
    QString laidOut = text;
    laidOut.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n').replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(laidOut, documentFont(enlarged(style)), &m_device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width * metricScale);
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

QString singleLine(QString text) {
    for (QChar& character : text)
        if (character == u'\n' || character == u'\r' || character == QChar::LineSeparator ||
            character == QChar::ParagraphSeparator || character == u'\t')
            character = u' ';
    return text;
}

} // namespace tolvane
