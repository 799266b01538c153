#pragma once
// The process thread's watch over an end signal the application does not act on: when Main
// still runs System::StuckEndMillisec after the signal, the application's stuck-end handler
// (System::SetStuckEndHandler) is called once and may have the process end at once; without a
// handler (before the application has anything to save) the process ends then.
#include <chrono>
#include <optional>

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

// Logs that the application did not end, writes the HTML log and ends the process with status
// 1, running no destructors or exit handlers: another thread is still inside the application.
[[noreturn]] void EndStuckProcess() noexcept;

} // namespace hvn::detail
