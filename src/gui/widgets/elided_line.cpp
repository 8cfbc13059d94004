#include "gui/widgets/elided_line.h"

#include <QFontMetrics>

namespace tolvane {

QString elidedLine(const QFontMetrics& metrics, const QString& text, int width) {
    return metrics.elidedText(text.simplified(), Qt::ElideRight, width);
}

} // namespace tolvane
