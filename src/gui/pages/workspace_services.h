#pragma once

#include "identity/local_user_administration_client.h"

#include <functional>

namespace tolvane {

class ActingUserSeat;
class ApplicationDatabase;
class BillingRepository;
class ChangeNotices;
class Clock;
class CustomerJobRepository;
class DatabaseExecutor;
class DatabaseRecovery;
class FileChooser;
class LocalSignInService;
class OfficeServerLink;
class PrintService;
class SchedulingRepository;

// What the root application hands down to its screens. Every object lives for
// the whole run; screens reach repositories and services only through the
// executor.
struct WorkspaceServices {
    LocalSignInService& signInService;
    ApplicationDatabase& database;
    ActingUserSeat& actingUserSeat;
    DatabaseExecutor& executor;
    // The business data; used only on the executor.
    CustomerJobRepository& customerJobs;
    SchedulingRepository& scheduling;
    BillingRepository& billing;
    // The platform's printing; used on the GUI thread.
    PrintService& printing;
    // "Now" for the records a screen builds.
    const Clock& clock;
    // Backing up the data and restoring it; administrators only.
    DatabaseRecovery& recovery;
    // The platform's file dialogs; used on the GUI thread.
    FileChooser& files;
    // The user administration client acting for the signed-in account.
    std::function<LocalUserAdministrationClient(const LocalIdentity& signedIn)> userAdministration;
    // The other desks' changes, in office mode; none on a desk's own file.
    ChangeNotices* changeNotices = nullptr;
    // Where the desk's data lives and the way to change it; none where the
    // opener offers no office.
    OfficeServerLink* officeServer = nullptr;
};

} // namespace tolvane
