#include "gui/widgets/narrow_stacking.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QWidget>

#include <optional>

namespace tolvane {
namespace {

class NarrowStacking : public QObject {
public:
    NarrowStacking(QWidget* watched, QBoxLayout* box, int sideBySideWidth,
                   std::function<void(bool)> arranged)
        : QObject(watched)
        , m_box(box)
        , m_sideBySideWidth(sideBySideWidth)
        , m_arranged(std::move(arranged)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && m_box)
            arrange(static_cast<QResizeEvent*>(event)->size().width() >= m_sideBySideWidth);
        return QObject::eventFilter(watched, event);
    }

private:
    void arrange(bool sideBySide) {
        if (m_sideBySide == sideBySide)
            return;
        m_sideBySide = sideBySide;
        m_box->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        if (m_arranged)
            m_arranged(sideBySide);
    }

    QPointer<QBoxLayout> m_box;
    int m_sideBySideWidth;
    std::function<void(bool)> m_arranged;
    std::optional<bool> m_sideBySide;
};

} // namespace

void stackWhenNarrow(QWidget* watched, QBoxLayout* box, int sideBySideWidth,
                     std::function<void(bool sideBySide)> arranged) {
    new NarrowStacking(watched, box, sideBySideWidth, std::move(arranged));
}

} // namespace tolvane
