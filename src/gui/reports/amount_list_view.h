#pragma once

#include <QString>

class QAbstractItemModel;
class QListView;
class QWidget;

namespace tolvane {

// A list of amount rows over its model: painted rows of equal height, so a
// list of any length lays out at once; not selectable, since nothing opens
// from a row.
QListView* makeAmountListView(QAbstractItemModel* model, const QString& objectName,
                              QWidget* parent);

} // namespace tolvane
