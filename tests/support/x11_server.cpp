#include "tests/support/x11_server.hpp"

// Before Xlib, whose macros would clash with GoogleTest.
#include "tests/support/child_wait.hpp"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include "tests/support/x11_client.hpp"

extern char** environ;

namespace hvn::test {

namespace {

// Runs fn on a connection of our own to the display, with the errors of windows gone meanwhile
// ignored; false when the display cannot be opened.
template <class Fn>
bool OnDisplay(const std::string& display, Fn&& fn) {
    const X11DisplayLink link(XOpenDisplay(display.c_str()));
    if (!link) return false;
    const IgnoredX11Errors ignored(link.get());
    fn(link.get());
    return true;
}

} // namespace

X11Server::X11Server(int seconds) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
    char program[] = "Xvfb";
    char displayFd[] = "-displayfd", three[] = "3", noListen[] = "-nolisten", tcp[] = "tcp", screen[] = "-screen",
         zero[] = "0", size[] = "1280x720x24", noReset[] = "-noreset";
    char* argv[] = {program, displayFd, three, noListen, tcp, screen, zero, size, noReset, nullptr};
    if (posix_spawnp(&m_pid, program, &actions, nullptr, argv, environ) != 0) m_pid = -1;
    m_starter = getpid();
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    // The number comes once the server takes connections; the pipe ends without one when it fails.
    std::string number;
    pollfd fd{ends[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    const auto left = [&] {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        return static_cast<int>(std::max<long long>(0, ms.count()));
    };
    while (m_pid > 0 && poll(&fd, 1, left()) == 1) {
        char c = 0;
        if (read(ends[0], &c, 1) != 1 || c == '\n') break;
        if (std::isdigit(static_cast<unsigned char>(c))) number.push_back(c);
    }
    close(ends[0]);
    if (!number.empty()) m_name = ":" + number;
}

X11Server::~X11Server() { end(); }

void X11Server::end() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    // A child forked from the process that started the server (a death test's) only ends it: the
    // server is that process's child, which reaps it.
    if (getpid() == m_starter) WaitForChild(m_pid, "Xvfb (display " + m_name + ") after SIGTERM", EndBound);
    m_pid = -1;
}

unsigned long FindX11Window(const std::string& display, const std::string& title) {
    unsigned long found = 0;
    OnDisplay(display, [&](::Display* link) {
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(link, DefaultRootWindow(link), &root, &parent, &children, &count) == 0) return;
        for (unsigned int i = 0; i < count && found == 0; ++i) {
            char* name = nullptr;
            if (XFetchName(link, children[i], &name) != 0 && name) {
                if (title == name) found = children[i];
                XFree(name);
            }
        }
        if (children) XFree(children);
    });
    return found;
}

bool DestroyX11Window(const std::string& display, unsigned long xid) {
    return OnDisplay(display, [&](::Display* link) { XDestroyWindow(link, xid); });
}

bool KillX11ClientOf(const std::string& display, unsigned long xid) {
    return OnDisplay(display, [&](::Display* link) { XKillClient(link, xid); });
}

} // namespace hvn::test
