#pragma once
// Test helper for child processes: every wait has a deadline well under ctest's, so a child that
// hangs fails its own test, named, instead of running a whole shard into ctest's time-out.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

namespace hvn::test {

// Long enough for the slowest child a test starts (a whole player under a sanitizer on a loaded
// machine), well under ctest's 120 s a test.
inline constexpr std::chrono::seconds ChildDeadline{60};

// The child's wait status once it ends within `limit`; otherwise the child is killed (its process
// group too, when it leads one), reaped, and the result is empty.
inline std::optional<int> WaitWithin(pid_t child, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        int status = 0;
        const pid_t got = ::waitpid(child, &status, WNOHANG);
        if (got == child) return status;
        if (got == -1 && errno != EINTR) return std::nullopt; // not ours, or already reaped
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
    if (::getpgid(child) == child) ::kill(-child, SIGKILL);
    ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) == -1 && errno == EINTR) {
    }
    return std::nullopt;
}

// As WaitWithin, failing the test with `what` (the child's part in the test) when the deadline
// passes. The status is -1 then.
inline int WaitForChild(pid_t child, const std::string& what, std::chrono::milliseconds limit = ChildDeadline) {
    const std::optional<int> status = WaitWithin(child, limit);
    if (status) return *status;
    ADD_FAILURE() << what << " (process " << child << ") did not end within "
                  << std::chrono::duration_cast<std::chrono::seconds>(limit).count() << " s; it was killed";
    return -1;
}

} // namespace hvn::test
