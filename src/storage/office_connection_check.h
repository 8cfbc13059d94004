#pragma once

#include "storage/postgres_connection.h"

#include <QString>

namespace tolvane {

inline constexpr auto officePasswordRefusedSentence =
    u"The server refused the user name or password.";
inline constexpr auto officeCertificateSentence =
    u"The server's certificate does not match the CA certificate or the server's name.";
inline constexpr auto officeDatabaseMissingSentence = u"The server has no database of that name.";
inline constexpr auto officeDatabaseEmptySentence =
    u"The office database is empty: it holds no business yet.";

// What a desk finds in the office database it reached.
enum class OfficeDatabaseState {
    // It holds the current schema.
    ready,
    // It holds nothing yet and can be set up.
    empty,
};

// Connects once with the settings and looks at the database, writing nothing.
// Every reason it cannot be used, from the connection to the schema, is a
// state error whose sentence says what is wrong.
OfficeDatabaseState checkOfficeServer(const PostgresSettings& settings);

// The one sentence for a failed connection, read from the client library's
// message; the server being unreachable when nothing more telling is found.
QString officeConnectionFailureSentence(const QString& clientMessage);

} // namespace tolvane
