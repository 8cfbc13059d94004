#pragma once

#include "storage/office_change_listener.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <initializer_list>
#include <vector>

class QAbstractItemView;
class QWidget;

namespace tolvane {

// Where the other desks' changes reach the screens: the office listener posts
// each area here from its own thread, and the screens' lists follow the
// signal on the GUI thread. Notices are hints only; a lost one costs a reload
// later (when the workspace window is active again), never wrong data.
class ChangeNotices : public QObject {
    Q_OBJECT

public:
    explicit ChangeNotices(QObject* parent = nullptr);

    // Safe from any thread while this object lives; the signal follows on
    // this object's thread. Whoever owns the listener destroys it first.
    void post(ChangeArea area);
    // Every area changed: after a time in which notices may have been lost.
    void reportAll();
    // Back in the program after another one was in front: the lists shown
    // read again, since notices lost meanwhile (the server away, the
    // computer asleep) would otherwise leave them stale.
    void applicationStateChanged(Qt::ApplicationState state);

signals:
    void changed(tolvane::ChangeArea area);

private:
    bool m_away = false;
};

// Re-runs one screen's read when one of its areas changed. Changes arriving
// in a burst are folded into one reload; a screen that is not shown reloads
// when it shows again, and one whose own work runs waits until that is done.
class ChangeFollower : public QObject {
    Q_OBJECT

public:
    // How long a burst of changes is gathered before one reload.
    static constexpr int foldMilliseconds = 150;

    // Nothing happens without notices (one desk on its own file). ready()
    // says whether the screen may read now (no write of its own runs).
    ChangeFollower(QWidget* screen, ChangeNotices* notices, std::initializer_list<ChangeArea> areas,
                   std::function<bool()> ready, std::function<void()> reload);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reloadWhenPossible();

    QWidget* m_screen;
    std::vector<ChangeArea> m_areas;
    std::function<bool()> m_ready;
    std::function<void()> m_reload;
    bool m_pending = false;
    QTimer m_fold;
};

// A list's place while its rows are read again: the current row's key and
// the scroll position, put back once the new rows are in.
class ListPlace {
public:
    using KeyOf = std::function<QString(int row)>;

    ListPlace(const QAbstractItemView* view, const KeyOf& keyOf);
    // The row whose key was current, where it still is, becomes current
    // again; the scroll goes back where it was, as far as the rows reach.
    void restore(QAbstractItemView* view, const KeyOf& keyOf) const;

private:
    QString m_currentKey;
    int m_scroll = 0;
    int m_horizontalScroll = 0;
};

} // namespace tolvane
