#include "storage/windows_database_key_store.h"
#include "platform/application_data_folder.h"
#include "platform/data_protection.h"
#include "platform/errors.h"
#include "platform/file_failure.h"
#include "platform/private_file.h"
#include "platform/secure_random.h"
#include "platform/text_constant.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tolvane {
namespace {

QString newKey() {
    return QString::fromLatin1(secureRandomBytes(32).toBase64(QByteArray::Base64UrlEncoding));
}

KeyStoreEntries::iterator entryNamed(KeyStoreEntries& entries, const char16_t* name) {
    return std::find_if(entries.begin(), entries.end(),
                        [&](const auto& entry) { return entry.first == text(name); });
}

KeyStoreEntries::iterator keyEntry(KeyStoreEntries& entries) {
    return entryNamed(entries, databaseKeyEntryName);
}

std::optional<QString> keyIn(KeyStoreEntries entries) {
    const auto entry = keyEntry(entries);
    if (entry == entries.end() || entry->second.isEmpty())
        return std::nullopt;
    return entry->second;
}

bool usedIn(KeyStoreEntries entries) {
    const auto entry = entryNamed(entries, databaseKeyUsedEntryName);
    return entry != entries.end() && !entry->second.isEmpty();
}

// The map as the file holds it: compact JSON, UTF-8, protected for the user;
// the file's folder is made on the way.
QByteArray protectedFileContent(const QString& path, const KeyStoreEntries& entries) {
    QByteArray blob;
    try {
        blob = protectForCurrentUser(keyStoreText(entries));
    } catch (const PlatformError& failure) {
        throw PlatformError(failure.code(), text(keyStoreUnprotectableSentence));
    }

    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw PlatformError(QFileDevice::OpenError,
                            u"Unable to create %1: the folder cannot be made"_s.arg(
                                QDir::toNativeSeparators(folder)));
    return blob;
}

} // namespace

WindowsDatabaseKeyStore::WindowsDatabaseKeyStore(std::optional<QString> filePath)
    : m_filePath(std::move(filePath)) {}

QString WindowsDatabaseKeyStore::storageFile() const {
    if (m_filePath)
        return *m_filePath;
    return QDir(applicationDataFolder()).filePath(text(keyStoreFileName));
}

std::optional<QString> WindowsDatabaseKeyStore::existingKey() {
    const QString file = storageFile();
    if (!QFileInfo::exists(file))
        return std::nullopt;
    return keyIn(readMap(file));
}

QString WindowsDatabaseKeyStore::getOrCreateKey() {
    const QString file = storageFile();
    if (!QFileInfo::exists(file)) {
        const QString key = newKey();
        if (createMap(file, {{text(databaseKeyEntryName), key}}))
            return key;
        // Another start created the store meanwhile: its key is the one the
        // database gets, so it is read below and this one is dropped.
    }
    KeyStoreEntries entries = readMap(file);
    if (auto existing = keyIn(entries))
        return *existing;

    const QString key = newKey();
    if (auto entry = keyEntry(entries); entry != entries.end())
        entry->second = key;
    else
        entries.emplace_back(text(databaseKeyEntryName), key);
    // The record of use belonged to the key that is gone.
    if (auto used = entryNamed(entries, databaseKeyUsedEntryName); used != entries.end())
        entries.erase(used);
    writeMap(file, entries);
    return key;
}

bool WindowsDatabaseKeyStore::keyWasUsed() {
    const QString file = storageFile();
    return QFileInfo::exists(file) && usedIn(readMap(file));
}

void WindowsDatabaseKeyStore::markKeyUsed() {
    const QString file = storageFile();
    KeyStoreEntries entries = readMap(file);
    if (usedIn(entries))
        return;
    if (auto used = entryNamed(entries, databaseKeyUsedEntryName); used != entries.end())
        entries.erase(used);
    entries.emplace_back(text(databaseKeyUsedEntryName), u"yes"_s);
    writeMap(file, entries);
}

QString WindowsDatabaseKeyStore::replaceWithNewKey() {
    const QString key = newKey();
    writeMap(storageFile(), {{text(databaseKeyEntryName), key}});
    return key;
}

KeyStoreEntries WindowsDatabaseKeyStore::readMap(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        failFileAccess(u"read"_s, path, file);
    const QByteArray blob = file.readAll();

    QByteArray plain;
    try {
        plain = unprotectForCurrentUser(blob);
    } catch (const PlatformError& failure) {
        throw PlatformError(failure.code(), text(keyStoreUndecryptableSentence));
    }

    return keyStoreEntriesFromText(plain);
}

void WindowsDatabaseKeyStore::writeMap(const QString& path, const KeyStoreEntries& entries) {
    replacePrivateFile(path, protectedFileContent(path, entries));
}

bool WindowsDatabaseKeyStore::createMap(const QString& path, const KeyStoreEntries& entries) {
    return createPrivateFile(path, protectedFileContent(path, entries));
}

} // namespace tolvane
