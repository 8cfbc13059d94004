#include "gui/reports/total_cards_row.h"

#include "gui/widgets/summary_card.h"

#include <QGridLayout>
#include <QResizeEvent>

#include <algorithm>

namespace tolvane {

namespace {
constexpr int smallestCardWidth = 220;
constexpr int spacing = 12;
} // namespace

TotalCardsRow::TotalCardsRow(QWidget* parent)
    : QWidget(parent)
    , m_grid(new QGridLayout(this)) {
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(spacing);
    // Set here, so the grid never holds the row wider than two cards: it
    // wraps on resize instead.
    setMinimumWidth(2 * smallestCardWidth + spacing);
}

void TotalCardsRow::addCard(SummaryCard* card) {
    card->setParent(this);
    m_cards.push_back(card);
    arrange(static_cast<int>(m_cards.size()));
}

void TotalCardsRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Six, three or two to a line, so the lines stay even.
    const int fit = std::max(1, (event->size().width() + spacing) / (smallestCardWidth + spacing));
    const int count = static_cast<int>(m_cards.size());
    int columns = count;
    while (columns > 1 && (columns > fit || count % columns != 0))
        --columns;
    arrange(columns);
}

void TotalCardsRow::arrange(int columns) {
    if (columns == m_columns || columns < 1)
        return;
    m_columns = columns;
    for (SummaryCard* card : m_cards)
        m_grid->removeWidget(card);
    for (int column = 0; column < m_grid->columnCount(); ++column)
        m_grid->setColumnStretch(column, 0);
    for (std::size_t index = 0; index < m_cards.size(); ++index) {
        const int position = static_cast<int>(index);
        m_grid->addWidget(m_cards[index], position / columns, position % columns);
    }
    for (int column = 0; column < columns; ++column)
        m_grid->setColumnStretch(column, 1);
}

} // namespace tolvane
