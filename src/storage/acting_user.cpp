/*
 * Gives out the acting user's id, and throws a StateError while it is unset or empty.
 */
#include "storage/acting_user.h"
#include "platform/errors.h"

namespace tolvane {

QString ActingUser::require() const {
    if (!m_userId || m_userId->isEmpty()) throw StateError(QString::fromUtf16(authenticatedUserRequiredSentence));
    return *m_userId;
}

} // namespace tolvane
