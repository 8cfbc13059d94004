#pragma once

#include "gui/pages/workspace_services.h"

#include <QWidget>

#include <optional>

namespace tolvane {

class LocalAccountBootstrap;

// The program's main window: account bootstrap, then setup or sign-in, then
// the workspace. The look is applied application-wide beforehand
// (applyApplicationTheme).
class TolvaneApp : public QWidget {
    Q_OBJECT

public:
    // accountsExist, when the opener knows it, spares the first page its question.
    explicit TolvaneApp(WorkspaceServices services,
                        std::optional<bool> accountsExist = std::nullopt,
                        QWidget* parent = nullptr);

    LocalAccountBootstrap* bootstrap() const { return m_bootstrap; }
    // The executor its screens run their work on.
    DatabaseExecutor& executor() const { return m_executor; }

private:
    DatabaseExecutor& m_executor;
    LocalAccountBootstrap* m_bootstrap;
};

} // namespace tolvane
