#pragma once
// The process thread: the thread that runs the entry point, owns the SDL event layer and pumps
// messages to the window procedure. Other threads post calls to it and wait for them.
#include <functional>

#include "sys/win/messages.hpp"

namespace hvn::sys::win {

// Runs on the process thread for every pumped message. Null drops the messages.
using WindowProcedure = void (*)(const Message& message);
void SetWindowProcedure(WindowProcedure procedure);

class ProcessThread {
public:
    // Starts SDL's event layer and marks the calling thread as the process thread. One at a time.
    ProcessThread();
    // Runs the calls still posted, then stops SDL.
    ~ProcessThread();

    ProcessThread(const ProcessThread&) = delete;
    ProcessThread& operator=(const ProcessThread&) = delete;

    // Takes up to maxMessages waiting messages, stopping early when none is waiting, and passes
    // each to the window procedure; then runs the calls posted from other threads.
    void pumpMessages(int maxMessages);
};

// Runs fn on the process thread and waits for it. Runs it on the calling thread when that is the
// process thread or when no ProcessThread exists. Exceptions from fn reach the caller.
void RunOnProcessThread(const std::function<void()>& fn);

} // namespace hvn::sys::win

namespace hvn::sys::win {

// Queues a close request, as the window's close button would (any thread).
void PostCloseMessage();

} // namespace hvn::sys::win
