#pragma once

#include <QWidget>

#include <vector>

class QGridLayout;

namespace tolvane {

class SummaryCard;

// The report's totals as cards in a row that wraps onto more lines when the
// screen is narrow, keeping equal columns.
class TotalCardsRow : public QWidget {
    Q_OBJECT

public:
    explicit TotalCardsRow(QWidget* parent = nullptr);

    void addCard(SummaryCard* card);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int columns);

    QGridLayout* m_grid;
    std::vector<SummaryCard*> m_cards;
    int m_columns = 0;
};

} // namespace tolvane
