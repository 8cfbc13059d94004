#include "gui/billing/fitted_list.h"

#include "gui/widgets/list_row_delegate.h"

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

FittedListView* makeFittedList(QAbstractItemModel* model, const QString& objectName,
                               QWidget* parent) {
    auto* list = new FittedListView(parent);
    list->setObjectName(objectName);
    list->setModel(model);
    list->setItemDelegate(new ListRowDelegate(0, list));
    return list;
}

} // namespace tolvane
