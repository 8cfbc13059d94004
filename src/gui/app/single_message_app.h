#pragma once

#include <QWidget>

namespace tolvane {

// The whole application of a start that cannot go on: one sentence centred on
// an otherwise empty page, no actions. The window and its text carry the
// object names name + "App" and name + "Message".
class SingleMessageApp : public QWidget {
    Q_OBJECT

protected:
    SingleMessageApp(const QString& name, const QString& title, const QString& message,
                     QWidget* parent);
};

} // namespace tolvane
