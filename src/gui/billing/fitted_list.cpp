#include "gui/billing/fitted_list.h"

#include "gui/widgets/list_row_delegate.h"

#include <algorithm>

namespace tolvane {

FittedListView::FittedListView(QWidget* parent)
    : ActivatingListView(parent) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FittedListView::setModel(QAbstractItemModel* model) {
    ActivatingListView::setModel(model);
    connect(model, &QAbstractItemModel::modelReset, this, &QWidget::updateGeometry);
    connect(model, &QAbstractItemModel::rowsInserted, this, &QWidget::updateGeometry);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &QWidget::updateGeometry);
    updateGeometry();
}

QSize FittedListView::sizeHint() const {
    int height = 2 * frameWidth();
    if (model()) {
        for (int row = 0; row < model()->rowCount(); ++row)
            height += sizeHintForRow(row);
    }
    return {ActivatingListView::sizeHint().width(), height};
}

QSize FittedListView::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

int FittedListView::fullRowWidth() const {
    const auto* delegate = qobject_cast<const ListRowDelegate*>(itemDelegate());
    int widest = 0;
    if (!delegate || !model())
        return widest;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = QRect(0, 0, viewport()->width(), 0);
    for (int row = 0; row < model()->rowCount(); ++row)
        widest = std::max(widest, delegate->fullWidth(option, model()->index(row, 0)));
    return widest + 2 * frameWidth();
}

FittedListView* makeFittedList(QAbstractItemModel* model, const QString& objectName,
                               QWidget* parent) {
    auto* list = new FittedListView(parent);
    list->setObjectName(objectName);
    list->setModel(model);
    list->setItemDelegate(new ListRowDelegate(0, list));
    return list;
}

} // namespace tolvane
