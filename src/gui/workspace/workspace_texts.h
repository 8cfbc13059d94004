#pragma once

namespace tolvane {

// Texts of the workspace window.
inline constexpr auto workspaceTitlePrefix = u"Tolvane Services  ·  ";
inline constexpr auto homeSectionText = u"Home";
inline constexpr auto jobsSectionText = u"Jobs";
inline constexpr auto calendarSectionText = u"Calendar";
inline constexpr auto reportsSectionText = u"Reports";
inline constexpr auto usersSectionText = u"Users";
inline constexpr auto accountMenuTooltip = u"Account menu";
inline constexpr auto signOutText = u"Sign out";
inline constexpr auto passwordMenuValue = u"password";
inline constexpr auto signOutMenuValue = u"sign_out";
inline constexpr auto officeServerMenuValue = u"office_server";

inline constexpr auto welcomePrefix = u"Welcome, ";
inline constexpr auto chooseWorkspaceText = u"Choose a workspace from the navigation panel.";
inline constexpr auto signedInAccountLabel = u"Signed-in account";
inline constexpr auto applicationDataLabel = u"Application data";
inline constexpr auto encryptedDatabaseText = u"Encrypted local database";
inline constexpr auto standaloneInstallationText = u"Standalone installation";
inline constexpr auto changeLocalPasswordHeading = u"Change local password";
inline constexpr auto changeServerPasswordHeading = u"Change Tolvane password";
inline constexpr auto localPasswordChangedMessage = u"Local password changed.";

} // namespace tolvane
