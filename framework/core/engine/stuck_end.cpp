#include "framework/core/engine/stuck_end.hpp"

#include <unistd.h>

#include <csignal>
#include <future>
#include <memory>
#include <string>
#include <utility>

#include "framework/core/api/logger.hpp"
#include "framework/core/engine/entry_point.hpp"
#include "framework/core/text/unicode.hpp"
#include "sys/win/debug_output.hpp"

namespace hvn {

namespace {

// Set by the application thread, called by the watch: the call runs under the lock, so that
// removing the handler waits for it and what it uses may then go.
struct StuckEndHandler {
    std::mutex mutex;
    std::function<bool()> handler;
};

StuckEndHandler& GetStuckEndHandler() {
    static StuckEndHandler state;
    return state;
}

// True: the process ends now. No handler: nothing the application holds is ready to save (it is
// still starting, say loading its data), so nothing is written and the process ends.
bool CallStuckEndHandler() {
    StuckEndHandler& state = GetStuckEndHandler();
    std::lock_guard lock(state.mutex);
    return !state.handler || state.handler();
}

// The handler on a thread of its own, so that the watch keeps its bound whatever the handler
// waits for (a lock that a held thread owns, a slow disk): its answer, or none when the deadline
// came first. The watch then ends the process, which ends that thread with it.
std::optional<bool> CallStuckEndHandlerBefore(std::chrono::steady_clock::time_point deadline) {
    // Shared: the thread may outlive this call.
    const auto call = std::make_shared<std::packaged_task<bool()>>(&CallStuckEndHandler);
    std::future<bool> answer = call->get_future();
    WorkerThread thread;
    try {
        // The handler saves the game, as the application thread would.
        thread = WorkerThread("the stuck end's save", "StuckEndSave", WorkerThread::ProgramStackBytes, [call] { (*call)(); });
    } catch (const ThreadStartError&) {
        // No thread to spare: the call is made here, unbounded, as the last thing left to try.
        return CallStuckEndHandler();
    }
    if (answer.wait_until(deadline) != std::future_status::ready) {
        thread.detach();
        return std::nullopt;
    }
    thread.join();
    return answer.get();
}

String Seconds(std::chrono::milliseconds elapsed) {
    return Unicode::Widen(std::to_string(elapsed.count() / 1000));
}

// The end's own steps can block (the logger's lock held by a stuck thread): they get a second,
// then the process ends all the same. The line says why what they were to write may be missing,
// if stderr takes it: a pipe's is dropped when full, and a file's writer, held in a write (a mount
// whose server went away), is not waited for.
void ExitOneSecondLater(int) {
    constexpr std::string_view Line = "[error] The end's own steps did not finish within 1 s: the process ends now\n";
    sys::win::WriteDebugOutputFromSignal(Line);
    ::_exit(1);
}

void ArmLastResort() noexcept {
    struct sigaction action {};
    action.sa_handler = &ExitOneSecondLater;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    ::alarm(1);
}

// An end that cannot use the logger: it may not exist yet, or be torn down on another thread.
[[noreturn]] void EndWithTrace(const String& line) noexcept {
    ArmLastResort();
    try {
        detail::TraceToDebugger(line);
    } catch (...) {
        // Out of memory for the line: the process still ends.
    }
    sys::win::FlushDebugOutput();
    ::_exit(1);
}

} // namespace

void System::SetStuckEndHandler(std::function<bool()> handler) {
    StuckEndHandler& state = GetStuckEndHandler();
    std::lock_guard lock(state.mutex);
    state.handler = std::move(handler);
}

namespace detail {

EndWatchStep NextEndWatchStep(EndWatchPhase phase, std::chrono::steady_clock::duration sinceSignal,
                              bool handlerCalled, const EndWatchLimits& limits) noexcept {
    const bool stuck = sinceSignal >= limits.stuck;
    const bool graceOver = sinceSignal >= limits.stuck + limits.grace;
    switch (phase) {
    case EndWatchPhase::Starting: return stuck ? EndWatchStep::End : EndWatchStep::Wait;
    case EndWatchPhase::Running:
        // The handler first, however late: the save it may write is the point of the watch.
        if (stuck && !handlerCalled) return EndWatchStep::CallHandler;
        return graceOver ? EndWatchStep::End : EndWatchStep::Wait;
    case EndWatchPhase::Ending: return graceOver ? EndWatchStep::End : EndWatchStep::Wait;
    }
    return EndWatchStep::Wait;
}

EndWatch::EndWatch(SignalTime signalTime, const EndWatchLimits& limits)
    : m_signalTime(signalTime), m_limits(limits),
      m_thread("the end watch thread", "EndWatch", WorkerThread::HelperStackBytes, [this] { watch(); }) {}

EndWatch::~EndWatch() { stop(); }

void EndWatch::running(std::function<void()> abandon) {
    std::lock_guard lock(m_mutex);
    m_phase = EndWatchPhase::Running;
    m_abandon = std::move(abandon);
}

void EndWatch::ending() {
    std::lock_guard lock(m_mutex);
    m_phase = EndWatchPhase::Ending;
    m_abandon = nullptr;
}

bool EndWatch::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable()) m_thread.join();
    return m_endAsked;
}

void EndWatch::watch() {
    // A signal sets only an atomic word (the handler may take no lock), so the watch polls it.
    constexpr auto Poll = std::chrono::milliseconds(10);
    bool handlerCalled = false;
    std::unique_lock lock(m_mutex);
    while (!m_wake.wait_for(lock, Poll, [this] { return m_stopping; })) {
        const std::optional<Clock::time_point> signalledAt = m_signalTime();
        if (!signalledAt) continue;
        switch (NextEndWatchStep(m_phase, Clock::now() - *signalledAt, handlerCalled, m_limits)) {
        case EndWatchStep::Wait: break;
        case EndWatchStep::CallHandler: {
            handlerCalled = true;
            // The process thread goes on meanwhile: Main may return while the handler saves. The
            // handler has the grace (from its call, so also when the watch comes late); still
            // running then, it holds the end no longer.
            lock.unlock();
            const std::optional<bool> endNow = CallStuckEndHandlerBefore(Clock::now() + m_limits.grace);
            lock.lock();
            if (!endNow) end(m_limits.stuck + m_limits.grace);
            if (!*endNow) break;
            if (m_phase == EndWatchPhase::Running) end(m_limits.stuck);
            // Main returned meanwhile and the engine is being torn down: that end runs on, but it
            // is the watch's.
            m_endAsked = true;
            lock.unlock();
            TraceToDebugger(U"🛑 The application did not end within " + Seconds(m_limits.stuck) +
                            U" s of the request to end: the process ends with status 1");
            lock.lock();
            break;
        }
        case EndWatchStep::End: end(m_phase == EndWatchPhase::Starting ? m_limits.stuck : m_limits.stuck + m_limits.grace);
        }
    }
}

void EndWatch::end(std::chrono::milliseconds elapsed) {
    switch (m_phase) {
    case EndWatchPhase::Starting:
        EndWithTrace(U"🛑 The engine did not finish starting within " + Seconds(elapsed) +
                     U" s of the request to end: the process ends with status 1");
    case EndWatchPhase::Running:
        // Main's thread is left running, and detached, so that the exit does not count it as a
        // thread nobody joined (it may finish while the log is written). The process thread
        // cannot join it meanwhile: ending() waits for this lock.
        if (m_abandon) m_abandon();
        EndStuckProcess(elapsed);
    case EndWatchPhase::Ending:
        EndWithTrace(U"🛑 The engine did not finish its shutdown within " + Seconds(elapsed) +
                     U" s of the request to end: the process ends with status 1");
    }
    EndWithTrace(U"🛑 The process ends with status 1");
}

void EndStuckProcess(std::chrono::milliseconds elapsed) noexcept {
    ArmLastResort();
    try {
        Logger.write(LogKind::Error, U"🛑 The application did not end within " + Seconds(elapsed) +
                                         U" s of the request to end: the process ends with status 1");
        Logger.writeFileNow();
    } catch (...) {
        // Out of memory for the line: the process still ends.
    }
    sys::win::FlushDebugOutput();
    ::_exit(1);
}

} // namespace detail

} // namespace hvn
