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

// Why a new password was refused; stands in the invalid-argument error in
// place of the password itself, which must never reach an error text.
inline constexpr auto passwordTooShortReason = u"must be at least 6 characters";

} // namespace tolvane
