#pragma once

#include "storage/office_server_settings.h"

#include <QDialog>
#include <QPointer>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace tolvane {

class FileChooser;
class OfficeServerLink;
class OutlinedTextField;
class PasswordTextField;

// What the person at the dialog may do with an empty office database.
struct OfficeServerChoices {
    // Create its schema or restore a backup into it: an administrator, or the
    // first start of a desk without accounts.
    bool maySetUp = false;
    // Copy this computer's business into it: an administrator working on
    // this computer's data.
    bool mayMove = false;
};

// Asks where the office's server is and how to reach it, tests the
// connection and says in one sentence what is wrong, sets up an empty office
// database or moves this computer's business into it, and connects the desk.
// Opened with open(); connecting or going back to this computer's data
// replaces the whole window.
class OfficeServerDialog : public QDialog {
    Q_OBJECT

public:
    OfficeServerDialog(OfficeServerLink& link, FileChooser& files, OfficeServerChoices choices,
                       QWidget* parent = nullptr);
    ~OfficeServerDialog() override;

private:
    // Shared with the move's work, which may outlive the dialog.
    struct MoveProgress {
        std::atomic<std::int64_t> copied = 0;
        std::atomic<std::int64_t> total = 0;
        std::atomic<bool> canceled = false;
    };

    std::optional<OfficeServerSettings> settingsFromFields();
    void fillFromKeptSettings();
    void chooseCaFile();
    void testConnection();
    void setUpOffice();
    void moveBusiness();
    void restoreBackup();
    void connectDesk();
    void useThisComputer();
    void setBusy(bool busy);
    void showMessage(const QString& message, bool isError);
    void showMoveProgress();
    // Shows what an empty office database can be given here.
    void offerFilling(bool setUp, bool move);
    void fitToRows();

    OfficeServerLink& m_link;
    FileChooser& m_files;
    OfficeServerChoices m_choices;
    OutlinedTextField* m_host;
    OutlinedTextField* m_port;
    OutlinedTextField* m_database;
    OutlinedTextField* m_user;
    PasswordTextField* m_password;
    OutlinedTextField* m_caFile;
    QPushButton* m_chooseCaFile;
    QCheckBox* m_thisComputerOnly;
    QLabel* m_message;
    QProgressBar* m_progress;
    QPushButton* m_test;
    QPushButton* m_setUp;
    QPushButton* m_move;
    QPushButton* m_restore;
    QWidget* m_fillRow;
    QWidget* m_moveRow;
    QPushButton* m_cancel;
    QPushButton* m_useThisComputer;
    QPushButton* m_connect;
    QTimer* m_progressTimer;
    std::shared_ptr<MoveProgress> m_moveProgress;
    QPointer<QWidget> m_focusBeforeWork;
    bool m_moving = false;
};

} // namespace tolvane
