#pragma once

namespace tolvane {

// Texts of backing up and restoring the data.
inline constexpr auto backUpDataText = u"Back up data…";
inline constexpr auto restoreFromBackupText = u"Restore from backup…";
inline constexpr auto backUpTitle = u"Back up data";
inline constexpr auto restoreTitle = u"Restore from backup";
inline constexpr auto backupFileFilter = u"Tolvane Services backups (*.tvbackup)";
// The suggested file name: the prefix, the day as YYYY-MM-DD, the extension.
inline constexpr auto backupFilePrefix = u"tolvane-backup-";
inline constexpr auto backupFileExtension = u".tvbackup";

inline constexpr auto passphraseLabel = u"Passphrase";
inline constexpr auto repeatPassphraseLabel = u"Repeat the passphrase";
inline constexpr auto backupPassphraseHint =
    u"At least 12 characters. Keep it safe: without it the backup cannot be restored.";
inline constexpr auto passphrasesDifferMessage = u"The two passphrases are not the same.";
inline constexpr auto backUpText = u"Back up";
inline constexpr auto continueRestoreText = u"Continue";

inline constexpr auto replaceDataTitle = u"Replace the current data?";
inline constexpr auto replaceDataText =
    u"Everything in the program is replaced by the backup's data. The current data is kept "
    u"beside it under a dated name. Everyone signs in again afterwards.";
inline constexpr auto restoreText = u"Restore";

inline constexpr auto backingUpText = u"Backing up…";
inline constexpr auto restoringText = u"Restoring…";
inline constexpr auto backupSavedMessage = u"Backup saved.";
inline constexpr auto backupFailedMessage = u"The backup could not be saved.";
inline constexpr auto restoreFailedMessage = u"The backup could not be restored.";
inline constexpr auto dataRestoredMessage = u"The data was restored from the backup.";
inline constexpr auto restoredButNotOpenedMessage =
    u"The data was restored from the backup, but it could not be opened.";
// Above the files restores kept beside the data, on the startup failure screen.
inline constexpr auto keptBeforeRestoreHeading = u"Data kept aside by an earlier restore:";

} // namespace tolvane
