#pragma once

#include "storage/postgres_connection.h"

#include <QString>

#include <optional>

namespace tolvane {

class SecureCredentialStorage;

inline constexpr auto officeServerSettingsFileName = u"tolvane-office-server.json";
inline constexpr auto officeServerTlsChoiceSentence =
    u"Choose the server's CA certificate file, or choose This computer only for a server on this "
    u"computer.";
inline constexpr auto officeServerFieldsSentence =
    u"Enter the server's host, port, database and user name.";

// Where a desk finds its office's server, kept per user beside the key store.
// The password is not here: it lives in the system's credential storage.
struct OfficeServerSettings {
    QString host;
    int port = 5432;
    QString databaseName;
    QString user;
    // The CA certificate the server's certificate must chain to; the server
    // must then also prove its host name.
    QString caFile;
    // A server on this computer, reached without TLS.
    bool thisComputerOnly = false;
    // The desk works on the office's data; when false, on this computer's
    // own, and the settings wait for the next connect.
    bool inUse = false;

    friend bool operator==(const OfficeServerSettings&, const OfficeServerSettings&) = default;
};

// The settings in the file, or none when there is no file. A file that is not
// such settings is a FormatError.
std::optional<OfficeServerSettings> readOfficeServerSettings(const QString& file);
// Replaces the file in one step, so a crash leaves the old settings or the new.
void writeOfficeServerSettings(const QString& file, const OfficeServerSettings& settings);

// How the connection is made: TLS that proves the server with the CA
// certificate, or no TLS for a server on this computer only (another computer
// is then refused when connecting). Refuses settings that lack a field or
// choose neither with a state error.
PostgresSettings postgresSettingsFor(const OfficeServerSettings& settings, const QString& password);

// The office server's password in the credential storage: one per desk user.
std::optional<QString> readOfficeServerPassword(SecureCredentialStorage& storage);
void writeOfficeServerPassword(SecureCredentialStorage& storage, const QString& password);

} // namespace tolvane
