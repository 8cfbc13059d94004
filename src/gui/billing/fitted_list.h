#pragma once

#include "gui/widgets/activating_list_view.h"

class QAbstractItemModel;

namespace tolvane {

// A list of painted rows that is exactly as tall as its rows, for lists that
// sit in a scrolling column of their own: it never scrolls by itself.
class FittedListView : public ActivatingListView {
    Q_OBJECT

public:
    explicit FittedListView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The narrowest the list can be with no row's text cut short.
    int fullRowWidth() const;
};

// A fitted list over the model, its rows painted by a ListRowDelegate.
FittedListView* makeFittedList(QAbstractItemModel* model, const QString& objectName,
                               QWidget* parent);

} // namespace tolvane
