/*
 * Stores a desk's server choice as a JSON file and its password in the credential storage, and
 * joins the two into the settings a connection is made with. The file functions do not judge the
 * values: an unfinished choice can be saved and read back, and postgresSettingsFor refuses it when
 * a connection is wanted. The reader and the writer must use the same member names.
 */
#include "storage/office_server_settings.h"

#include "platform/durable_file.h"
#include "platform/errors.h"
#include "platform/secure_credential_storage.h"
#include "platform/text_constant.h"

#include <QFile>

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace tolvane {
namespace {

// Changing this text would leave passwords stored under the old key unfound.
const QString passwordKey = u"Tolvane Services office server password"_s;

std::string utf8(const QString& text) {
    return text.toStdString();
}

// A missing member and one of another type both throw a json exception, which the reader turns
// into its FormatError.
QString textMember(const nlohmann::ordered_json& json, const char* name) {
    return QString::fromStdString(json.at(name).get<std::string>());
}

} // namespace

std::optional<OfficeServerSettings> readOfficeServerSettings(const QString& file) {
    QFile in(file);
    if (!in.exists())
        return std::nullopt;
    if (!in.open(QIODevice::ReadOnly))
        throw PlatformError(static_cast<int>(in.error()),
                            u"The office server settings could not be read: "_s + in.errorString());
    const QByteArray bytes = in.readAll();
    try {
        // Every member read below is required, even those with a default in the struct, so adding
        // one here makes files written before it count as damaged.
        const auto json = nlohmann::ordered_json::parse(bytes.constBegin(), bytes.constEnd());
        return OfficeServerSettings{
            .host = textMember(json, "host"),
            .port = json.at("port").get<int>(),
            .databaseName = textMember(json, "database"),
            .user = textMember(json, "user"),
            .caFile = textMember(json, "caCertificateFile"),
            .thisComputerOnly = json.at("thisComputerOnly").get<bool>(),
            .inUse = json.at("inUse").get<bool>(),
        };
    } catch (const nlohmann::json::exception& error) {
        throw FormatError(u"The office server settings are damaged: "_s +
                          QString::fromUtf8(error.what()));
    }
}

void writeOfficeServerSettings(const QString& file, const OfficeServerSettings& settings) {
    const nlohmann::ordered_json json = {
        {"host", utf8(settings.host)},
        {"port", settings.port},
        {"database", utf8(settings.databaseName)},
        {"user", utf8(settings.user)},
        {"caCertificateFile", utf8(settings.caFile)},
        {"thisComputerOnly", settings.thisComputerOnly},
        {"inUse", settings.inUse},
    };
    // Written beside the old file first, so a failed write leaves the settings in use untouched.
    const QString written = file + u".new"_s;
    QFile out(written);
    const QByteArray bytes = QByteArray::fromStdString(json.dump(2) + '\n');
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() ||
        !out.flush())
        throw PlatformError(static_cast<int>(out.error()),
                            u"The office server settings could not be saved: "_s +
                                out.errorString());
    // Closed before the replacement, since Windows does not let a file be renamed while it is open
    // this way.
    out.close();
    replaceFile(written, file);
}

PostgresSettings postgresSettingsFor(const OfficeServerSettings& settings,
                                     const QString& password) {
    // Fields are tested trimmed, as they are passed on below, so a host of spaces counts as
    // missing. Ports 1 to 65535 pass; 0 and 65536 do not.
    if (settings.host.trimmed().isEmpty() || settings.databaseName.trimmed().isEmpty() ||
        settings.user.trimmed().isEmpty() || settings.port <= 0 || settings.port > 65535)
        throw StateError(text(officeServerFieldsSentence));
    if (settings.caFile.isEmpty() && !settings.thisComputerOnly)
        throw StateError(text(officeServerTlsChoiceSentence));
    // A CA file wins over thisComputerOnly: with both set the mode is verify-full. Without one it
    // is "disable", and as allowInsecureRemote is false, connecting refuses a host that is not
    // this computer. The password is not trimmed, since spaces may belong to it.
    return PostgresSettings{
        .host = settings.host.trimmed(),
        .port = settings.port,
        .databaseName = settings.databaseName.trimmed(),
        .user = settings.user.trimmed(),
        .password = password,
        .sslMode = settings.caFile.isEmpty() ? u"disable"_s : u"verify-full"_s,
        .caFile = settings.caFile,
        .allowInsecureRemote = false,
    };
}

// The key names neither host nor user, so the same entry is read whichever server the settings
// name.
std::optional<QString> readOfficeServerPassword(SecureCredentialStorage& storage) {
    return storage.read(passwordKey);
}

void writeOfficeServerPassword(SecureCredentialStorage& storage, const QString& password) {
    storage.write(passwordKey, password);
}

} // namespace tolvane
