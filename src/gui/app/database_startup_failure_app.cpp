#include "gui/app/database_startup_failure_app.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tolvane {

DatabaseStartupFailureApp::DatabaseStartupFailureApp(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("databaseStartupFailureApp"));
    setWindowTitle(QString());
    auto* message = new QLabel(QString::fromUtf16(databaseStartupFailureText), this);
    message->setObjectName(QStringLiteral("databaseStartupFailureMessage"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(message);
    resize(720, 480);
}

} // namespace tolvane
