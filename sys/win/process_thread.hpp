#pragma once
// The process thread: the thread that runs the entry point, owns the SDL event layer and pumps
// messages to the window procedure. Other threads post calls to it and wait for them.
#include <csignal>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "sys/win/messages.hpp"

namespace hvn::sys::win {

// Runs on the process thread for every pumped message. Null drops the messages.
using WindowProcedure = void (*)(const Message& message);
void SetWindowProcedure(WindowProcedure procedure);

class ProcessThread {
public:
    // Starts SDL's event layer and marks the calling thread as the process thread. One at a time.
    // While it lives, SIGTERM, SIGINT and SIGHUP no longer end the process: each becomes a
    // WM_ENDSESSION message at the next pump (SDL's own handlers, which turned SIGTERM and SIGINT
    // into a close request, are off), and SIGPIPE is ignored (a write to a closed pipe fails).
    ProcessThread();
    // Runs the calls still posted, then stops SDL and gives the end signals their former actions.
    ~ProcessThread();

    ProcessThread(const ProcessThread&) = delete;
    ProcessThread& operator=(const ProcessThread&) = delete;

    // Takes up to maxMessages waiting messages, stopping early when none is waiting, and passes
    // each to the window procedure, after a WM_ENDSESSION when an end signal came since the last
    // pump; then runs the calls posted from other threads.
    void pumpMessages(int maxMessages);
    // True once a pump has passed on an end signal (a WM_ENDSESSION was sent).
    bool endSignalled() const noexcept { return m_endSignalled; }
    // Once endSignalled: when the first end signal came (it may have waited for a pump, as
    // while the engine starts). Empty before.
    std::optional<std::chrono::steady_clock::time_point> endSignalTime() const noexcept;
    // Sleeps up to timeout, waking at once when another thread posts a call (or one is waiting).
    void waitForPosted(std::chrono::milliseconds timeout);

private:
    struct sigaction m_previousActions[3];
    struct sigaction m_previousPipeAction;
    bool m_endSignalled = false;
};

// When the first end signal came since the ProcessThread began, pumped or not (any thread, for a
// watch while the process thread is busy); empty before.
std::optional<std::chrono::steady_clock::time_point> FirstEndSignalTime() noexcept;

// Runs fn on the process thread and waits for it. Runs it on the calling thread when that is the
// process thread or when no ProcessThread exists. Exceptions from fn reach the caller.
void RunOnProcessThread(const std::function<void()>& fn);

// How many times a thread has waited for the process thread so far (all threads together). The
// frame path waits for none: tests take the difference over frames.
uint64_t GetProcessThreadWaitCount();

} // namespace hvn::sys::win

namespace hvn::sys::win {

// Queues a close request, as the window's close button would (any thread).
void PostCloseMessage();

} // namespace hvn::sys::win
