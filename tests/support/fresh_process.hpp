#pragma once
// Test helper for a body that must not run in the test's own process (one that drops to nobody,
// one that closes its standard streams): the test program is started again, by exec, for the
// running test alone, with HVN_TEST_RERUN saying what the fresh process is for. A forked copy of
// the test process must not run test code: the process has threads, and a library's worker pool
// started before the fork (OpenCV's, Mesa's) waits in the child for workers that exist only in
// the parent.
#include <gtest/gtest.h>
#include <spawn.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/child_wait.hpp"

extern char** environ;

namespace hvn::test {

// The running test's full name, as --gtest_filter takes it.
inline std::string CurrentTestName() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
}

// In a process started by RerunThisTest, what it was started for; empty in the test's own
// process, and in a fresh process once it runs another test than its own.
inline std::string RerunPurpose() {
    const char* value = std::getenv("HVN_TEST_RERUN");
    if (!value) return {};
    const std::string_view text(value);
    const std::string test = CurrentTestName();
    if (!text.starts_with(test) || text.size() <= test.size() || text[test.size()] != ':') return {};
    return std::string(text.substr(test.size() + 1));
}

// Starts the test program again for the running test alone, HVN_TEST_RERUN naming it and
// `purpose`, and waits for it within ChildDeadline. `fds` (the parent's, the child's) are handed
// to the child; the rest of its standard streams are the parent's, so its failures show in the
// test's output. GoogleTest's sharding and output settings are not passed on: the one test runs.
// Returns the child's wait status; -1, with the test failed, when it could not start or end.
inline int RerunThisTest(const std::string& purpose, const std::vector<std::pair<int, int>>& fds = {}) {
    char self[PATH_MAX] = {};
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        ADD_FAILURE() << "the test program's own path cannot be read: " << std::strerror(errno);
        return -1;
    }
    const std::string test = CurrentTestName();
    std::string filter = "--gtest_filter=" + test;
    std::string brief = "--gtest_brief=1";
    std::vector<char*> argv = {self, filter.data(), brief.data(), nullptr};

    std::string rerun = "HVN_TEST_RERUN=" + test + ":" + purpose;
    std::vector<char*> env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view name(*entry, std::strcspn(*entry, "="));
        if (name.starts_with("GTEST_") || name == "HVN_TEST_RERUN") continue;
        env.push_back(*entry);
    }
    env.push_back(rerun.data());
    env.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (const auto& [parent, child] : fds) posix_spawn_file_actions_adddup2(&actions, parent, child);
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, self, &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "the test program could not be started again: " << std::strerror(spawned);
        return -1;
    }
    return WaitForChild(pid, "the test program started again for " + test + " (" + purpose + ")");
}

} // namespace hvn::test
