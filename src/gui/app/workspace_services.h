#pragma once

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
};

} // namespace tolvane
