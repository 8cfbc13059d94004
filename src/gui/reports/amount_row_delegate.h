#pragma once

#include <QStyledItemDelegate>

namespace tolvane {

// Paints a row of figures as plain text, without a widget per row: the title
// and its subtitle at the left, the amount right-aligned at the right in money
// text, a negative one in the error colour, and a divider under every row but
// the last. Every row has the same height, so a long list lays out at once.
class AmountRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The height of every row, for views that size themselves by rows.
    static int rowHeight(const QFont& font);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace tolvane
