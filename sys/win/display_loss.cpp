#include "sys/win/display_loss.hpp"

#include <X11/Xlib.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "sys/win/debug_output.hpp"
#include "sys/win/window_internal.hpp"

namespace hvn::sys::win {

namespace {

// Read by the handlers on whichever thread Xlib calls them, so lock-free slots.
std::array<std::atomic<Display*>, 8> s_displays{};
std::array<std::atomic<unsigned long>, 16> s_windows{};

std::atomic<Display*> s_expecting{nullptr};
std::atomic<bool> s_expectedError{false};

std::atomic<bool> s_lost{false};
std::mutex s_textMutex;
std::string s_text;

std::atomic<XErrorHandler> s_otherErrors{nullptr};
bool s_installed = false; // process thread

// How long a thread stopped in an I/O error of a connection we could not watch waits for the
// process to end before it ends it: the end watch ends it within 2 seconds of the loss.
constexpr auto UnwatchedEndWait = std::chrono::seconds(10);

// Whether one of the slots holds the value; never for the empty value.
template <class T, size_t N>
bool Holds(const std::array<std::atomic<T>, N>& slots, T value) {
    if (value == T{}) return false;
    for (const auto& slot : slots) {
        if (slot.load() == value) return true;
    }
    return false;
}

template <class T, size_t N>
void Add(std::array<std::atomic<T>, N>& slots, T value) {
    if (Holds(slots, value)) return;
    for (auto& slot : slots) {
        T empty{};
        if (slot.compare_exchange_strong(empty, value)) return;
    }
}

template <class T, size_t N>
void Remove(std::array<std::atomic<T>, N>& slots, T value) {
    for (auto& slot : slots) {
        T held = value;
        slot.compare_exchange_strong(held, T{});
    }
}

std::string ErrorName(Display* display, int code) {
    char name[128] = {};
    XGetErrorText(display, code, name, sizeof name);
    return name;
}

std::string Hex(unsigned long value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%lx", value);
    return text;
}

// Other errors were as fatal as these before; now they are said once each (by error and
// request), and the call that made one goes on.
void SayOtherError(Display* display, const XErrorEvent& event) {
    static std::mutex mutex;
    static std::set<std::pair<int, int>> said;
    {
        std::lock_guard lock(mutex);
        if (!said.emplace(event.error_code, event.request_code).second) return;
    }
    WriteDebugOutput("[warning] X error " + ErrorName(display, event.error_code) + " in request " +
                     std::to_string(event.request_code) + "." + std::to_string(event.minor_code) + " on " +
                     Hex(event.resourceid) + ": not fatal, the call goes on\n");
}

int OnXError(Display* display, XErrorEvent* event) {
    if (display == s_expecting.load()) {
        s_expectedError.store(true);
        return 0;
    }
    if (!Holds(s_displays, display)) {
        const XErrorHandler other = s_otherErrors.load();
        return other ? other(display, event) : 0;
    }
    const bool gone = event->error_code == BadWindow || event->error_code == BadDrawable;
    if (gone && Holds(s_windows, event->resourceid)) {
        detail::NoteDisplayLoss("The window " + Hex(event->resourceid) + " was destroyed by another program (X error " +
                                ErrorName(display, event->error_code) + " in request " + std::to_string(event->request_code) +
                                "." + std::to_string(event->minor_code) + ")");
    } else {
        SayOtherError(display, *event);
    }
    return 0;
}

// Xlib calls it once the I/O error handler has returned; returning from it leaves the connection
// closed, and every later call on it returns at once. Xlib left its locks as they suit the exit it
// expected: it holds the display for this thread (handed back here, or every other thread's call
// on the connection, and libGL's at the process's exit, would wait for it forever), and it has let
// go of the lock that the Xlib function which met the error lets go of again as it returns (taken
// again here, or that second release would free a lock another thread holds by then).
void RetakeDisplayLock(Display* display);

void OnXIOErrorExit(Display* display, void*) {
    XUnlockDisplay(display);
    RetakeDisplayLock(display);
}

int OnXIOError(Display* display) {
    const char* name = DisplayString(display);
    detail::NoteDisplayLoss(std::string("The connection to the X server ") + (name ? name : "") +
                            " was lost: the server ended, or ended this program's connection");
    if (Holds(s_displays, display)) return 0;
    // A connection of SDL's or GTK's own, without our exit handler: Xlib would end the process
    // as this returns. This thread waits instead, and the end watch ends the process.
    std::this_thread::sleep_for(UnwatchedEndWait);
    WriteDebugOutput("[error] The X server's connection was lost and the process did not end: ending it now\n");
    FlushDebugOutput();
    _exit(1);
}

} // namespace

bool DisplayLost() noexcept { return s_lost.load(std::memory_order_acquire); }

std::string DisplayLossText() {
    std::lock_guard lock(s_textMutex);
    return s_text;
}

void detail::InstallXErrorHandlers() {
    const XErrorHandler previous = XSetErrorHandler(OnXError);
    if (previous != OnXError) s_otherErrors = previous;
    XSetIOErrorHandler(OnXIOError);
    s_installed = true;
}

void detail::ReclaimXErrorHandlers() {
    if (s_installed) InstallXErrorHandlers();
}

void detail::WatchDisplay(_XDisplay* display) {
    if (!display) return;
    XSetIOErrorExitHandler(display, OnXIOErrorExit, nullptr);
    Add(s_displays, display);
}

void detail::ForgetDisplay(_XDisplay* display) { Remove(s_displays, display); }

void detail::WatchWindow(unsigned long xid) {
    if (xid != 0) Add(s_windows, xid);
}

void detail::ForgetWindow(unsigned long xid) { Remove(s_windows, xid); }

void detail::ExpectErrorsOf(_XDisplay* display) { s_expecting.store(display); }

bool detail::TakeExpectedError() noexcept { return s_expectedError.exchange(false); }

void detail::NoteDisplayLoss(std::string text) {
    {
        std::lock_guard lock(s_textMutex);
        if (s_lost.load()) return;
        s_text = std::move(text);
        s_lost.store(true, std::memory_order_release);
    }
    PostDisplayLoss();
}

} // namespace hvn::sys::win

// Xlibint.h, the header for Xlib's extensions, is the only way to the display's own lock. It comes
// last, and its macros are undone: other sources are compiled together with this one.
#include <X11/Xlibint.h>

namespace hvn::sys::win {
namespace {

void RetakeDisplayLock(Display* display) { LockDisplay(display); }

} // namespace
} // namespace hvn::sys::win

#undef BUFSIZE
#undef BufAlloc
#undef CI_GET_CHAR_INFO_1D
#undef CI_GET_CHAR_INFO_2D
#undef CI_GET_DEFAULT_INFO_1D
#undef CI_GET_DEFAULT_INFO_2D
#undef CI_NONEXISTCHAR
#undef CURSORFONT
#undef Data
#undef Data16
#undef Data32
#undef DeqAsyncHandler
#undef FARCSPERBATCH
#undef FRCTSPERBATCH
#undef FlushGC
#undef GetEmptyReq
#undef GetReq
#undef GetReqExtra
#undef GetReqSized
#undef GetResReq
#undef LOCKED
#undef LockDisplay
#undef MakeBigReq
#undef OneDataCard32
#undef PTSPERBATCH
#undef PackData
#undef PackData16
#undef PackData32
#undef SetReqLen
#undef SyncHandle
#undef UNLOCKED
#undef UnlockDisplay
#undef WLNSPERBATCH
#undef WORD64ALIGN
#undef WRCTSPERBATCH
#undef ZLNSPERBATCH
#undef ZRCTSPERBATCH
#undef max
#undef min
