/*
 * Runs one background thread that connects to the office's server, waits for notifications and
 * passes each known area to the callback. run() alternates between connect() and receive(): a
 * failed connect is followed by a growing pause, a lost connection by an immediate new try. Only
 * that thread uses the pg_conn, so it needs no lock. The destructor sets an atomic stop flag,
 * which the loops test between short waits.
 */
#include "storage/office_change_listener.h"

#include <libpq-fe.h>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/select.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace tolvane {

namespace {

using SteadyClock = std::chrono::steady_clock;

// How often a wait looks whether the listener is stopping: the destructor
// returns within about this long.
constexpr std::chrono::milliseconds stopCheckInterval{100};
// As connect_timeout does for a blocking connect.
constexpr std::chrono::seconds connectDeadline{10};

// Both lookups read this table, so they cannot disagree. A new ChangeArea needs a row here and an
// entry in allChangeAreas, or it is dropped on arrival or left out after a reconnect.
constexpr std::array<std::pair<ChangeArea, std::string_view>, 4> areaNames{{
    {ChangeArea::jobs, "jobs"},
    {ChangeArea::appointments, "appointments"},
    {ChangeArea::history, "history"},
    {ChangeArea::billing, "billing"},
}};

void ignoreNotice(void*, const char*) {}

} // namespace

std::string_view changeAreaName(ChangeArea area) {
    for (const auto& [each, name] : areaNames) {
        if (each == area)
            return name;
    }
    return {};
}

std::optional<ChangeArea> changeAreaFromName(std::string_view name) {
    for (const auto& [area, each] : areaNames) {
        if (each == name)
            return area;
    }
    return std::nullopt;
}

OfficeChangeListener::OfficeChangeListener(const PostgresSettings& settings, Callback onChange,
                                           ReconnectPauses pauses)
    : m_keywords(postgresConnectionKeywords(settings))
    , m_onChange(std::move(onChange))
    , m_pauses(pauses) {
    // A server that went quiet without closing the connection (a cable
    // pulled) is noticed by the keepalives instead of never.
    for (const auto& [keyword, value] :
         {std::pair{"keepalives", "1"}, std::pair{"keepalives_idle", "30"},
          std::pair{"keepalives_interval", "10"}, std::pair{"keepalives_count", "3"}})
        m_keywords.emplace_back(keyword, value);
    // Read from the finished keywords, not from the settings: a CA file has raised the mode to
    // verify-full there. With "prefer" the flag stays false and connect() accepts an unencrypted
    // link.
    for (const auto& [keyword, value] : m_keywords) {
        if (keyword == "sslmode")
            m_requireTls = value == "require" || value == "verify-ca" || value == "verify-full";
    }
    // Started last, since run() uses the other members at once and without a lock.
    m_thread = std::thread([this] { run(); });
}

OfficeChangeListener::~OfficeChangeListener() {
    {
        // Set under the mutex so that the flag cannot change between pause()'s test and its sleep,
        // which would lose the wake-up and let the whole pause run out.
        const std::lock_guard lock(m_pauseMutex);
        m_stop.store(true);
    }
    m_pauseWake.notify_all();
    // A thread cannot join itself, so the callback must not destroy the listener.
    m_thread.join();
}

void OfficeChangeListener::run() {
    std::chrono::milliseconds nextPause = m_pauses.first;
    bool missedChanges = false;
    while (!stopping()) {
        pg_conn* connection = connect();
        if (!connection) {
            missedChanges = true;
            pause(nextPause);
            // With the default pauses the waits are 1, 2, 4, 8 and 16 seconds, then 30 each time,
            // as 32 is over the limit.
            nextPause = std::min(nextPause * 2, m_pauses.longest);
            continue;
        }
        nextPause = m_pauses.first;
        m_listening.store(true);
        // LISTEN is already in force, so a change committed during these calls still arrives as a
        // notification. A first connect that succeeds at once reports nothing.
        if (std::exchange(missedChanges, false)) {
            for (const ChangeArea area : allChangeAreas)
                m_onChange(area);
        }
        receive(connection);
        m_listening.store(false);
        PQfinish(connection);
        // Whatever was committed while the connection was down went unheard.
        missedChanges = true;
    }
}

pg_conn* OfficeChangeListener::connect() {
    std::vector<const char*> names;
    std::vector<const char*> values;
    for (const auto& [name, value] : m_keywords) {
        names.push_back(name.constData());
        values.push_back(value.constData());
    }
    names.push_back(nullptr);
    values.push_back(nullptr);
    // Connected step by step, so that stopping never waits for a server that
    // does not answer.
    pg_conn* connection = PQconnectStartParams(names.data(), values.data(), 0);
    if (!connection)
        return nullptr;
    const auto deadline = SteadyClock::now() + connectDeadline;
    PostgresPollingStatusType status = PGRES_POLLING_WRITING;
    while (PQstatus(connection) != CONNECTION_BAD && status != PGRES_POLLING_OK &&
           status != PGRES_POLLING_FAILED) {
        // The socket is asked for anew each round because libpq may switch to another during the
        // handshake.
        if (!waitForSocket(PQsocket(connection), status == PGRES_POLLING_WRITING, deadline))
            break;
        status = PQconnectPoll(connection);
    }
    // Never listen over a connection the desk's rules would refuse.
    if (status != PGRES_POLLING_OK || PQstatus(connection) != CONNECTION_OK ||
        (m_requireTls && !PQsslInUse(connection)) || !startListening(connection)) {
        // A timeout or a stop also ends here, because the break leaves the status at reading or
        // writing.
        PQfinish(connection);
        return nullptr;
    }
    return connection;
}

bool OfficeChangeListener::startListening(pg_conn* connection) {
    PQsetNoticeProcessor(connection, ignoreNotice, nullptr);
    // Unquoted, the name is folded to lower case by the server, while receive() compares it
    // exactly, so the constant must stay lower case.
    const std::string listen = "LISTEN " + std::string(officeChangeChannel) + ";";
    PGresult* result = PQexec(connection, listen.c_str());
    const bool listening = result && PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    return listening;
}

void OfficeChangeListener::receive(pg_conn* connection) {
    while (!stopping()) {
        // What arrived with the last read first: LISTEN's reply may have
        // brought notifications along.
        while (PGnotify* notice = PQnotifies(connection)) {
            const std::optional<ChangeArea> area =
                notice->relname && officeChangeChannel == notice->relname && notice->extra
                    ? changeAreaFromName(notice->extra)
                    : std::nullopt;
            PQfreemem(notice);
            if (area && !stopping())
                m_onChange(*area);
        }
        if (!waitForSocket(PQsocket(connection), false, SteadyClock::time_point::max()))
            return;
        if (!PQconsumeInput(connection) || PQstatus(connection) != CONNECTION_OK)
            return;
    }
}

bool OfficeChangeListener::waitForSocket(int socket, bool forWriting, SteadyClock::time_point deadline) {
    if (socket < 0)
        return false;
    while (!stopping()) {
        const auto now = SteadyClock::now();
        if (now >= deadline)
            return false;
        // The wait is cut into slices to notice a stop: with 250 ms left it waits 100, 100 and 50
        // ms.
        const auto wait = std::min<SteadyClock::duration>(stopCheckInterval, deadline - now);
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(wait).count();
        timeval timeout{};
        timeout.tv_sec = static_cast<decltype(timeout.tv_sec)>(micros / 1'000'000);
        timeout.tv_usec = static_cast<decltype(timeout.tv_usec)>(micros % 1'000'000);
        // select overwrites the set and may change the timeout, so both are built anew each round.
        fd_set ready;
        FD_ZERO(&ready);
#ifdef _WIN32
        FD_SET(static_cast<SOCKET>(socket), &ready);
#else
        FD_SET(socket, &ready);
#endif
        const int found = select(socket + 1, forWriting ? nullptr : &ready,
                                 forWriting ? &ready : nullptr, nullptr, &timeout);
        if (found > 0)
            return true;
#ifndef _WIN32
        // A signal only cut the wait short, which says nothing about the socket.
        if (found < 0 && errno == EINTR)
            continue;
#endif
        if (found < 0)
            return false;
    }
    return false;
}

void OfficeChangeListener::pause(std::chrono::milliseconds length) {
    std::unique_lock lock(m_pauseMutex);
    m_pauseWake.wait_for(lock, length, [this] { return stopping(); });
}

} // namespace tolvane
