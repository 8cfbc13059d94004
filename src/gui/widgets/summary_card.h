#pragma once

#include "gui/widgets/card_frame.h"

class QLabel;

namespace tolvane {

// A card that sums up one fact: an icon, a small label, a main line and a
// second line ("mainLine", "secondLine").
class SummaryCard : public CardFrame {
    Q_OBJECT

public:
    SummaryCard(const QString& objectName, char32_t icon, const QString& label,
                QWidget* parent = nullptr);

    // An empty second line is left out.
    void setLines(const QString& mainLine, const QString& secondLine);
    // For a main line that must stand out, as a loss does.
    void setMainLineColor(const QColor& color);
    // For a main line that is the card's figure, as a total is.
    void setMainLineBold(bool bold);

private:
    QLabel* m_mainLine;
    QLabel* m_secondLine;
};

} // namespace tolvane
