#pragma once

#include "storage/acting_user.h"
#include "storage/instant.h"
#include "storage/transaction.h"

#include <QString>

#include <utility>

namespace tolvane {

// What every store of the business repository shares: the connection,
// transactions, the clock, the acting user and the origin node. The parts hold
// a reference to the one context their repository owns.
class RepositoryContext {
public:
    RepositoryContext(DatabaseConnectionSource& source, Clock& clock)
        : m_source(source)
        , m_clock(clock) {}

    // The open connection; throws the "not open" state error when there is none.
    DatabaseConnection& connection() { return m_source.connection(); }

    // One write transaction around body(connection); never nested.
    template <typename Body> decltype(auto) inTransaction(Body&& body) {
        return runInTransaction(m_source, std::forward<Body>(body));
    }

    Instant now() const { return m_clock.now(); }

    ActingUser& actingUser() { return m_actingUser; }
    // The acting user's id for authored and audited writes; throws the state
    // error when nobody is signed in.
    QString schedulingActor() const { return m_actingUser.require(); }
    // Read inside the caller's transaction, so a first audited write that rolls
    // back takes a newly made id with it.
    QString originNodeId();

private:
    DatabaseConnectionSource& m_source;
    Clock& m_clock;
    ActingUser m_actingUser;
};

} // namespace tolvane
