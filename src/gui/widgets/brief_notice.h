#pragma once

#include <QLabel>

namespace tolvane {

// A short confirmation at the bottom of the window that leaves by itself. A
// new notice replaces the one still showing. Its object name is "briefNotice".
class BriefNotice : public QLabel {
    Q_OBJECT

public:
    static constexpr int displayMilliseconds = 4000;

    // Shows the text over the bottom of the host's window.
    static BriefNotice* post(QWidget* host, const QString& text,
                             int milliseconds = displayMilliseconds);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BriefNotice(QWidget* window, const QString& text);
    void place();
};

} // namespace tolvane
