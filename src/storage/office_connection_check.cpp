/*
 * Tries the office server once over a connection that lasts only for the call, and turns a failure
 * into one of a few fixed sentences by looking for known phrases in the client library's message.
 */
#include "storage/office_connection_check.h"

#include "platform/errors.h"
#include "platform/text_constant.h"
#include "storage/postgres_schema.h"

#include <initializer_list>

using namespace Qt::StringLiterals;

namespace tolvane {
namespace {

bool mentionsAny(const QString& message, std::initializer_list<QStringView> phrases) {
    for (const QStringView phrase : phrases) {
        if (message.contains(phrase, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

QString officeConnectionFailureSentence(const QString& clientMessage) {
    // The first match wins. A message such as: role "desk1" does not exist, gives the password
    // sentence, so an unknown user is not told apart from a wrong password.
    if (mentionsAny(clientMessage, {u"password authentication failed", u"no password supplied",
                                    u"authentication failed", u"role \""}))
        return text(officePasswordRefusedSentence);
    if (mentionsAny(clientMessage, {u"certificate", u"does not match host name"}))
        return text(officeCertificateSentence);
    if (mentionsAny(clientMessage, {u"database \""}))
        return text(officeDatabaseMissingSentence);
    return text(serverUnreachableSentence);
}

OfficeDatabaseState checkOfficeServer(const PostgresSettings& settings) {
    // The schema check is inside the try as well, so a statement that fails there gets a sentence
    // too.
    try {
        PostgresConnection connection(settings);
        return postgresSchemaPresent(connection) ? OfficeDatabaseState::ready
                                                 : OfficeDatabaseState::empty;
    } catch (const DatabaseError& error) {
        throw StateError(officeConnectionFailureSentence(error.message()));
    }
}

} // namespace tolvane
