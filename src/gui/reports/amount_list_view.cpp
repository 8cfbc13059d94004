#include "gui/reports/amount_list_view.h"

#include "gui/reports/amount_row_delegate.h"

#include <QListView>

namespace tolvane {

QListView* makeAmountListView(QAbstractItemModel* model, const QString& objectName,
                              QWidget* parent) {
    auto* list = new QListView(parent);
    list->setObjectName(objectName);
    list->setModel(model);
    list->setItemDelegate(new AmountRowDelegate(list));
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFrameShape(QFrame::NoFrame);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    return list;
}

} // namespace tolvane
