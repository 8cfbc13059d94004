#include "gui/widgets/activating_list_view.h"

#include <QKeyEvent>

namespace tolvane {

ActivatingListView::ActivatingListView(QWidget* parent)
    : QListView(parent) {
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    viewport()->setCursor(Qt::PointingHandCursor);
    connect(this, &QListView::clicked, this, &ActivatingListView::rowActivated);
}

void ActivatingListView::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        currentIndex().isValid()) {
        emit rowActivated(currentIndex());
        return;
    }
    QListView::keyPressEvent(event);
}

bool ActivatingListView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (trigger == NoEditTriggers && event && event->type() == QEvent::MouseButtonPress)
        return false;
    return QListView::edit(index, trigger, event);
}

} // namespace tolvane
