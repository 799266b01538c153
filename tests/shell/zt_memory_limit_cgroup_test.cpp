// The player's memory limit under a real cgroup's: what the group leaves, held as a limit the
// variable cannot raise, and every refusal line then says so, none that the variable sets it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "QD/qd_memory_refusal.hpp"
#include "framework/core/base/memory_ledger.hpp"
#include "shell/zt_memory_limit.hpp"
#include "tests/framework/media/test_engine.hpp"
#include "tests/support/fresh_process.hpp"
#include "tests/support/memory_cgroup.hpp"

namespace zt_memory_limit_cgroup_test {

constexpr std::int64_t kMiB = std::int64_t{1} << 20;
constexpr std::int64_t kGroupLimit = 400 * kMiB;

// With the variable unset and set past the group's limit alike.
TEST(MemoryLimitInACgroup, NoRefusalSaysTheVariableSetsIt) {
    if (hvn::test::RerunPurpose() == "in the group") {
        const char* group = std::getenv("HVN_TEST_CGROUP");
        ASSERT_NE(group, nullptr);
        ASSERT_TRUE(hvn::test::WriteControlFile(std::string(group) + "/cgroup.procs", std::to_string(::getpid())));
        hvn::MemoryLedger& ledger = hvn::MemoryLedger::Process();
        for (const char* variable : {static_cast<const char*>(nullptr), "2G"}) {
            const std::string shown = variable != nullptr ? variable : "unset";
            if (variable != nullptr) {
                ::setenv("HALVERN_MEMORY_LIMIT", variable, 1);
            } else {
                ::unsetenv("HALVERN_MEMORY_LIMIT");
            }
            hvn::test::LogLines log;
            ASSERT_TRUE(ZT_SetMemoryLimit()) << shown;
            EXPECT_TRUE(ledger.limitIsHard()) << shown;
            EXPECT_LE(ledger.limit(), kGroupLimit) << shown;
            // A picture past the limit, and a sound past what it leaves: each named once a file.
            QD_NameMemoryRefusal("img/" + shown + ".png", 600 * kMiB, "pixels and texture");
            QD_NameMemoryRefusalPast("se/" + shown + ".ogg", ledger.room(), "decoded samples");
            const hvn::Array<hvn::String> lines = log.lines(hvn::LogKind::Warning);
            EXPECT_EQ(hvn::test::Containing(lines, U" is not loaded: "), 2u) << shown;
            EXPECT_EQ(hvn::test::Containing(lines, U"HALVERN_MEMORY_LIMIT sets it"), 0u) << shown;
            EXPECT_EQ(hvn::test::Containing(lines, U"HALVERN_MEMORY_LIMIT cannot raise it"), 2u) << shown;
        }
        return;
    }
    hvn::test::MemoryCgroups groups("halvern-refusals");
    if (!groups.cannot.empty()) GTEST_SKIP() << groups.cannot;
    ASSERT_TRUE(groups.setLimit(groups.top, kGroupLimit));
    ::setenv("HVN_TEST_CGROUP", groups.top.c_str(), 1);
    const int status = hvn::test::RerunThisTest("in the group");
    ::unsetenv("HVN_TEST_CGROUP");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "in the group the test failed (its failures are above); wait status " << status;
}

} // namespace zt_memory_limit_cgroup_test
