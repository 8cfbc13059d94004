#pragma once

namespace tolvane {

// Why a backup or a restore was refused. Each leaves every file as it was.
inline constexpr auto backupPassphraseTooShortSentence =
    u"The passphrase must have at least 12 characters.";
inline constexpr auto notABackupSentence = u"The chosen file is not a Tolvane Services backup.";
inline constexpr auto damagedBackupSentence = u"The backup file is damaged and cannot be restored.";
inline constexpr auto wrongBackupPassphraseSentence = u"The passphrase does not open this backup.";
inline constexpr auto newerBackupSentence =
    u"The backup comes from a newer version of Tolvane Services and cannot be restored here.";

} // namespace tolvane
