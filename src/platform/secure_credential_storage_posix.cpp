// GLib's headers name struct members "signals", which Qt defines as a keyword
// macro, so they come before any Qt header.
#include <libsecret/secret.h>

#include "platform/data_protection.h"
#include "platform/errors.h"
#include "platform/private_file.h"
#include "platform/private_folder.h"
#include "platform/secure_credential_storage.h"
#include "platform/user_config_folder.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>

#include <memory>

using namespace Qt::StringLiterals;

namespace tolvane {
namespace {

// Each value is one Secret Service item whose only attribute is its key.
const SecretSchema* credentialSchema() {
    static const SecretSchema schema = [] {
        SecretSchema made{};
        made.name = "com.tolvane.Services.Credential";
        made.flags = SECRET_SCHEMA_NONE;
        made.attributes[0] = {"key", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return made;
    }();
    return &schema;
}

struct ErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};
using OwnedError = std::unique_ptr<GError, ErrorDeleter>;

struct HashTableDeleter {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};

// The attributes that find the item of one key. The key's bytes must outlive the table.
std::unique_ptr<GHashTable, HashTableDeleter> keyAttributes(const QByteArray& key) {
    std::unique_ptr<GHashTable, HashTableDeleter> attributes(
        g_hash_table_new(g_str_hash, g_str_equal));
    g_hash_table_insert(attributes.get(), const_cast<char*>("key"),
                        const_cast<char*>(key.constData()));
    return attributes;
}

// Connects to the session bus; the failure when there is none.
OwnedError connectSessionBus() {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus)
        return OwnedError(error);
    // The shared connection would otherwise end the whole program when the
    // bus goes away.
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    g_object_unref(bus);
    return nullptr;
}

// No Secret Service on the bus: there is no store either.
bool isServiceMissing(const GError* error) {
    return g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER);
}

[[noreturn]] void throwFailure(const OwnedError& error, const QString& sentence) {
    throw PlatformError(error->code, sentence + u' ' + QString::fromUtf8(error->message));
}

// Where there is no Secret Service (no desktop session), each value is a file
// of its own, protected for the current user as the key store is, and named
// by a digest of its key.
namespace protected_files {

QString pathFor(const QString& key) {
    const QByteArray digest =
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex();
    return userConfigFolder(0) + u"/credentials/"_s + QString::fromLatin1(digest);
}

std::optional<QString> read(const QString& key) {
    QFile file(pathFor(key));
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError(static_cast<std::int32_t>(file.error()),
                            u"The secure credential storage could not be read."_s);
    return QString::fromUtf8(unprotectForCurrentUser(file.readAll()));
}

void write(const QString& key, const QString& value) {
    const QString path = pathFor(key);
    createPrivateFolder(path.section(u'/', 0, -2));
    replacePrivateFile(path, protectForCurrentUser(value.toUtf8()));
}

void remove(const QString& key) {
    QFile file(pathFor(key));
    if (file.exists() && !file.remove())
        throw PlatformError(static_cast<std::int32_t>(file.error()),
                            u"The secure credential could not be deleted."_s);
}

} // namespace protected_files

class SecretServiceCredentialStorage final : public SecureCredentialStorage {
public:
    std::optional<QString> read(const QString& key) override {
        if (connectSessionBus())
            return protected_files::read(key);
        const QByteArray keyBytes = key.toUtf8();
        GError* rawError = nullptr;
        gchar* value = secret_password_lookupv_sync(
            credentialSchema(), keyAttributes(keyBytes).get(), nullptr, &rawError);
        const OwnedError error(rawError);
        if (error) {
            if (isServiceMissing(error.get()))
                return protected_files::read(key);
            throwFailure(error, u"The secure credential storage could not be read."_s);
        }
        if (!value)
            return std::nullopt;
        QString text = QString::fromUtf8(value);
        secret_password_free(value);
        return text;
    }

    void remove(const QString& key) override {
        if (connectSessionBus())
            return protected_files::remove(key);
        const QByteArray keyBytes = key.toUtf8();
        GError* rawError = nullptr;
        secret_password_clearv_sync(credentialSchema(), keyAttributes(keyBytes).get(), nullptr,
                                    &rawError);
        const OwnedError error(rawError);
        if (error && isServiceMissing(error.get()))
            return protected_files::remove(key);
        if (error)
            throwFailure(error, u"The secure credential could not be deleted."_s);
    }

    void write(const QString& key, const QString& value) override {
        if (connectSessionBus())
            return protected_files::write(key, value);
        const QByteArray keyBytes = key.toUtf8();
        GError* rawError = nullptr;
        secret_password_storev_sync(credentialSchema(), keyAttributes(keyBytes).get(),
                                    SECRET_COLLECTION_DEFAULT, keyBytes.constData(),
                                    value.toUtf8().constData(), nullptr, &rawError);
        const OwnedError error(rawError);
        if (error && isServiceMissing(error.get()))
            return protected_files::write(key, value);
        if (error)
            throwFailure(error, u"The secure credential could not be stored."_s);
    }
};

} // namespace

std::unique_ptr<SecureCredentialStorage> systemCredentialStorage() {
    return std::make_unique<SecretServiceCredentialStorage>();
}

} // namespace tolvane
