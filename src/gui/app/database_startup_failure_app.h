#pragma once

#include "gui/app/single_message_app.h"
#include "gui/backup/recovery_actions.h"

#include <QStringList>

#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tolvane {

class StatusCard;

inline constexpr auto databaseStartupFailureText =
    u"The encrypted local database could not be opened. No application data was changed.";

// What the failure screen says beyond its one sentence: what just happened
// (a restore that replaced the data but could not open it), and the files
// earlier restores kept aside, by full path, which a person may go back to.
struct StartupFailureDetails {
    QString notice;
    QStringList keptFiles;
};

// The one screen shown when the database cannot be opened: a single centred
// text and an empty title. Where the data folder is held, it offers
// "Restore from backup…", which no one could otherwise reach without signing in.
class DatabaseStartupFailureApp final : public SingleMessageApp {
    Q_OBJECT

public:
    explicit DatabaseStartupFailureApp(std::optional<RecoveryServices> recovery = std::nullopt,
                                       StartupFailureDetails details = {},
                                       QWidget* parent = nullptr);

private:
    void showRunning(bool running, const QString& wording);

    QPushButton* m_restoreButton = nullptr;
    QLabel* m_wording = nullptr;
    QProgressBar* m_progress = nullptr;
    StatusCard* m_failure = nullptr;
};

} // namespace tolvane
