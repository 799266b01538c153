// The player's memory limit under a real cgroup's: what the group leaves, held as a limit the
// variable cannot raise, and every refusal line then says so, none that the variable sets it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "QD/qd_memory_refusal.hpp"
#include "framework/core/base/memory_ledger.hpp"
#include "framework/core/text/unicode.hpp"
#include "shell/zt_memory_limit.hpp"
#include "tests/framework/media/test_engine.hpp"
#include "tests/support/fresh_process.hpp"
#include "tests/support/memory_cgroup.hpp"

namespace zt_memory_limit_cgroup_test {

constexpr std::int64_t kMiB = std::int64_t{1} << 20;
constexpr std::int64_t kGroupLimit = 400 * kMiB;

// Runs the test again in a memory group of its own limited to kGroupLimit (named to the rerun by
// HVN_TEST_CGROUP), or skips it where no group can be made.
void RerunInAGroup(const std::string& stem) {
    hvn::test::MemoryCgroups groups(stem);
    if (!groups.cannot.empty()) GTEST_SKIP() << groups.cannot;
    ASSERT_TRUE(groups.setLimit(groups.top, kGroupLimit));
    ::setenv("HVN_TEST_CGROUP", groups.top.c_str(), 1);
    const int status = hvn::test::RerunThisTest("in the group");
    ::unsetenv("HVN_TEST_CGROUP");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "in the group the test failed (its failures are above); wait status " << status;
}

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
    RerunInAGroup("halvern-refusals");
}

// The group's limit written lower, then higher, while the player runs: each is the ledger's once
// it is read again (a stage's start, or a second on), logged, and the refusals name the group.
TEST(MemoryLimitInACgroup, ALimitWrittenWhileThePlayerRunsIsTheLedgers) {
    if (hvn::test::RerunPurpose() == "in the group") {
        const std::string group = std::getenv("HVN_TEST_CGROUP");
        ASSERT_TRUE(hvn::test::WriteControlFile(group + "/cgroup.procs", std::to_string(::getpid())));
        const std::string file = group + (::access((group + "/memory.max").c_str(), F_OK) == 0 ? "/memory.max"
                                                                                           : "/memory.limit_in_bytes");
        ::unsetenv("HALVERN_MEMORY_LIMIT");
        hvn::MemoryLedger& ledger = hvn::MemoryLedger::Process();
        hvn::test::LogLines log;
        ASSERT_TRUE(ZT_SetMemoryLimit());
        EXPECT_LE(ledger.limit(), kGroupLimit);
        EXPECT_GT(ledger.limit(), kGroupLimit - 64 * kMiB);
        for (const std::int64_t written : {300 * kMiB, 600 * kMiB}) {
            SCOPED_TRACE(written);
            ASSERT_TRUE(hvn::test::WriteControlFile(file, std::to_string(written)));
            ledger.checkLimit(true); // as at a stage's start

            EXPECT_LE(ledger.limit(), written);
            EXPECT_GT(ledger.limit(), written - 64 * kMiB);
            EXPECT_TRUE(ledger.limitIsHard());
            EXPECT_EQ(hvn::test::Containing(log.lines(), hvn::Unicode::FromUTF8("Memory limit now " +
                                                                                 hvn::FormatMemorySize(ledger.limit()))),
                      1u);
            EXPECT_FALSE(hvn::LedgerCharge::Try(written).ok());
            EXPECT_NE(hvn::PastTheMemoryLimit().find("what the cgroup's memory limit leaves"), std::string::npos);
        }
        return;
    }
    RerunInAGroup("halvern-limit-written");
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// RLIMIT_AS lowered while the player runs (prlimit --pid), then lifted: the ledger's limit is what
// it leaves once read again, its refusals named by it, and none once it is lifted.
TEST(MemoryLimitUnderRlimitAs, AnAddressSpaceLoweredWhileThePlayerRunsIsTheLedgers) {
    if (hvn::test::RerunPurpose() != "lowered") {
        const int status = hvn::test::RerunThisTest("lowered");
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "lowered, the test failed (its failures are above); wait status " << status;
        return;
    }
    ::setenv("HALVERN_MEMORY_LIMIT", "64G", 1);
    hvn::MemoryLedger& ledger = hvn::MemoryLedger::Process();
    hvn::test::LogLines log;
    ASSERT_TRUE(ZT_SetMemoryLimit());
    if (ledger.limitIsHard()) GTEST_SKIP() << "a limit of the kernel's holds the test already";
    rlimit space{};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &space), 0);
    const rlimit before = space;
    const std::int64_t mapped = hvn::ResidentBytes() + hvn::MappedNotResidentBytes();
    space.rlim_cur = static_cast<rlim_t>(mapped + 300 * kMiB);
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &space), 0);
    ledger.checkLimit(true);
    EXPECT_TRUE(ledger.limitIsHard());
    // What is resident and 300 MiB, as mapped a moment apart.
    EXPECT_GE(ledger.limit(), 300 * kMiB);
    EXPECT_LE(ledger.limit(), 300 * kMiB + hvn::ResidentBytes() + 4 * kMiB);
    EXPECT_STREQ(ledger.hardLimitName(), "the address space RLIMIT_AS allows");
    EXPECT_FALSE(hvn::LedgerCharge::Try(400 * kMiB).ok());
    const std::string past = hvn::PastTheMemoryLimit();
    EXPECT_NE(past.find("what the address space RLIMIT_AS allows leaves"), std::string::npos) << past;
    EXPECT_EQ(past.find("HALVERN_MEMORY_LIMIT sets it"), std::string::npos) << past;
    EXPECT_EQ(hvn::test::Containing(log.lines(), U"Memory limit now "), 1u);
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &before), 0);
    ledger.checkLimit(true);
    EXPECT_FALSE(ledger.limitIsHard());
    EXPECT_EQ(ledger.limit(), std::int64_t{64} << 30);
    EXPECT_TRUE(hvn::LedgerCharge::Try(400 * kMiB).ok());
}
#endif

} // namespace zt_memory_limit_cgroup_test
