#pragma once

#include "storage/database_key_store.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace tolvane {

inline constexpr auto keyStoreFileName = u"tolvane-key-store.dat";
inline constexpr auto databaseKeyEntryName = u"tolvane_local_database_key_v1";
inline constexpr auto keyStoreInvalidMessage = u"The database key store is invalid.";
inline constexpr auto keyStoreUndecryptableSentence = u"Unable to decrypt the database key store.";
inline constexpr auto keyStoreUnprotectableSentence = u"Unable to protect the database key store.";

// The key store's entries in file order.
using KeyStoreEntries = std::vector<std::pair<QString, QString>>;

// The key-store file: a JSON object of string entries, protected for the
// current operating-system user, holding the database key among entries of
// other owners.
class WindowsDatabaseKeyStore final : public DatabaseKeyStore {
public:
    // Without a path the file lies directly in the application-data folder.
    explicit WindowsDatabaseKeyStore(std::optional<QString> filePath = std::nullopt);

    QString getOrCreateKey() override;

    QString storageFile() const;
    static KeyStoreEntries readMap(const QString& file);
    // Replaces the file as a whole: the new content goes to a temporary file in
    // the same folder, is flushed to disk and then renamed over the old one, so
    // a failure never leaves a torn key store behind.
    static void writeMap(const QString& file, const KeyStoreEntries& entries);

private:
    std::optional<QString> m_filePath;
};

} // namespace tolvane
