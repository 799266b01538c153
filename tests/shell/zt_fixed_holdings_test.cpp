// A game's fixed holdings against the limit: exactly at it the game starts, past it the line
// names a figure past the limit (the headroom in both) and a limit that holds them.
#include <gtest/gtest.h>

#include <string>

#include "QD/qd_project.hpp"
#include "QD/runtime/zt_game.hpp"
#include "framework/core/base/memory_ledger.hpp"
#include "shell/zt_fixed_holdings.hpp"

namespace {

constexpr std::int64_t kHoldingMiB = std::int64_t{1} << 20;

// The process's ledger at a limit for the test, as it was after.
class FixedHoldings : public testing::Test {
protected:
    void TearDown() override { hvn::MemoryLedger::Process().setLimit(m_limit); }

private:
    const std::int64_t m_limit = hvn::MemoryLedger::Process().limit();
};

TEST_F(FixedHoldings, ExactlyAtTheLimitStartAndPastItAreRefusedWithWhatHoldsThem) {
    QD_PROJECT project;
    hvn::MemoryLedger& ledger = hvn::MemoryLedger::Process();
    hvn::LedgerCharge own(ledger);
    own.force(300 * kHoldingMiB - ZT_GAME::FixedHoldingBytes(project) - ledger.held());
    ledger.setLimit(300 * kHoldingMiB);
    const std::int64_t before = ledger.held();
    EXPECT_EQ(ZT_FixedHoldingsPastLimit(project, std::nullopt), std::nullopt);
    EXPECT_EQ(ledger.held(), before);
    EXPECT_EQ(ZT_FixedHoldingsBytes(), 300 * kHoldingMiB);

    own.force(own.bytes() + kHoldingMiB);
    const std::optional<std::string> past = ZT_FixedHoldingsPastLimit(project, std::nullopt);
    ASSERT_TRUE(past.has_value());
    EXPECT_NE(past->find("take 301 MiB, past the memory limit of 300 MiB"), std::string::npos) << *past;
    EXPECT_NE(past->find("HALVERN_MEMORY_LIMIT=1G (or more)"), std::string::npos) << *past;

    // Held by a cgroup below them, no HALVERN_MEMORY_LIMIT would start it: the cgroup is named,
    // and the need is the figure measured, not a whole GiB.
    const std::optional<std::string> held =
        ZT_FixedHoldingsPastLimit(project, hvn::HardMemoryLimit{300 * kHoldingMiB, "the cgroup's memory.max"});
    ASSERT_TRUE(held.has_value());
    EXPECT_NE(held->find("It needs 301 MiB, past the cgroup's memory.max of 300 MiB, which holds the player: "
                         "HALVERN_MEMORY_LIMIT cannot raise it"),
              std::string::npos)
        << *held;
    EXPECT_EQ(held->find("Start the player with"), std::string::npos) << *held;
}

TEST(FixedHoldingsLimit, TheAdvisedLimitHoldsThemWithTheirHeadroom) {
    const std::int64_t gib = std::int64_t{1} << 30;
    EXPECT_EQ(ZT_LimitHoldingGiB(547 * kHoldingMiB), 1);
    EXPECT_EQ(ZT_LimitHoldingGiB(gib), 1);
    EXPECT_EQ(ZT_LimitHoldingGiB(gib + 1), 2);
}

} // namespace
