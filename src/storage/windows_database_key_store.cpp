#include "storage/windows_database_key_store.h"
#include "platform/application_data_folder.h"
#include "platform/data_protection.h"
#include "platform/errors.h"
#include "platform/secure_random.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace tolvane {
namespace {

QString text(const char16_t* constant) { return QString::fromUtf16(constant); }

QString fileSystemFailure(const QString& action, const QString& path, const QString& reason) {
    return u"Unable to %1 %2: %3"_s.arg(action, QDir::toNativeSeparators(path), reason);
}

} // namespace

WindowsDatabaseKeyStore::WindowsDatabaseKeyStore(std::optional<QString> filePath)
    : m_filePath(std::move(filePath)) {}

QString WindowsDatabaseKeyStore::storageFile() const {
    if (m_filePath) return *m_filePath;
    return QDir(applicationDataFolder()).filePath(text(keyStoreFileName));
}

QString WindowsDatabaseKeyStore::getOrCreateKey() {
    const QString file = storageFile();
    KeyStoreEntries entries;
    if (QFileInfo::exists(file)) entries = readMap(file);
    const QString name = text(databaseKeyEntryName);
    auto entry = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == name; });
    if (entry != entries.end() && !entry->second.isEmpty()) return entry->second;

    const QString key = QString::fromLatin1(secureRandomBytes(32).toBase64(QByteArray::Base64UrlEncoding));
    if (entry != entries.end())
        entry->second = key;
    else
        entries.emplace_back(name, key);
    writeMap(file, entries);
    return key;
}

KeyStoreEntries WindowsDatabaseKeyStore::readMap(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError(file.error(), fileSystemFailure(u"read"_s, path, file.errorString()));
    const QByteArray blob = file.readAll();

    QByteArray plain;
    try {
        plain = unprotectForCurrentUser(blob);
    } catch (const PlatformError& failure) {
        throw PlatformError(failure.code(), text(keyStoreUndecryptableSentence));
    }

    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder(plain);
    if (decoder.hasError()) throw FormatError(u"The database key store is not valid UTF-8."_s);

    nlohmann::ordered_json parsed;
    try {
        parsed = nlohmann::ordered_json::parse(decoded.toStdString());
    } catch (const nlohmann::json::exception& failure) {
        throw FormatError(QString::fromUtf8(failure.what()));
    }
    if (!parsed.is_object()) throw FormatError(text(keyStoreInvalidMessage));

    KeyStoreEntries entries;
    for (const auto& [name, value] : parsed.items()) {
        if (value.is_string())
            entries.emplace_back(QString::fromStdString(name), QString::fromStdString(value.get<std::string>()));
    }
    return entries;
}

void WindowsDatabaseKeyStore::writeMap(const QString& path, const KeyStoreEntries& entries) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& [name, value] : entries) object[name.toStdString()] = value.toStdString();
    const std::string json = object.dump();

    QByteArray blob;
    try {
        blob = protectForCurrentUser(QByteArray::fromStdString(json));
    } catch (const PlatformError& failure) {
        throw PlatformError(failure.code(), text(keyStoreUnprotectableSentence));
    }

    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) throw PlatformError(QFileDevice::OpenError, fileSystemFailure(u"create"_s, folder, u"the folder cannot be made"_s));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(blob) != blob.size() || !file.commit())
        throw PlatformError(file.error(), fileSystemFailure(u"write"_s, path, file.errorString()));
}

} // namespace tolvane
