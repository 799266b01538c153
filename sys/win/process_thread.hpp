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

// While it lives, SIGTERM, SIGINT and SIGHUP no longer end the process: each is recorded, and the
// process thread passes it on as a WM_ENDSESSION message at its next pump, also one that came
// before the process thread began; SIGPIPE is ignored (a write to a closed pipe fails). A
// program's main makes one first thing, so that a signal ends the process by its default action
// only while the program loads (its libraries and their static set-up). Nests; the outermost one
// gives the signals their former actions when it goes and forgets a signal that came.
class EndSignalCatch {
public:
    EndSignalCatch();
    ~EndSignalCatch();
    EndSignalCatch(const EndSignalCatch&) = delete;
    EndSignalCatch& operator=(const EndSignalCatch&) = delete;

private:
    struct sigaction m_previousActions[3];
    struct sigaction m_previousPipeAction;
};

class ProcessThread {
public:
    // Starts SDL's event layer and marks the calling thread as the process thread. One at a time.
    // Catches the end signals while it lives (EndSignalCatch; SDL's own handlers, which turned
    // SIGTERM and SIGINT into a close request, are off).
    ProcessThread();
    // Runs the calls still posted, then stops SDL and gives the end signals their former actions.
    ~ProcessThread();

    ProcessThread(const ProcessThread&) = delete;
    ProcessThread& operator=(const ProcessThread&) = delete;

    // Takes up to maxMessages waiting messages, stopping early when none is waiting, and passes
    // each to the window procedure, after a WM_ENDSESSION when an end signal came or the display
    // was lost since the last pump (without the display, no more are taken); then runs the calls
    // posted from other threads.
    void pumpMessages(int maxMessages);
    // Sleeps up to timeout, waking at once when another thread posts a call (or one is waiting).
    void waitForPosted(std::chrono::milliseconds timeout);

private:
    std::optional<EndSignalCatch> m_endSignals;
};

// When the first end signal came while one was caught, or the display was lost (display_loss.hpp),
// pumped or not (any thread, for the watch over the process's end); empty before.
std::optional<std::chrono::steady_clock::time_point> FirstEndSignalTime() noexcept;

// Runs fn on the process thread and waits for it. Runs it on the calling thread when that is the
// process thread or when no ProcessThread exists. Exceptions from fn reach the caller.
void RunOnProcessThread(const std::function<void()>& fn);

// How many times a thread has waited for the process thread so far (all threads together). The
// frame path waits for none: tests take the difference over frames.
uint64_t GetProcessThreadWaitCount();

// SDL keeps storage for each thread that used it (its error text, the current GL context) and
// frees it only for the threads it started: another thread that used SDL calls this last.
void EndThreadState() noexcept;

} // namespace hvn::sys::win

namespace hvn::sys::win {

// Queues a close request, as the window's close button would (any thread).
void PostCloseMessage();

} // namespace hvn::sys::win
