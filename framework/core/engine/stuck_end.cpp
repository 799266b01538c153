#include "framework/core/engine/stuck_end.hpp"

#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>

#include "framework/core/api/logger.hpp"
#include "framework/core/api/system.hpp"
#include "framework/core/engine/entry_point.hpp"
#include "framework/core/text/unicode.hpp"

namespace hvn {

namespace {

// Set by the application thread, called on the process thread: the call runs under the lock,
// so that removing the handler waits for it and what it uses may then go.
struct StuckEndHandler {
    std::mutex mutex;
    std::function<bool()> handler;
};

StuckEndHandler& GetStuckEndHandler() {
    static StuckEndHandler state;
    return state;
}

} // namespace

void System::SetStuckEndHandler(std::function<bool()> handler) {
    StuckEndHandler& state = GetStuckEndHandler();
    std::lock_guard lock(state.mutex);
    state.handler = std::move(handler);
}

namespace detail {

bool StuckEndWatch::serve(bool endSignalled, Clock::time_point now, std::optional<Clock::time_point> signalledAt) {
    if (m_called || !endSignalled) return false;
    if (!m_signalledAt) m_signalledAt = signalledAt ? std::min(*signalledAt, now) : now;
    if (now - *m_signalledAt < std::chrono::milliseconds(System::StuckEndMillisec)) return false;
    StuckEndHandler& state = GetStuckEndHandler();
    std::lock_guard lock(state.mutex);
    m_called = true;
    // No handler: nothing the application holds is ready to save (it is still starting, say
    // loading its data), so nothing is written and the process ends.
    return !state.handler || state.handler();
}

StartupEndWatch::StartupEndWatch(SignalTime signalTime) : m_thread([this, signalTime] { watch(signalTime); }) {}

StartupEndWatch::~StartupEndWatch() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void StartupEndWatch::watch(SignalTime signalTime) {
    // A signal sets only an atomic word (the handler may take no lock), so the watch polls it.
    constexpr auto Poll = std::chrono::milliseconds(10);
    std::unique_lock lock(m_mutex);
    while (!m_wake.wait_for(lock, Poll, [this] { return m_stopping; })) {
        const std::optional<Clock::time_point> signalledAt = signalTime();
        if (signalledAt && Clock::now() - *signalledAt >= std::chrono::milliseconds(System::StuckEndMillisec)) {
            TraceToDebugger(U"🛑 The engine did not finish starting within " +
                            Unicode::Widen(std::to_string(System::StuckEndMillisec / 1000)) +
                            U" s of the request to end: the process ends with status 1");
            ::_exit(1);
        }
    }
}

void EndStuckProcess() noexcept {
    try {
        Logger.write(LogKind::Error, U"🛑 The application did not end within " +
                                         Unicode::Widen(std::to_string(System::StuckEndMillisec / 1000)) +
                                         U" s of the request to end: the process ends with status 1");
        Logger.writeFileNow();
    } catch (...) {
        // Out of memory for the line: the process still ends.
    }
    ::_exit(1);
}

} // namespace detail

} // namespace hvn
