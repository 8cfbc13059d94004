#include "gui/app/already_running_app.h"
#include "gui/identity/identity_screen_texts.h"

using namespace Qt::StringLiterals;

namespace tolvane {

AlreadyRunningApp::AlreadyRunningApp(QWidget* parent)
    : SingleMessageApp(u"alreadyRunning"_s, QString::fromUtf16(applicationTitle),
                       QString::fromUtf16(alreadyRunningText), parent) {}

} // namespace tolvane
