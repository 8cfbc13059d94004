#include "documents/text_style.h"

using namespace Qt::StringLiterals;

namespace tolvane {

QFont documentFont(const DocumentTextStyle& style, qreal deviceDpi) {
    QFont font(u"Helvetica"_s);
    font.setStyleHint(QFont::SansSerif);
    // Outline metrics without hinting, so widths measured at 72 dpi hold on a
    // printer's resolution too.
    font.setStyleStrategy(QFont::ForceOutline);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setPointSizeF(style.pointSize * documentTextScale * 72.0 / deviceDpi);
    font.setBold(style.bold);
    return font;
}

} // namespace tolvane
