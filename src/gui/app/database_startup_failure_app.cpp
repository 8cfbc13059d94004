#include "gui/app/database_startup_failure_app.h"

using namespace Qt::StringLiterals;

namespace tolvane {

DatabaseStartupFailureApp::DatabaseStartupFailureApp(QWidget* parent)
    : SingleMessageApp(u"databaseStartupFailure"_s, QString(),
                       QString::fromUtf16(databaseStartupFailureText), parent) {}

} // namespace tolvane
