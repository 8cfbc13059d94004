#pragma once

namespace tolvane {

// Texts of connecting a desk to an office's server.
inline constexpr auto connectToOfficeText = u"Connect to an office server…";
inline constexpr auto officeServerMenuText = u"Office server…";
inline constexpr auto officeServerTitle = u"Office server";
inline constexpr auto officeServerExplanation =
    u"Several desks share one business on a PostgreSQL server. This computer's own data stays "
    u"as it is.";
inline constexpr auto officeHostLabel = u"Server";
inline constexpr auto officePortLabel = u"Port";
inline constexpr auto officeDatabaseLabel = u"Database";
inline constexpr auto officeUserLabel = u"User name";
inline constexpr auto officePasswordLabel = u"Password";
inline constexpr auto officeCaFileLabel = u"CA certificate file";
inline constexpr auto chooseCaFileText = u"Choose…";
inline constexpr auto chooseCaFileTitle = u"Choose the server's CA certificate";
inline constexpr auto caFileFilter = u"Certificates (*.crt *.pem *.cer);;All files (*)";
inline constexpr auto thisComputerOnlyText =
    u"This computer only: a server on this computer, without TLS";
inline constexpr auto testConnectionText = u"Test connection";
inline constexpr auto testingConnectionText = u"Testing…";
inline constexpr auto setUpOfficeText = u"Set up";
inline constexpr auto moveBusinessText = u"Move this computer's business here";
inline constexpr auto restoreIntoOfficeText = u"Restore a backup here…";
inline constexpr auto restoringIntoOfficeText = u"Restoring the backup…";
inline constexpr auto officeRestoredMessage =
    u"The backup was restored into the office database. Connect to use it; its accounts sign in "
    u"with their passwords.";
inline constexpr auto connectText = u"Connect";
inline constexpr auto useThisComputerText = u"Use this computer's data";
inline constexpr auto officeReadyMessage =
    u"The office database is ready. Connect to use it at this desk.";
inline constexpr auto officeSetUpMessage =
    u"The office database is set up. Connect, then create its first administrator.";
inline constexpr auto officeEmptyAskAdministratorMessage =
    u"An administrator sets it up from Office server… in the account menu.";
inline constexpr auto officePortInvalidMessage = u"Enter the port as a number from 1 to 65535.";
inline constexpr auto movingBusinessText = u"Moving the business…";
inline constexpr auto officeMovedMessage =
    u"Moved %1 rows. Every table's rows and each account's books agree on both sides. Connect to "
    u"use the office's data; the moved accounts sign in with their passwords.";
inline constexpr auto officeMoveCanceledMessage =
    u"The move was canceled. The office database is as empty as before.";
inline constexpr auto officePlaceFormat = u"%1 on %2";
inline constexpr auto workingInOfficeText = u"Office: %1";
inline constexpr auto officeDatabaseText = u"Office server database";
inline constexpr auto officeServerUnreachableMessage =
    u"The office server cannot be reached. Nothing can be saved until it is back.";
inline constexpr auto retryServerText = u"Retry";
inline constexpr auto retryingServerText = u"Retrying…";

} // namespace tolvane
