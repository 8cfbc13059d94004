#pragma once

#include <QStyledItemDelegate>

namespace tolvane {

// Paints an account row as a card: the display name, the subtitle below it
// and a menu mark at the right. Text is painted plain.
class ManagedUserDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Where the menu mark of a row with this rectangle is painted.
    static QRect menuMarkRect(const QRect& rowRect);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace tolvane
