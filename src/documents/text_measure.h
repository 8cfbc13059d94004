#pragma once

#include "documents/text_style.h"

#include <QFontMetricsF>
#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace tolvane {

// A text that may not lose a character (an amount): its lines and the style
// they are set in.
struct WholeText {
    QStringList lines;
    DocumentTextStyle style;
};

// Measures document text at 72 dpi (one unit is one point), whatever device
// the pages are painted on later. Safe off the GUI thread: it measures against
// an image, not a screen. One instance per build; not shared between threads.
class TextMeasure {
public:
    TextMeasure();

    qreal lineHeight(const DocumentTextStyle& style) const;
    qreal ascent(const DocumentTextStyle& style) const;
    qreal width(const DocumentTextStyle& style, const QString& text) const;
    // The text broken into lines no wider than width (at word boundaries,
    // inside a word only when it is longer than a line); line breaks in the
    // text are kept. Never empty: an empty text is one empty line.
    QStringList wrap(const DocumentTextStyle& style, const QString& text, qreal width) const;
    // The text on one line in the style when it fits the width, else on one
    // line set smaller (down to three quarters of the style's size), else
    // broken over lines at that smallest size.
    WholeText whole(const DocumentTextStyle& style, const QString& text, qreal width) const;

private:
    const QFontMetricsF& metrics(const DocumentTextStyle& style) const;

    QImage m_device;
    mutable std::vector<std::pair<DocumentTextStyle, std::unique_ptr<QFontMetricsF>>> m_metrics;
};

// The text on one line: line breaks become blanks.
QString singleLine(QString text);

} // namespace tolvane
