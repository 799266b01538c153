#pragma once
// Test helper for file modes: root opens and writes every file whatever its mode, so a test of
// what a mode keeps out would pass as root with the mode wrong. Such a test runs its body as an
// ordinary user: itself when it is one; as root, in the test program started again for that test
// (fresh_process.hpp), which runs the whole test and each such body as nobody.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/fresh_process.hpp"

namespace hvn::test {

namespace ordinary_user {

constexpr uid_t Nobody = 65534;
constexpr int Cannot = 77; // the fresh process's status when it could not become nobody

// The test the fresh process was started for: its later calls in the parent have run there.
inline std::string& StartedFor() {
    static std::string test;
    return test;
}

// Hands `folder` to nobody and takes nobody's ids, keeping root's as the saved ones (so that the
// process can tidy up as root afterwards): the effective capabilities go, and with them what
// root may do beyond a file's mode. False when nobody cannot use the folder.
inline bool BecomeNobody(const std::filesystem::path& folder, std::vector<gid_t>& groups) {
    groups.resize(static_cast<size_t>(std::max(::getgroups(0, nullptr), 0)));
    if (::getgroups(static_cast<int>(groups.size()), groups.data()) < 0) groups.clear();
    return ::chown(folder.c_str(), Nobody, Nobody) == 0 && ::setgroups(0, nullptr) == 0 &&
           ::setresgid(Nobody, Nobody, 0) == 0 && ::setresuid(Nobody, Nobody, 0) == 0 &&
           ::access(folder.c_str(), R_OK | W_OK | X_OK) == 0;
}

inline void BecomeRootAgain(const std::vector<gid_t>& groups) {
    if (::setresuid(0, 0, 0) != 0 || ::setresgid(0, 0, 0) != 0 || ::setgroups(groups.size(), groups.data()) != 0) {
        std::fprintf(stderr, "the test could not become root again after running as nobody\n");
        std::_Exit(1);
    }
}

} // namespace ordinary_user

// Runs body() as an ordinary user, `folder` (a scratch folder of the test's) writable by it. As
// root: the first call of a test starts the test program again for that test and waits for it;
// there every call hands its folder to nobody and runs its body as nobody. The fresh process
// prints its failures and fails the test here. Where nobody cannot reach the folder, the test is
// skipped. Call it before any other check of the test.
template <class Body>
void AsOrdinaryUser(const std::filesystem::path& folder, Body body) {
    namespace self = ordinary_user;
    if (RerunPurpose() == "nobody") {
        std::vector<gid_t> groups;
        if (!self::BecomeNobody(folder, groups)) {
            std::fflush(stdout);
            std::_Exit(self::Cannot);
        }
        body();
        self::BecomeRootAgain(groups);
        return;
    }
    if (::geteuid() != 0) {
        body();
        return;
    }
    const std::string test = CurrentTestName();
    if (self::StartedFor() == test) return;
    self::StartedFor() = test;
    const int status = RerunThisTest("nobody");
    if (status == -1) return;
    if (WIFEXITED(status) && WEXITSTATUS(status) == self::Cannot) {
        GTEST_SKIP() << "run as root, and nobody cannot use the test's scratch folder " << folder;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "as nobody the test failed (its failures are above); wait status " << status;
}

} // namespace hvn::test
