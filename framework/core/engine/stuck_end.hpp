#pragma once
// The process thread's watch over an end signal the application does not act on: when Main
// still runs System::StuckEndMillisec after the signal, the application's stuck-end handler
// (System::SetStuckEndHandler) is called once and may have the process end at once; without a
// handler (before the application has anything to save) the process ends then.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace hvn::detail {

class StuckEndWatch {
public:
    using Clock = std::chrono::steady_clock;

    // Every pass of the process thread's loop while Main runs; endSignalled once an end signal
    // has been pumped, signalledAt when it came, if known (a signal that came while the engine
    // started is pumped late), else the pass that first sees it counts. When the end is due it
    // calls the handler, once, or with none set answers true. True: the process ends now.
    bool serve(bool endSignalled, Clock::time_point now, std::optional<Clock::time_point> signalledAt = std::nullopt);

private:
    std::optional<Clock::time_point> m_signalledAt;
    bool m_called = false;
};

// The watch while the engine starts, before the process thread's loop serves StuckEndWatch: the
// process thread may be blocked in a subsystem's init (a driver, a device, a dead mount), so a
// thread of its own watches. StuckEndMillisec after an end signal it ends the process with status
// 1, writing nothing but a line on stderr (the logger may not be set up). Stops when destroyed.
class StartupEndWatch {
public:
    using Clock = StuckEndWatch::Clock;
    // When the first end signal came, if one has (any thread).
    using SignalTime = std::optional<Clock::time_point> (*)() noexcept;

    explicit StartupEndWatch(SignalTime signalTime);
    ~StartupEndWatch();
    StartupEndWatch(const StartupEndWatch&) = delete;
    StartupEndWatch& operator=(const StartupEndWatch&) = delete;

private:
    void watch(SignalTime signalTime);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread; // last: it starts once the rest is set
};

// Logs that the application did not end, writes the HTML log and ends the process with status
// 1, running no destructors or exit handlers: another thread is still inside the application.
[[noreturn]] void EndStuckProcess() noexcept;

} // namespace hvn::detail
