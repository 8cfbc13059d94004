#pragma once

#include <QWidget>

class QPushButton;

namespace tolvane {

class OfficeServerLink;

// Shown across the workspace while the office's server cannot be reached,
// with "Retry"; it goes by itself, margins and all, once the server answers
// again, and the desk goes on without signing in again.
class OfficeServerBanner : public QWidget {
    Q_OBJECT

public:
    explicit OfficeServerBanner(OfficeServerLink& link, QWidget* parent = nullptr);

private:
    void retry();

    OfficeServerLink& m_link;
    QPushButton* m_retry;
};

} // namespace tolvane
