#pragma once

#include "gui/backup/recovery_actions.h"
#include "identity/local_user_administration_client.h"

#include <QFuture>
#include <QWidget>

class QLabel;
class QListView;
class QModelIndex;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace tolvane {

class DatabaseExecutor;
class ManagedUserListModel;
class ProgressRing;
class StatusCard;
struct NewUserRequest;

// The Users section: the accounts as a list of cards, each with a menu to
// disable or enable it and to reset its password, and "Add user". The list
// loads whenever the section is opened and after every successful change.
// Above it, "Back up data…" and "Restore from backup…" work on all the data.
class UserAdministrationScreen : public QWidget {
    Q_OBJECT

public:
    UserAdministrationScreen(LocalUserAdministrationClient client, DatabaseExecutor& executor,
                             RecoveryServices recovery, QWidget* parent = nullptr);

    // Loads the list again; the progress indicator shows meanwhile.
    void reload();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openAddUserDialog();
    void openRowMenu(const QModelIndex& index);
    void openSetPasswordDialog(const ManagedUser& user);
    void createUser(const NewUserRequest& request);
    void toggleUser(const ManagedUser& user);
    void setTemporaryPassword(const ManagedUser& user, const QString& password);
    template <typename T>
    void runChange(QFuture<T> change, const QString& successMessage, const QString& failureMessage);
    void setChanging(bool changing);
    void showRecoveryRunning(bool running, const QString& wording);
    void showMessage(const QString& message, bool failure);
    void placeAddButton();

    LocalUserAdministrationClient m_client;
    DatabaseExecutor& m_executor;
    int m_loadGeneration = 0;
    bool m_changing = false;

    QStackedWidget* m_states;
    QWidget* m_listArea;
    ProgressRing* m_loading;
    QWidget* m_loadFailed;
    StatusCard* m_message;
    QProgressBar* m_changeProgress;
    RecoveryActions* m_recovery;
    QPushButton* m_backUpButton;
    QPushButton* m_restoreButton;
    QLabel* m_recoveryWording;
    QListView* m_list;
    ManagedUserListModel* m_model;
    QPushButton* m_addButton;
};

} // namespace tolvane
