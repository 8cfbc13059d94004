#include "gui/app/tolvane_app.h"

#include "gui/app/local_account_bootstrap.h"
#include "gui/identity/identity_screen_texts.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace tolvane {

using namespace Qt::StringLiterals;

namespace {
const QSize preferredSize(1200, 780);
const QSize smallestSize(720, 520);
} // namespace

TolvaneApp::TolvaneApp(WorkspaceServices services, std::optional<bool> accountsExist,
                       QWidget* parent)
    : QWidget(parent)
    , m_executor(services.executor)
    , m_bootstrap(new LocalAccountBootstrap(services, accountsExist, this)) {
    setObjectName(u"tolvaneApp"_s);
    setWindowTitle(QString::fromUtf16(applicationTitle));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bootstrap);

    setMinimumSize(smallestSize);
    QSize size = preferredSize;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        size = size.boundedTo(screen->availableGeometry().size()).expandedTo(smallestSize);
    }
    resize(size);
}

} // namespace tolvane
