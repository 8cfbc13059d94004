#pragma once

#include "identity/local_user_administration_client.h"

#include <functional>

namespace tolvane {

class ActingUserSeat;
class ApplicationDatabase;
class DatabaseExecutor;
class LocalSignInService;

// What the root application hands down to its screens. Every object lives for
// the whole run; screens reach repositories and services only through the
// executor.
struct WorkspaceServices {
    LocalSignInService& signInService;
    ApplicationDatabase& database;
    ActingUserSeat& actingUserSeat;
    DatabaseExecutor& executor;
    // The user administration client acting for the signed-in account.
    std::function<LocalUserAdministrationClient(const LocalIdentity& signedIn)> userAdministration;
};

} // namespace tolvane
