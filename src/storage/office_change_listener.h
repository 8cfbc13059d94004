#pragma once

#include "storage/postgres_connection.h"

#include <QByteArray>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

struct pg_conn;

namespace tolvane {

// What another desk of the office changed, as the server's triggers name it.
enum class ChangeArea { jobs, appointments, history, billing };

inline constexpr std::array<ChangeArea, 4> allChangeAreas{
    ChangeArea::jobs, ChangeArea::appointments, ChangeArea::history, ChangeArea::billing};

// The channel the office schema's triggers notify on.
inline constexpr std::string_view officeChangeChannel = "tolvane_changes";

// The name an area travels under, and back; an unknown name is none.
std::string_view changeAreaName(ChangeArea area);
std::optional<ChangeArea> changeAreaFromName(std::string_view name);

// How long the listener waits before trying a lost server again: the first
// pause, doubled after each failed try up to the longest.
struct ReconnectPauses {
    std::chrono::milliseconds first{1000};
    std::chrono::milliseconds longest{30000};
};

// Listens on a connection of its own for the changes the office's desks
// commit and hands each area to the callback, on a thread of its own. When
// the server goes away it connects again with a growing pause, and once back
// it reports every area, since changes may have been made meanwhile. The
// callback runs on the listener's thread and must not block for long.
// Destruction stops the thread promptly and waits for it; the callback is not
// called after the destructor returns.
class OfficeChangeListener {
public:
    using Callback = std::function<void(ChangeArea)>;

    // Throws the insecure-remote refusal for settings a desk may not use;
    // otherwise returns at once and connects in the background.
    OfficeChangeListener(const PostgresSettings& settings, Callback onChange,
                         ReconnectPauses pauses = {});
    ~OfficeChangeListener();
    OfficeChangeListener(const OfficeChangeListener&) = delete;
    OfficeChangeListener& operator=(const OfficeChangeListener&) = delete;

    // Whether the listener is connected and listening now.
    bool listening() const { return m_listening.load(); }

private:
    void run();
    // A connection with LISTEN in force, or none when the server could not
    // be reached or the listener is stopping.
    pg_conn* connect();
    bool startListening(pg_conn* connection);
    // Until the connection fails or the listener stops.
    void receive(pg_conn* connection);
    // Waits until the socket is ready for reading (or writing), the
    // listener stops, or the deadline passes; false when it should give up.
    bool waitForSocket(int socket, bool forWriting, std::chrono::steady_clock::time_point deadline);
    // Sleeps for the pause unless the listener stops first.
    void pause(std::chrono::milliseconds length);
    bool stopping() const { return m_stop.load(); }

    std::vector<std::pair<QByteArray, QByteArray>> m_keywords;
    bool m_requireTls = false;
    Callback m_onChange;
    ReconnectPauses m_pauses;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_listening{false};
    std::mutex m_pauseMutex;
    std::condition_variable m_pauseWake;
    std::thread m_thread;
};

} // namespace tolvane
