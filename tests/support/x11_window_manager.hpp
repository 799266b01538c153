#pragma once
// A window manager (openbox) on the test's X display, and what a test reads there of a window's
// size. Kept apart from the tests, after their sources: Xlib's macros clash with other headers.
#include <sys/types.h>

#include <optional>
#include <utility>

namespace hvn::test {

// openbox on the display of $DISPLAY while this lives. It is stopped again at destruction.
class X11WindowManager {
public:
    // Starts it and waits up to `seconds` for it to manage the display.
    explicit X11WindowManager(int seconds);
    ~X11WindowManager();
    X11WindowManager(const X11WindowManager&) = delete;
    X11WindowManager& operator=(const X11WindowManager&) = delete;

    // Whether it started and manages the display.
    bool runs() const { return m_runs; }

private:
    pid_t m_pid = -1;
    bool m_runs = false;
};

// Whether a window manager runs: the root names a window of the manager's that names itself.
bool X11WindowManagerRuns();

// The size of the window's own area, without a window manager's frame (X's width and height of
// the window); none when it is gone or the display cannot be opened.
std::optional<std::pair<int, int>> X11WindowSize(unsigned long xid);

// The size of the default screen; (0, 0) when the display cannot be opened.
std::pair<int, int> X11ScreenSize();

} // namespace hvn::test
