#pragma once
// Test helper for file modes: root opens and writes every file whatever its mode, so a test of
// what a mode keeps out would pass as root with the mode wrong. Such a test runs its body as an
// ordinary user: itself when it is one, a child process that becomes nobody when it is root.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace hvn::test {

// Runs body() as an ordinary user, `folder` (a scratch folder of the test's) writable by it. As
// root: in a forked child that hands the folder to nobody (65534) and becomes nobody; the child
// prints its failures and fails the test here. Where no child can become nobody and reach the
// folder, the test is skipped. Call it before any other check of the test.
template <class Body>
void AsOrdinaryUser(const std::filesystem::path& folder, Body body) {
    if (::geteuid() != 0) {
        body();
        return;
    }
    constexpr uid_t nobody = 65534;
    constexpr int cannot = 77;
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1) << "fork: " << std::strerror(errno);
    if (child == 0) {
        const bool dropped = ::chown(folder.c_str(), nobody, nobody) == 0 && ::setgroups(0, nullptr) == 0 &&
                             ::setgid(nobody) == 0 && ::setuid(nobody) == 0 &&
                             ::access(folder.c_str(), R_OK | W_OK | X_OK) == 0;
        if (!dropped) std::_Exit(cannot);
        body();
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child) << std::strerror(errno);
    if (WIFEXITED(status) && WEXITSTATUS(status) == cannot) {
        GTEST_SKIP() << "run as root, and no child could become nobody and write in " << folder;
    }
    const bool passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    EXPECT_TRUE(passed) << "as nobody the test failed (the child's failures are above); wait status " << status;
}

} // namespace hvn::test
