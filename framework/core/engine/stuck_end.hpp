#pragma once
// The watch over the process's end: from an end signal on, the process ends within a bound
// whatever it is doing. While the engine starts, StuckEndMillisec after the signal; while Main
// runs, the application's stuck-end handler (System::SetStuckEndHandler) is called then and may
// have the process end at once, else it ends StuckEndGraceMillisec later (also when the handler
// has not returned by then); while the engine is torn down after Main, at that later bound too.
// Each end has status 1.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

#include "framework/core/api/system.hpp"
#include "framework/core/thread/worker_thread.hpp"

namespace hvn::detail {

struct EndWatchLimits {
    // From the signal to the handler (to the end, while the engine starts).
    std::chrono::milliseconds stuck{System::StuckEndMillisec};
    // From the handler to the end, when it left the end to the application or Main had returned.
    std::chrono::milliseconds grace{System::StuckEndGraceMillisec};
};

enum class EndWatchPhase {
    Starting, // the engine starts; nothing to save
    Running,  // Main runs on its thread
    Ending,   // Main has returned; the engine is torn down
};

enum class EndWatchStep { Wait, CallHandler, End };

// What the watch does sinceSignal after an end signal, in phase, once it has called the handler
// or not.
EndWatchStep NextEndWatchStep(EndWatchPhase phase, std::chrono::steady_clock::duration sinceSignal,
                              bool handlerCalled, const EndWatchLimits& limits) noexcept;

// A thread of its own, so that the watch holds when the process thread is busy (a subsystem's
// set-up or teardown that never returns, a driver, a dead mount). Stops when destroyed.
class EndWatch {
public:
    using Clock = std::chrono::steady_clock;
    // When the first end signal came, if one has (any thread).
    using SignalTime = std::optional<Clock::time_point> (*)() noexcept;

    // Throws ThreadStartError when its thread cannot start.
    EndWatch(SignalTime signalTime, const EndWatchLimits& limits);
    ~EndWatch();
    EndWatch(const EndWatch&) = delete;
    EndWatch& operator=(const EndWatch&) = delete;

    // Main runs from here on. abandon lets its thread go unjoined, for an end that does not wait
    // for it; it is called, if at all, before ending() returns.
    void running(std::function<void()> abandon);
    // Main has returned; its thread is joined after this.
    void ending();
    // Stops the watch. True when the handler asked for the end just as Main returned: the process
    // went through its teardown, but its status is 1.
    bool stop();

private:
    void watch();
    // Ends the process as the phase allows, elapsed after the signal. With m_mutex held.
    [[noreturn]] void end(std::chrono::milliseconds elapsed);

    const SignalTime m_signalTime;
    const EndWatchLimits m_limits;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    EndWatchPhase m_phase = EndWatchPhase::Starting;
    std::function<void()> m_abandon;
    bool m_stopping = false;
    bool m_endAsked = false;
    WorkerThread m_thread; // last: it starts once the rest is set
};

// Logs that the application did not end within elapsed of the request to end, writes the HTML
// log and ends the process with status 1, running no destructors or exit handlers: another
// thread is still inside the application. A step here that blocks (a lock a stuck thread holds;
// stderr is never waited for) holds the end a second at most.
[[noreturn]] void EndStuckProcess(std::chrono::milliseconds elapsed) noexcept;

} // namespace hvn::detail
