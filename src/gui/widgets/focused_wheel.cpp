#include "gui/widgets/focused_wheel.h"

#include <QCoreApplication>
#include <QWheelEvent>
#include <QWidget>

namespace tolvane {
namespace {

// Keeps the wheel from an unfocused control and hands it to the first of its
// parents that takes it, so a page scrolls past the control.
class UnfocusedWheelFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* control = static_cast<QWidget*>(watched);
        if (event->type() != QEvent::Wheel || control->hasFocus())
            return QObject::eventFilter(watched, event);
        const auto* wheel = static_cast<QWheelEvent*>(event);
        for (QWidget* parent = control->parentWidget(); parent; parent = parent->parentWidget()) {
            QWheelEvent handedOn(control->mapTo(parent, wheel->position()), wheel->globalPosition(),
                                 wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                                 wheel->modifiers(), wheel->phase(), wheel->inverted(),
                                 wheel->source(), wheel->pointingDevice());
            QCoreApplication::sendEvent(parent, &handedOn);
            if (handedOn.isAccepted() || parent->isWindow())
                break;
        }
        return true;
    }
};

} // namespace

void takeWheelOnlyWhenFocused(QWidget* control) {
    control->setFocusPolicy(Qt::StrongFocus);
    control->installEventFilter(new UnfocusedWheelFilter(control));
}

} // namespace tolvane
