/*
 * Holds null-terminated UTF-16 constants, which the setup and password forms turn into QStrings
 * with QString::fromUtf16() when they build their widgets or show a message.
 */
#pragma once

namespace tolvane {

// Texts of the account setup, sign-in and password screens.
inline constexpr auto applicationTitle = u"Tolvane Services";
inline constexpr auto loginNameLabel = u"Tolvane user ID";
inline constexpr auto passwordLabel = u"Tolvane password";
// The number is written out here, while the forms compare with minimumPasswordLength. A change to
// one needs the same change to the other.
inline constexpr auto passwordTooShortMessage = u"Use a password of at least 6 characters.";

inline constexpr auto storageUnavailableMessage =
    u"Protected local account storage is unavailable.";
inline constexpr auto tryAgainText = u"Try again";

inline constexpr auto setupHeading = u"Create initial local administrator";
inline constexpr auto setupExplanation =
    u"Create the first application account for this standalone installation.";
inline constexpr auto displayNameLabel = u"Display name";
inline constexpr auto createAdministratorText = u"Create administrator";
// Shown when either name is empty after trimming, so it has to mention both.
inline constexpr auto namesRequiredMessage = u"Login name and display name are required.";
// The setup screen shows this for any failure of the creation, so it must stay true whatever the
// cause.
inline constexpr auto setupFailedMessage =
    u"Initial account creation failed or is no longer available.";

inline constexpr auto signInHeading = u"Sign in to Tolvane";
inline constexpr auto signInText = u"Sign in";
inline constexpr auto signingInText = u"Signing in…";
inline constexpr auto signInFailedMessage = u"Sign-in could not be completed. Try again.";

inline constexpr auto currentPasswordLabel = u"Current password";
inline constexpr auto newPasswordLabel = u"New password";
inline constexpr auto confirmPasswordLabel = u"Confirm new password";
inline constexpr auto changePasswordText = u"Change password";
inline constexpr auto changingText = u"Changing…";
inline constexpr auto passwordsDifferMessage = u"The new passwords do not match.";
// Stands for any failure of the change; the current password is suggested as something to check,
// not reported as the cause.
inline constexpr auto passwordChangeFailedMessage =
    u"The password could not be changed. Check your current password.";

} // namespace tolvane
