#pragma once

#include "gui/pages/office_server_watch.h"
#include "storage/business_move.h"
#include "storage/office_connection_check.h"
#include "storage/office_server_settings.h"

#include <QFuture>
#include <QString>

#include <optional>

namespace tolvane {

// Where this desk's data lives, and the way to move it: this computer's
// encrypted file or an office's server. Changing place starts the program
// again at sign-in, on the other data; the data left stays untouched.
class OfficeServerLink {
public:
    virtual ~OfficeServerLink() = default;

    // Whether the desk works on the office's data now.
    virtual bool inOffice() const = 0;
    // The office settings kept from the last connect, if any.
    virtual std::optional<OfficeServerSettings> keptSettings() = 0;
    // The password kept for them, read from the credential storage.
    virtual std::optional<QString> keptPassword() = 0;

    // Connects once and looks at the database, writing nothing. Fails with a
    // state error whose sentence says what is wrong.
    virtual QFuture<OfficeDatabaseState> check(const OfficeServerSettings& settings,
                                               const QString& password) = 0;
    // Creates the schema in an empty office database.
    virtual QFuture<void> setUp(const OfficeServerSettings& settings, const QString& password) = 0;
    // Copies this computer's business into an empty office database, told the
    // progress; the file stays as it is.
    virtual QFuture<BusinessMoveResult> moveBusiness(const OfficeServerSettings& settings,
                                                     const QString& password,
                                                     BusinessMoveProgress progress) = 0;
    // Restores a backup into an empty office database; this computer's data
    // stays as it is.
    virtual QFuture<void> restoreBackup(const OfficeServerSettings& settings,
                                        const QString& password, const QString& backupPath,
                                        const QString& passphrase) = 0;
    // Keeps the settings and the password, then starts again at sign-in on
    // the office's data.
    virtual void useOffice(const OfficeServerSettings& settings, const QString& password) = 0;
    // Starts again at sign-in on this computer's own data; the office's
    // settings stay for a later connect.
    virtual void useThisComputer() = 0;

    // Told when the office's server stops or starts answering.
    virtual OfficeServerWatch& serverWatch() = 0;
    // Asks the office's server again; the watch hears the answer.
    virtual QFuture<void> retryServer() = 0;
};

} // namespace tolvane
