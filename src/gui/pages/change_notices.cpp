#include "gui/pages/change_notices.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QGuiApplication>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace tolvane {

ChangeNotices::ChangeNotices(QObject* parent)
    : QObject(parent) {
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::applicationStateChanged, this,
                &ChangeNotices::applicationStateChanged);
}

void ChangeNotices::post(ChangeArea area) {
    QMetaObject::invokeMethod(
        this, [this, area] { emit changed(area); }, Qt::QueuedConnection);
}

void ChangeNotices::reportAll() {
    for (const ChangeArea area : allChangeAreas)
        emit changed(area);
}

void ChangeNotices::applicationStateChanged(Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive)
        m_away = true;
    else if (std::exchange(m_away, false))
        reportAll();
}

ChangeFollower::ChangeFollower(QWidget* screen, ChangeNotices* notices,
                               std::initializer_list<ChangeArea> areas, std::function<bool()> ready,
                               std::function<void()> reload)
    : QObject(screen)
    , m_screen(screen)
    , m_areas(areas)
    , m_ready(std::move(ready))
    , m_reload(std::move(reload)) {
    if (!notices)
        return;
    m_fold.setSingleShot(true);
    m_fold.setInterval(foldMilliseconds);
    connect(&m_fold, &QTimer::timeout, this, &ChangeFollower::reloadWhenPossible);
    connect(notices, &ChangeNotices::changed, this, [this](ChangeArea area) {
        if (std::find(m_areas.begin(), m_areas.end(), area) == m_areas.end())
            return;
        m_pending = true;
        // The first change of a burst starts the wait; later ones join it.
        if (!m_fold.isActive())
            m_fold.start();
    });
    screen->installEventFilter(this);
}

bool ChangeFollower::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_screen && event->type() == QEvent::Show && m_pending && !m_fold.isActive())
        m_fold.start();
    return QObject::eventFilter(watched, event);
}

void ChangeFollower::reloadWhenPossible() {
    if (!m_pending)
        return;
    // A hidden screen reads when it shows again.
    if (!m_screen->isVisible())
        return;
    // The screen's own write reads again when done; this one follows after.
    if (!m_ready()) {
        m_fold.start();
        return;
    }
    m_pending = false;
    m_reload();
}

ListPlace::ListPlace(const QAbstractItemView* view, const KeyOf& keyOf) {
    if (const QModelIndex current = view->currentIndex(); current.isValid())
        m_currentKey = keyOf(current.row());
    m_scroll = view->verticalScrollBar()->value();
    m_horizontalScroll = view->horizontalScrollBar()->value();
}

void ListPlace::restore(QAbstractItemView* view, const KeyOf& keyOf) const {
    if (!m_currentKey.isEmpty()) {
        const int rows = view->model()->rowCount();
        for (int row = 0; row < rows; ++row) {
            if (keyOf(row) == m_currentKey) {
                // Current without scrolling to it: the scroll is put back below.
                view->selectionModel()->setCurrentIndex(view->model()->index(row, 0),
                                                        QItemSelectionModel::ClearAndSelect);
                break;
            }
        }
    }
    // The view lays its new rows out before the scroll range covers them.
    view->doItemsLayout();
    view->verticalScrollBar()->setValue(m_scroll);
    view->horizontalScrollBar()->setValue(m_horizontalScroll);
}

} // namespace tolvane
