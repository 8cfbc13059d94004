#include "gui/widgets/summary_card.h"

#include "gui/widgets/material_icons.h"
#include "gui/widgets/text_style.h"
#include "gui/widgets/theme_colors.h"

#include <QGridLayout>
#include <QLabel>

namespace tolvane {

using namespace Qt::StringLiterals;

SummaryCard::SummaryCard(const QString& objectName, char32_t icon, const QString& label,
                         QWidget* parent)
    : CardFrame(parent) {
    setObjectName(objectName);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto* iconLabel = new QLabel(this);
    iconLabel->setPixmap(materialIcon(icon, theme::primary()).pixmap(QSize(28, 28)));
    iconLabel->setFixedSize(28, 28);
    m_mainLine = styledLabel(QString(), TextStyle::title, u"mainLine"_s, this);
    m_secondLine = styledLabel(QString(), TextStyle::secondary, u"secondLine"_s, this);
    for (QLabel* line : {m_mainLine, m_secondLine})
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(16);
    layout->setVerticalSpacing(4);
    layout->addWidget(iconLabel, 0, 0, 3, 1, Qt::AlignTop);
    layout->addWidget(styledLabel(label, TextStyle::caption, u"cardLabel"_s, this), 0, 1);
    layout->addWidget(m_mainLine, 1, 1);
    layout->addWidget(m_secondLine, 2, 1);
    layout->setColumnStretch(1, 1);
}

void SummaryCard::setLines(const QString& mainLine, const QString& secondLine) {
    m_mainLine->setText(mainLine);
    m_secondLine->setText(secondLine);
    m_secondLine->setVisible(!secondLine.isEmpty());
}

void SummaryCard::setMainLineBold(bool bold) {
    QFont font = m_mainLine->font();
    font.setBold(bold);
    m_mainLine->setFont(font);
}

void SummaryCard::setMainLineColor(const QColor& color) {
    QPalette palette = m_mainLine->palette();
    palette.setColor(QPalette::WindowText, color);
    m_mainLine->setPalette(palette);
}

} // namespace tolvane
