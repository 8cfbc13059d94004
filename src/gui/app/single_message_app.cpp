#include "gui/app/single_message_app.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tolvane {

SingleMessageApp::SingleMessageApp(const QString& name, const QString& title,
                                   const QString& message, QWidget* parent)
    : QWidget(parent) {
    setObjectName(name + u"App"_s);
    setWindowTitle(title);
    auto* label = new QLabel(message, this);
    label->setObjectName(name + u"Message"_s);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(label);
    resize(720, 480);
}

} // namespace tolvane
