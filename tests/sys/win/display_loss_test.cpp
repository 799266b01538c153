// The display's loss on an X server of the test's own, each case in a child process (the loss is
// the process's for good). Xlib's default handlers ended the process at once with status 1.
#include "sys/win/display_loss.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <barrier>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "sys/win/messages.hpp"
#include "sys/win/process_thread.hpp"
#include "sys/win/window_internal.hpp"
#include "sys/win/x11_link.hpp"
#include "tests/support/death_test_deadline.hpp"
#include "tests/support/x11_server.hpp"

// Last: its macros would clash with the headers above.
#include <X11/Xlib.h>

namespace hvn::sys::win {
namespace display_loss_test {

// What the window procedure was told of the process's end; 0 for nothing.
std::atomic<int64_t> s_endSession{0};

void RecordEnd(const Message& message) {
    if (message.message == WM_ENDSESSION) s_endSession = message.lParam;
}

// A call that waits for ever ends the child instead, saying so, and the case fails.
constexpr unsigned ChildSeconds = 10;

// The checks every loss shares, once the call that met it has returned: it is noted, said, and
// reaches the window procedure as the session's end. 0 when they hold, else the failing one's code.
int LossReported(const char* said, ProcessThread& processThread) {
    if (!DisplayLost()) return 10;
    if (DisplayLossText().find(said) == std::string::npos) return 11;
    processThread.pumpMessages(10);
    return s_endSession == ENDSESSION_LOGOFF ? 0 : 12;
}

// A window of `ours`, made and known to the server.
::Window NewWindow(::Display* ours) {
    const ::Window window = XCreateSimpleWindow(ours, DefaultRootWindow(ours), 0, 0, 64, 64, 0, 0, 0);
    XSync(ours, False);
    return window;
}

// `window` destroyed from the `other` connection, then a request of `ours` on it: its error has
// arrived when this returns.
void DestroyElsewhereThenUse(::Display* ours, ::Display* other, ::Window window) {
    XDestroyWindow(other, window);
    XSync(other, False);
    XMapWindow(ours, window);
    XSync(ours, False);
}

// Our window destroyed from another connection: the next request on it is an error naming it,
// noted as the loss. Before it, an error naming a window not ours, and one naming no window
// (resource 0, what a free slot of the watched windows holds), are said, and are not the loss.
int WindowDestroyedElsewhere(hvn::test::X11Server& server) {
    const std::string& name = server.name();
    hvn::test::EndChildAfter("the window destroyed by another program", ChildSeconds);
    ProcessThread processThread;
    SetWindowProcedure(&RecordEnd);
    ::Display* ours = XOpenDisplay(name.c_str());
    ::Display* other = XOpenDisplay(name.c_str());
    if (!ours || !other) return 2;
    detail::InstallXErrorHandlers();
    detail::WatchDisplay(ours);
    const ::Window window = NewWindow(ours);
    detail::WatchWindow(window);
    DestroyElsewhereThenUse(ours, other, NewWindow(other));
    if (DisplayLost()) return 3;
    XMapWindow(ours, None);
    XSync(ours, False);
    if (DisplayLost()) return 4;
    DestroyElsewhereThenUse(ours, other, window);
    return LossReported("was destroyed by another program (X error BadWindow", processThread);
}

// A momentary handler as SDL and Mesa put one around a GL call (on the application thread):
// it swallows every error.
int SwallowError(::Display*, XErrorEvent*) { return 0; }

// Such a handler in place on another thread while a call of our clipboard link runs on the
// process thread, and put back before that call ends. Once, that call put the momentary handler
// back for good as it ended, and the loss of our window later went unseen: the player never ended.
int MomentaryHandlerOnAnotherThread(hvn::test::X11Server& server) {
    const std::string& name = server.name();
    hvn::test::EndChildAfter("the momentary handler on another thread", ChildSeconds);
    setenv("DISPLAY", name.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    ProcessThread processThread;
    SetWindowProcedure(&RecordEnd);
    if (!detail::StartVideo()) return 2;
    detail::X11Link* link = detail::X11Link::Get();
    if (!link) return 3;
    std::barrier step(2);
    std::thread library([&] {
        const XErrorHandler before = XSetErrorHandler(SwallowError);
        step.arrive_and_wait(); // the link's call starts
        step.arrive_and_wait();
        XSetErrorHandler(before);
        step.arrive_and_wait(); // and ends
    });
    {
        step.arrive_and_wait();
        detail::X11Link::ErrorTrap trap(*link);
        step.arrive_and_wait();
        step.arrive_and_wait();
    }
    library.join();
    ::Display* ours = XOpenDisplay(name.c_str());
    ::Display* other = XOpenDisplay(name.c_str());
    if (!ours || !other) return 4;
    detail::WatchDisplay(ours);
    const ::Window window = NewWindow(ours);
    detail::WatchWindow(window);
    DestroyElsewhereThenUse(ours, other, window);
    return LossReported("was destroyed by another program (X error BadWindow", processThread);
}

// The server ends; another thread meets the broken connection first, as the application thread
// does in a GL call. Every later call on it returns at once, on any thread: Xlib held the display
// lock for the exit it expected, which the main thread would otherwise wait for at its next call.
int ConnectionBrokenOnAnotherThread(hvn::test::X11Server& server) {
    hvn::test::EndChildAfter("the broken connection met on another thread", ChildSeconds);
    ProcessThread processThread;
    SetWindowProcedure(&RecordEnd);
    ::Display* ours = XOpenDisplay(server.name().c_str());
    if (!ours) return 2;
    detail::InstallXErrorHandlers();
    detail::WatchDisplay(ours);
    XSync(ours, False);
    server.end();
    std::thread first([ours] { XSync(ours, False); });
    first.join();
    XSync(ours, False);
    XPending(ours);
    return LossReported("was lost: the server ended", processThread);
}

// A case runs in a death test's child, the test program started again: the child starts a server
// of its own for it, and ends that server before it ends with the case's status (1 when the server
// did not start).
[[noreturn]] void OnAServerOfItsOwn(int (*lossCase)(hvn::test::X11Server&)) {
    hvn::test::X11Server server(10);
    if (!server.runs()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        std::_Exit(1);
    }
    const int status = lossCase(server);
    server.end();
    std::_Exit(status);
}

TEST(DisplayLoss, AWindowDestroyedByAnotherProgramEndsTheSessionNotTheProcess) {
    EXPECT_EXIT(OnAServerOfItsOwn(&WindowDestroyedElsewhere), testing::ExitedWithCode(0), "");
}

TEST(DisplayLoss, AMomentaryHandlerOfAnotherThreadIsNotLeftInPlace) {
    EXPECT_EXIT(OnAServerOfItsOwn(&MomentaryHandlerOnAnotherThread), testing::ExitedWithCode(0), "");
}

TEST(DisplayLoss, ABrokenConnectionEndsTheSessionAndNoCallWaits) {
    EXPECT_EXIT(OnAServerOfItsOwn(&ConnectionBrokenOnAnotherThread), testing::ExitedWithCode(0), "");
}

} // namespace display_loss_test
} // namespace hvn::sys::win
