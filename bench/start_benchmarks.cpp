// The start as a person feels it: from opening the database until the
// sign-in screen can show, beside the check of every page that now runs
// beside the sign-in screen instead of before it.
#include "comparison.h"
#include "identity/sqlcipher_local_identity_repository.h"

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::bench;

namespace {

// The start of a business that has an account and needs no migration: the
// open (key, first page, connection settings, schema version) and the read
// that decides between sign-in and setup. The check of every page is left
// for its own thread, as the program leaves it.
void startToSignIn(benchmark::State& state, BenchmarkSession& session) {
    for (auto _ : state) {
        std::unique_ptr<BenchmarkDatabase> opened;
        const Seconds elapsed = timeOf([&] {
            opened = session.openAgain();
            return SqlCipherLocalIdentityRepository(opened->database).hasAccounts();
        });
        state.SetIterationTime(elapsed.count());
    }
}

// The check of every page over its own read-only connection, as it runs
// beside the sign-in screen (and before a migration, inside the open).
void checkEveryPageBeside(benchmark::State& state, BenchmarkSession& session) {
    for (auto _ : state) {
        std::optional<DeferredPageCheck> check =
            session.openAgain()->database.takeDeferredPageCheck();
        if (!check) {
            state.SkipWithError("the open left no check");
            return;
        }
        state.SetIterationTime(timeOf([&] {
                                   check->run();
                                   return true;
                               }).count());
    }
}

// The generated businesses hold no account; the start of one that does is
// what is measured, so one is added to the copy being measured.
void addAccount(BenchmarkSession& session) {
    SqlCipherLocalIdentityRepository accounts(session.opened->database);
    if (accounts.hasAccounts())
        return;
    accounts.save(LocalIdentity{
        .userId = u"bench-administrator"_s,
        .loginName = u"admin"_s,
        .displayName = u"Administrator"_s,
        .role = u"system_administrator"_s,
        .accountMode = u"standalone"_s,
        .passwordSalt = u"c2FsdA=="_s,
        .passwordHash = u"aGFzaA=="_s,
    });
}

} // namespace

int main(int argc, char** argv) {
    return runComparisons(argc, argv, [](BenchmarkSession& session) {
        addAccount(session);
        registerComparison("startToSignIn", session, startToSignIn)->Iterations(5);
        registerComparison("checkEveryPage", session, checkEveryPageBeside)->Iterations(3);
    });
}
