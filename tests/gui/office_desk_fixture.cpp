/*
 * Runs a workspace against a database reached through PostgresSettings, with a listener that posts
 * each change area it receives to notices. signIn skips the gate: it asks the sign-in service
 * through run() and builds the workspace from the identity it gets. The services point back into
 * the fixture, which also acts as their recovery and refuses backup and restore, so the workspace
 * has to go before the fixture does.
 */
#include "office_desk_fixture.h"

#include "platform/errors.h"
#include "storage/identifier.h"

#include <QPromise>
#include <QTest>

using namespace Qt::StringLiterals;

namespace tolvane::test {

namespace {

// Cheap enough for a test; the stored hash names its own rounds.
constexpr int testHashRounds = 1000;

// Returns a future that has already failed, so callers meet the error through the future and not
// as an exception thrown by the call.
QFuture<void> refused() {
    QPromise<void> promise;
    promise.start();
    promise.setException(
        std::make_exception_ptr(StateError(u"An office's data is backed up on its server."_s)));
    promise.finish();
    return promise.future();
}

} // namespace

OfficeDeskFixture::OfficeDeskFixture(const PostgresSettings& settings)
    : database(settings)
    , identity(database)
    , repository(database, clock)
    , signInService(identity, LocalPasswordHasher(testHashRounds), clock)
    , listener(settings, [this](ChangeArea area) { notices.post(area); }) {}

OfficeDeskFixture::~OfficeDeskFixture() {
    // The workspace hands its last work to the executor, which runs it before
    // anything it uses goes.
    m_workspace.reset();
    executor.waitForIdle();
}

WorkspaceServices OfficeDeskFixture::services() {
    return WorkspaceServices{
        .signInService = signInService,
        .database = database,
        .actingUserSeat = repository,
        .executor = executor,
        .customerJobs = repository,
        .scheduling = repository,
        .billing = repository,
        .printing = printing,
        .clock = clock,
        .recovery = *this,
        .files = files,
        .userAdministration =
            [this](const LocalIdentity& signedIn) {
                return LocalUserAdministrationClient(identity, LocalPasswordHasher(testHashRounds),
                                                     signedIn);
            },
        .changeNotices = &notices,
        .officeServer = nullptr,
    };
}

void OfficeDeskFixture::signIn(const QString& loginName, const QString& password) {
    const LocalSignInResult result =
        run([this, loginName, password] { return signInService.signIn(loginName, password); });
    // The identity is dereferenced below, so an allowed result without one must stop here too;
    // m_workspace then stays as it was.
    QVERIFY2(result.isAllowed() && result.identity, qPrintable(loginName));
    m_workspace =
        std::make_unique<ProjectFoundationScreen>(*result.identity, services(), std::nullopt);
    m_workspace->resize(1100, 760);
    m_workspace->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_workspace.get()));
}

QFuture<void> OfficeDeskFixture::backUp(const QString&, const QString&) {
    return refused();
}

QFuture<void> OfficeDeskFixture::restore(const QString&, const QString&) {
    return refused();
}

// The lambda captures by reference, which works because run() returns its result and so has to
// wait for it.
LocalIdentity addOfficeAccount(OfficeDeskFixture& desk, const QString& loginName,
                               const QString& displayName, const QString& role,
                               const QString& password) {
    return desk.run([&] {
        LocalIdentity account =
            desk.signInService.createAccount(displayName, loginName, password, newIdentifier());
        // createAccount takes no role, so it is set afterwards and needs the second save to reach
        // the database.
        account.role = role;
        desk.identity.save(account);
        return account;
    });
}

} // namespace tolvane::test
