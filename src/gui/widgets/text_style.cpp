#include "gui/widgets/text_style.h"

#include "gui/widgets/theme_colors.h"

#include <QLabel>

namespace tolvane {

void applyTextStyle(QLabel* label, TextStyle style) {
    QFont font = label->font();
    QPalette palette = label->palette();
    QColor color = theme::onSurface();
    switch (style) {
    case TextStyle::headline:
        font.setPointSizeF(font.pointSizeF() * 1.6);
        font.setWeight(QFont::Normal);
        break;
    case TextStyle::title:
        font.setPointSizeF(font.pointSizeF() * 1.25);
        font.setWeight(QFont::Medium);
        break;
    case TextStyle::body:
        break;
    case TextStyle::secondary:
        color = theme::onSurfaceVariant();
        break;
    case TextStyle::caption:
        font.setPointSizeF(font.pointSizeF() * 0.9);
        font.setWeight(QFont::Medium);
        color = theme::onSurfaceVariant();
        break;
    case TextStyle::sectionHeading:
        font.setPointSizeF(font.pointSizeF() * 0.9);
        font.setWeight(QFont::DemiBold);
        font.setCapitalization(QFont::AllUppercase);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        color = theme::primary();
        break;
    case TextStyle::error:
        color = theme::error();
        break;
    }
    palette.setColor(QPalette::WindowText, color);
    label->setFont(font);
    label->setPalette(palette);
}

QLabel* styledLabel(const QString& text, TextStyle style, const QString& objectName,
                    QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    applyTextStyle(label, style);
    return label;
}

} // namespace tolvane
