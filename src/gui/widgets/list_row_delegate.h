#pragma once

#include <QStyledItemDelegate>

namespace tolvane {

// What a model gives a list row beside its title (Qt::DisplayRole).
namespace list_row {
enum Role {
    // The lines under the title, as a QStringList.
    subtitleLines = Qt::UserRole + 1,
    // Their number, cheap to give for every row: the view sizes rows by it.
    subtitleLineCount,
    // Short marks shown as chips before the trailing mark, as a QStringList.
    chips,
    // True for a row shown dimmed (its text and chips, not its trailing mark).
    dimmed,
    // The mark at the row's end, a TrailingMark; a chevron when not given.
    trailingMark,
    // Figures such as amounts, as a QStringList, right-aligned in columns of
    // one width before the trailing mark, so they line up from row to row; the
    // last figure takes the rightmost column. A figure that begins with "-"
    // shows in the error colour.
    figures,
    // True for a row whose title is bold (a heading or a total).
    strongTitle,
};

// lock marks a row that cannot be changed; remove marks the row's own
// destructive action, which the view takes from a click on the mark.
enum class TrailingMark { chevron, menu, none, lock, remove };
} // namespace list_row

// Paints a list row as plain text, without a widget per row: an optional
// leading icon (the row's own Qt::DecorationRole icon when it gives one), the
// title, the subtitle lines, chips, a trailing chevron or menu mark and a thin
// divider under every row but the last.
class ListRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // No leading icon when leadingGlyph is 0.
    explicit ListRowDelegate(char32_t leadingGlyph, QObject* parent = nullptr);

    // Where the trailing mark of a row with this rectangle is painted.
    static QRect trailingMarkRect(const QRect& rowRect);
    // The width of one figure column: a signed amount of millions of dollars.
    static int figureColumnWidth(const QFont& font);

    // The narrowest row (option.rect's width) in which none of the row's
    // texts is cut short.
    int fullWidth(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A widget set on a row (QAbstractItemView::setIndexWidget) is a mark the
    // row acts through: it stands where the trailing mark is painted.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    int textLeft() const;
    // Where the title and subtitle lines end: before the figures and chips.
    int textRight(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    QIcon m_leading;
    QIcon m_chevron;
    QIcon m_menu;
    QIcon m_menuDisabled;
    QIcon m_lock;
    QIcon m_remove;
};

} // namespace tolvane
