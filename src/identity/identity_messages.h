#pragma once

namespace tolvane {

// Texts of the identity core that reach a user, shared by the code, the
// screens and the tests.
inline constexpr auto signInWarningMessage = u"Server verification will be required soon.";
inline constexpr auto signInExtendedMessage = u"Emergency offline access is active.";
inline constexpr auto signInDisabledMessage = u"This account is disabled.";
inline constexpr auto signInExpiredMessage =
    u"Offline access has expired. Connect to the server to continue.";
inline constexpr auto signInClockRollbackMessage =
    u"Sign-in is blocked because the system clock moved backward.";
inline constexpr auto signInInvalidCredentialsMessage = u"The login name or password is invalid.";

inline constexpr auto initialSetupUnavailableSentence =
    u"Initial account setup is no longer available.";
inline constexpr auto standalonePasswordsOnlySentence =
    u"Only standalone passwords are managed locally.";

inline constexpr auto localUserNotFoundSentence = u"The local user was not found.";
inline constexpr auto userDetailsIncompleteSentence = u"The local user details are incomplete.";
inline constexpr auto loginNameInUseSentence = u"That login name is already in use.";
inline constexpr auto administratorsOnlySentence = u"Only administrators can manage users.";
inline constexpr auto lastAdministratorSentence =
    u"The last enabled administrator cannot be disabled.";

inline constexpr auto legacyImportUnverifiedSentence =
    u"The legacy account import could not be verified.";
inline constexpr auto legacyDuplicateUserIdSentence = u"Two legacy accounts have the same user id.";

// Why a new password was refused; stands in the invalid-argument error in
// place of the password itself, which must never reach an error text.
inline constexpr auto passwordTooShortReason = u"must be at least 6 characters";

} // namespace tolvane
