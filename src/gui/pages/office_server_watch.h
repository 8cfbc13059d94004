#pragma once

#include <QObject>

namespace tolvane {

// Whether the office's server answers the desk, as its last statement found;
// lives on the GUI thread, told from the executor by queued calls.
class OfficeServerWatch : public QObject {
    Q_OBJECT

public:
    bool reachable() const { return m_reachable; }
    void setReachable(bool reachable) {
        if (reachable == m_reachable)
            return;
        m_reachable = reachable;
        emit reachabilityChanged(reachable);
    }

signals:
    void reachabilityChanged(bool reachable);

private:
    bool m_reachable = true;
};

} // namespace tolvane
