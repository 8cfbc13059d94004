#pragma once

#include "gui/pages/workspace_services.h"

#include <QWidget>

#include <optional>

class QStackedLayout;

namespace tolvane {

class LocalSignInGate;

// The first page: asks whether any account exists, then shows the first
// administrator's setup or the sign-in gate; if account storage cannot be
// read, a notice with a way to try again. When the opener already knows
// whether accounts exist, that page shows at once without asking: the
// executor may be holding its work until the start's check of the file ends.
class LocalAccountBootstrap : public QWidget {
    Q_OBJECT

public:
    explicit LocalAccountBootstrap(WorkspaceServices services,
                                   std::optional<bool> accountsExist = std::nullopt,
                                   QWidget* parent = nullptr);

    // The gate once it is shown, else none.
    LocalSignInGate* gate() const { return m_gate; }

private:
    void checkAccounts();
    void showSetup();
    // Shows the sign-in form, with a login name filled in when one is given.
    void showGate(const QString& loginName = QString());
    void showPage(QWidget* page);

    WorkspaceServices m_services;
    QStackedLayout* m_stack;
    QWidget* m_progressPage;
    QWidget* m_unavailablePage;
    QWidget* m_setup = nullptr;
    LocalSignInGate* m_gate = nullptr;
};

} // namespace tolvane
