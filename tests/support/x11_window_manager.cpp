/*
 * Runs openbox as a child process for as long as an object lives, and answers questions about the
 * display it manages. The constructor spawns the program and polls until a manager shows itself on
 * the display; the destructor sends SIGTERM and reaps the child. The free functions each open a
 * connection of their own to the display of $DISPLAY, which the child inherits too, so that
 * variable has to be set before any of them is used.
 */
#include "tests/support/x11_window_manager.hpp"

// Before Xlib, whose macros would clash with GoogleTest.
#include "tests/support/child_wait.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "tests/support/x11_client.hpp"

extern char** environ;

namespace hvn::test {

namespace {

// The window a window's _NET_SUPPORTING_WM_CHECK names; 0 when it names none.
::Window CheckWindowOf(::Display* display, ::Window window) {
    const ::Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    ::Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ::Window named = 0;
    if (XGetWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data)
        named = static_cast<::Window>(*reinterpret_cast<const unsigned long*>(data));
    if (data) XFree(data);
    return named;
}

} // namespace

X11WindowManager::X11WindowManager(int seconds) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char program[] = "openbox";
    char noSession[] = "--sm-disable";
    char* argv[] = {program, noSession, nullptr};
    // The wait below and the destructor take a pid above 0 as a running child, so a failed spawn
    // has to leave -1.
    if (posix_spawnp(&m_pid, program, &actions, nullptr, argv, environ) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // Twenty tries a second, 50 ms apart: with `seconds` = 5 up to 100 tries, plus the time the
    // queries take. When they run out, m_runs stays false, yet the destructor still ends the
    // child.
    for (int i = 0; m_pid > 0 && i < seconds * 20 && !m_runs; ++i) {
        m_runs = X11WindowManagerRuns();
        if (!m_runs) usleep(50'000);
    }
}

X11WindowManager::~X11WindowManager() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    WaitForChild(m_pid, "openbox after SIGTERM", std::chrono::seconds(10));
}

bool X11WindowManagerRuns() {
    const X11DisplayLink display(XOpenDisplay(nullptr));
    if (!display) return false;
    const IgnoredX11Errors ignored(display.get());
    const ::Window named = CheckWindowOf(display.get(), DefaultRootWindow(display.get()));
    // The property on the root can outlast the manager that set it. Its window is then gone, the
    // second query fails with an error that is ignored, and 0 comes back, which differs from
    // `named`.
    return named != 0 && CheckWindowOf(display.get(), named) == named;
}

std::optional<std::pair<int, int>> X11WindowSize(unsigned long xid) {
    const X11DisplayLink display(XOpenDisplay(nullptr));
    if (!display) return std::nullopt;
    // Declared after the connection, so destroyed before it: its XSync needs the display still
    // open.
    const IgnoredX11Errors ignored(display.get());
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display.get(), xid, &attributes) == 0) return std::nullopt;
    return std::pair{attributes.width, attributes.height};
}

std::pair<int, int> X11ScreenSize() {
    const X11DisplayLink display(XOpenDisplay(nullptr));
    if (!display) return {0, 0};
    const int screen = DefaultScreen(display.get());
    return {DisplayWidth(display.get(), screen), DisplayHeight(display.get(), screen)};
}

} // namespace hvn::test
