#include "sys/win/process_thread.hpp"

#include <SDL.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <cassert>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include "sys/win/display_loss.hpp"
#include "sys/win/window_internal.hpp"

namespace hvn::sys::win {

namespace {

struct State {
    std::mutex mutex;
    std::condition_variable wake;  // notified when a call is posted
    bool running = false;
    std::thread::id owner;
    std::deque<std::packaged_task<void()>> posted;
};

State& GetState() {
    static State state;
    return state;
}

std::atomic<WindowProcedure> s_windowProcedure{nullptr};
std::atomic<uint64_t> s_waits{0};

constexpr int EndSignals[] = {SIGTERM, SIGINT, SIGHUP};
// The last end signal not yet pumped; written by the handler, so a lock-free word.
std::atomic<int> s_endSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

// When the first end signal came, in CLOCK_MONOTONIC (steady_clock's) nanoseconds; 0 before.
std::atomic<int64_t> s_endSignalNanos{0};
static_assert(std::atomic<int64_t>::is_always_lock_free);

// The display's loss, not yet pumped.
std::atomic<bool> s_displayLoss{false};

void NoteFirstEndTime() noexcept {
    // clock_gettime is async-signal-safe; errno is the interrupted code's.
    const int savedErrno = errno;
    timespec now {};
    if (clock_gettime(CLOCK_MONOTONIC, &now) == 0) {
        int64_t none = 0;
        s_endSignalNanos.compare_exchange_strong(none, int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec);
    }
    errno = savedErrno;
}

void OnEndSignal(int signal) {
    NoteFirstEndTime();
    s_endSignal.store(signal);
}

void RunPosted() {
    State& state = GetState();
    for (;;) {
        std::packaged_task<void()> task;
        {
            std::lock_guard lock(state.mutex);
            if (state.posted.empty()) return;
            task = std::move(state.posted.front());
            state.posted.pop_front();
        }
        task();
    }
}

} // namespace

void detail::SendToProcedure(const Message& message) {
    if (const WindowProcedure procedure = s_windowProcedure.load()) procedure(message);
}

void SetWindowProcedure(WindowProcedure procedure) {
    s_windowProcedure = procedure;
}

EndSignalCatch::EndSignalCatch() {
    struct sigaction action {};
    action.sa_handler = &OnEndSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(EndSignals); ++i) {
        sigaction(EndSignals[i], &action, &m_previousActions[i]);
    }
    // A log piped into a program that Ctrl+C ended too: writing to it must fail, not end the
    // process before it has saved.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &m_previousPipeAction);
}

EndSignalCatch::~EndSignalCatch() {
    for (size_t i = 0; i < std::size(EndSignals); ++i) {
        sigaction(EndSignals[i], &m_previousActions[i], nullptr);
    }
    sigaction(SIGPIPE, &m_previousPipeAction, nullptr);
    // The outermost one: a signal that came is no one's now (a later catch starts afresh).
    if (m_previousActions[0].sa_handler != &OnEndSignal) {
        s_endSignal = 0;
        s_endSignalNanos = 0;
    }
}

ProcessThread::ProcessThread() {
    State& state = GetState();
    {
        std::lock_guard lock(state.mutex);
        assert(!state.running && "only one ProcessThread may exist at a time");
        state.running = true;
        state.owner = std::this_thread::get_id();
    }
    // The end signals are ours: SDL would make them a close request, which asks the user. One
    // that came before (main caught it) is passed on at the first pump.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    m_endSignals.emplace();
    // Failure leaves the pump without SDL events; posted calls still run.
    SDL_InitSubSystem(SDL_INIT_EVENTS);
}

ProcessThread::~ProcessThread() {
    State& state = GetState();
    {
        std::lock_guard lock(state.mutex);
        state.running = false;
    }
    // Calls posted before `running` was cleared still wait for an answer.
    RunPosted();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    m_endSignals.reset();
    // This thread's SDL data (its error text) goes too: the process thread may be a thread of the
    // program's own, whose end SDL does not see.
    SDL_TLSCleanup();
}

void ProcessThread::pumpMessages(int maxMessages) {
    if (const int signal = s_endSignal.exchange(0)) {
        detail::SendToProcedure(Message{nullptr, WM_ENDSESSION, 1, signal});
    }
    if (s_displayLoss.exchange(false)) {
        detail::SendToProcedure(Message{nullptr, WM_ENDSESSION, 1, ENDSESSION_LOGOFF});
    }
    // Without the display, the window system is not asked for events again, nor are the events
    // SDL still holds turned into messages (they would ask it about the window).
    if (!DisplayLost()) {
        SDL_PumpEvents();
        SDL_Event event;
        for (int i = 0; i < maxMessages && !DisplayLost(); ++i) {
            if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) break;
            detail::TranslateEvent(event);
        }
    }
    if (!DisplayLost()) {
        detail::ServeX11Link();
        detail::ApplyInputMethodArea();
    }
    RunPosted();
}

void detail::PostDisplayLoss() noexcept {
    NoteFirstEndTime();
    s_displayLoss.store(true);
}

std::optional<std::chrono::steady_clock::time_point> FirstEndSignalTime() noexcept {
    const int64_t nanos = s_endSignalNanos.load();
    if (nanos == 0) return std::nullopt;
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(nanos));
}

void ProcessThread::waitForPosted(std::chrono::milliseconds timeout) {
    State& state = GetState();
    std::unique_lock lock(state.mutex);
    state.wake.wait_for(lock, timeout, [&] { return !state.posted.empty(); });
}

bool detail::OnProcessThread() {
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    return !state.running || state.owner == std::this_thread::get_id();
}

void RunOnProcessThread(const std::function<void()>& fn) {
    State& state = GetState();
    std::future<void> done;
    {
        std::lock_guard lock(state.mutex);
        if (!state.running || state.owner == std::this_thread::get_id()) {
            done = {};
        } else {
            std::packaged_task<void()> task(fn);
            done = task.get_future();
            state.posted.push_back(std::move(task));
            state.wake.notify_one();
        }
    }
    if (!done.valid()) {
        fn();
        return;
    }
    s_waits.fetch_add(1, std::memory_order_relaxed);
    done.get();
}

uint64_t GetProcessThreadWaitCount() {
    return s_waits.load(std::memory_order_relaxed);
}

void EndThreadState() noexcept { SDL_TLSCleanup(); }

} // namespace hvn::sys::win

namespace hvn::sys::win {

void PostCloseMessage() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

} // namespace hvn::sys::win
