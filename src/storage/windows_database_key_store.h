#pragma once

#include "storage/database_key_store.h"
#include "storage/key_store_text.h"

#include <QString>

#include <optional>

namespace tolvane {

inline constexpr auto keyStoreFileName = u"tolvane-key-store.dat";
inline constexpr auto databaseKeyEntryName = u"tolvane_local_database_key_v1";
// Present once the key has held a database; a store without it (a first start
// cut short, or a store of an earlier release) is read as before.
inline constexpr auto databaseKeyUsedEntryName = u"tolvane_local_database_key_v1_used";
inline constexpr auto keyStoreUndecryptableSentence = u"Unable to decrypt the database key store.";
inline constexpr auto keyStoreUnprotectableSentence = u"Unable to protect the database key store.";

// The key-store file: a JSON object of string entries, protected for the
// current operating-system user, holding the database key among entries of
// other owners.
class WindowsDatabaseKeyStore final : public DatabaseKeyStore {
public:
    // Without a path the file lies directly in the application-data folder.
    explicit WindowsDatabaseKeyStore(std::optional<QString> filePath = std::nullopt);

    // Creates the file only when there is none; when another start created it
    // meanwhile, that file's key is returned.
    QString getOrCreateKey() override;
    std::optional<QString> existingKey() override;
    bool keyWasUsed() override;
    void markKeyUsed() override;
    // Replaces the whole store, unreadable or not, by one holding a new key
    // alone, in one step; returns the new key's text.
    QString replaceWithNewKey();

    QString storageFile() const;
    static KeyStoreEntries readMap(const QString& file);
    // Replaces the file as a whole; a failure leaves the old file as it was.
    static void writeMap(const QString& file, const KeyStoreEntries& entries);

private:
    // Writes a new file, never replacing one; false when a file is already there.
    static bool createMap(const QString& file, const KeyStoreEntries& entries);

    std::optional<QString> m_filePath;
};

} // namespace tolvane
