#pragma once

#include "gui/app/workspace_services.h"
#include "gui/database_executor.h"
#include "gui/widgets/outlined_text_field.h"
#include "identity/local_sign_in_service.h"
#include "identity/sqlcipher_local_identity_repository.h"
#include "storage/acting_user.h"
#include "support/executor_hold.h"
#include "support/fixed_clock.h"
#include "support/test_database.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <mutex>
#include <vector>

namespace tolvane::test {

// Records what the workspace asks of the acting-user seat, in order.
class RecordingActingUserSeat final : public ActingUserSeat {
public:
    void setActingUser(const QString& userId) override { record(QStringLiteral("set ") + userId); }
    void clearActingUser() override { record(QStringLiteral("clear")); }
    std::vector<QString> calls() const;

private:
    void record(const QString& call);

    mutable std::mutex m_mutex;
    std::vector<QString> m_calls;
};

// The database seen through a switch: while closed, every use fails with the
// "not open" state error, as a lost database would.
class SwitchableConnection final : public ConnectionSource {
public:
    explicit SwitchableConnection(ConnectionSource& database)
        : m_database(database) {}
    SqliteConnection& connection() override;
    void setOpen(bool open) { m_open = open; }

private:
    ConnectionSource& m_database;
    std::atomic<bool> m_open = true;
};

// A real encrypted database with the identity services and a cheap hasher,
// the serial executor and a recording acting-user seat.
struct GuiFixture {
    GuiFixture();

    WorkspaceServices services();
    // A standalone account with the given role and password.
    LocalIdentity addAccount(const QString& loginName, const QString& displayName,
                             const QString& role,
                             const QString& password = QStringLiteral("secret1"));

    TestDatabase database;
    SwitchableConnection connection;
    SqlCipherLocalIdentityRepository repository;
    FixedClock clock;
    LocalSignInService signInService;
    RecordingActingUserSeat seat;
    // Last, so it has finished all work before anything it uses goes away.
    DatabaseExecutor executor;
};

// The input of the named text field under root.
QLineEdit* input(const QWidget* root, const QString& fieldName);
// Replaces the named field's text as typed by a user.
void typeInto(const QWidget* root, const QString& fieldName, const QString& text);
void click(const QWidget* root, const QString& buttonName);
// Every text shown under root: labels, button texts, field labels, tooltips
// and the texts of menu entries.
QStringList shownTexts(const QWidget* root);
// Runs what the executor has finished and delivered meanwhile, after the
// held work ran: results of closed screens arrive here, or not at all.
void finishPendingWork(DatabaseExecutor& executor);

} // namespace tolvane::test
