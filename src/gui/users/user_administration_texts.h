#pragma once

namespace tolvane {

// Texts of the Users section and its dialogs.
inline constexpr auto addUserText = u"Add user";
inline constexpr auto usersLoadFailedMessage = u"Users could not be loaded.";
inline constexpr auto subtitleSeparator = u" • ";
inline constexpr auto disabledMark = u"disabled";
inline constexpr auto disableText = u"Disable";
inline constexpr auto enableText = u"Enable";
inline constexpr auto resetPasswordText = u"Reset password";
inline constexpr auto toggleMenuValue = u"toggle";
inline constexpr auto resetMenuValue = u"reset";

inline constexpr auto userCreatedMessage = u"Local user created.";
inline constexpr auto userNotCreatedMessage = u"The user could not be created.";
inline constexpr auto userDisabledMessage = u"User disabled.";
inline constexpr auto userEnabledMessage = u"User enabled.";
inline constexpr auto accountStateNotChangedMessage = u"The account state could not be changed.";
inline constexpr auto passwordSetPrefix = u"Password set for ";
inline constexpr auto passwordResetFailedMessage = u"Password reset failed.";

inline constexpr auto addUserLoginNameLabel = u"Login name";
inline constexpr auto emailLabel = u"Email (optional)";
inline constexpr auto roleLabel = u"Role";
inline constexpr auto initialPasswordLabel = u"Initial password";
inline constexpr auto userDetailsRequiredMessage =
    u"Name, login, and a 6-character password are required.";
inline constexpr auto createText = u"Create";

inline constexpr auto setPasswordTitle = u"Set password";
inline constexpr auto continueText = u"Continue";

} // namespace tolvane
