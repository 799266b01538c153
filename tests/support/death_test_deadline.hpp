#pragma once
// Test helper for death tests: GoogleTest waits for a death test's child without a bound. Called
// first in the child's statement, EndChildAfter ends a child still running after the deadline with
// a line on stderr that names what it was doing, and status 124; the test then fails on that
// status, the line in its message.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>

namespace hvn::test {

// Long enough for the slowest death-test child (a whole engine under a sanitizer on a loaded
// machine), well under ctest's 120 s a test.
inline constexpr unsigned DeathTestSeconds = 30;

namespace death_test_deadline {
inline char g_line[256];
inline size_t g_length = 0;

inline void Expire(int) {
    (void)!::write(STDERR_FILENO, g_line, g_length);
    ::_exit(124);
}
} // namespace death_test_deadline

// Ends this process (a death test's child) after `seconds`, saying that `what` did not end. A
// SIGALRM handler the code under test sets later takes its place.
inline void EndChildAfter(const char* what, unsigned seconds = DeathTestSeconds) {
    using namespace death_test_deadline;
    const int n = std::snprintf(g_line, sizeof g_line, "%s did not end within %u s: the child ends here\n", what, seconds);
    g_length = n < 0 ? 0 : std::min(static_cast<size_t>(n), sizeof g_line - 1);
    struct sigaction action {};
    action.sa_handler = &Expire;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGALRM, &action, nullptr);
    ::alarm(seconds);
}

} // namespace hvn::test
