#pragma once
// An X server of the test's own (Xvfb), which the test may end as a log-out ends a session's, and
// what another X client may do to a window there: destroy it (as xdotool windowclose does), or end
// the connection of the program that made it (as xkill does). Kept apart from the tests: Xlib's
// macros clash with other headers.
#include <sys/types.h>

#include <chrono>
#include <string>

namespace hvn::test {

class X11Server {
public:
    // Starts Xvfb on a free display number (it picks one and tells it once it takes connections)
    // and waits up to `seconds` for it.
    explicit X11Server(int seconds);
    // Ends it, when it still runs.
    ~X11Server();
    X11Server(const X11Server&) = delete;
    X11Server& operator=(const X11Server&) = delete;

    // Whether it started.
    bool runs() const { return !m_name.empty(); }
    // Its display name (":N"), for DISPLAY.
    const std::string& name() const { return m_name; }
    // Ends it (SIGTERM) and waits for it; one still running after EndBound is killed, and the test fails.
    void end();

    static constexpr std::chrono::seconds EndBound{10};

private:
    pid_t m_pid = -1;
    pid_t m_starter = -1;
    std::string m_name;
};

// The first top-level window on the display whose name (WM_NAME) is `title`; 0 when none.
unsigned long FindX11Window(const std::string& display, const std::string& title);
// Destroys the window from a connection of our own; false when the display cannot be opened.
bool DestroyX11Window(const std::string& display, unsigned long xid);
// Ends the connection of the client that made the window; false when the display cannot be opened.
bool KillX11ClientOf(const std::string& display, unsigned long xid);

} // namespace hvn::test
