// The start's address-space check: the need grows with the processors and, in a window, by what
// the graphics driver's set-up there maps; just below it the start is refused with a line that
// says where, at it the start goes on, and without a limit nothing is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "shell/zt_address_space.hpp"

namespace zt_address_space_test {

constexpr std::int64_t kMiB = std::int64_t{1} << 20;

TEST(StartAddressSpace, TheNeedIsRefusedJustBelowItHeadlessAndInAWindow) {
    EXPECT_EQ(ZT_StartAddressSpace(1), 466 * kMiB);
    EXPECT_EQ(ZT_StartAddressSpace(10), 628 * kMiB);
    EXPECT_EQ(ZT_StartAddressSpace(10, ZT_STARTER::PlayerInAWindow), 628 * kMiB + ZT_START_ADDRESS_SPACE_WINDOW_BYTES);
    EXPECT_EQ(ZT_StartAddressSpace(0), ZT_StartAddressSpace(1));
    EXPECT_EQ(ZT_StartAddressSpace(15, ZT_STARTER::Runner), 96 * kMiB);
    // The builder's failures to allocate are its errors: no need refuses it.
    EXPECT_EQ(ZT_AddressSpaceRefusal(std::int64_t{1}, 15, ZT_STARTER::DemoBuilder), "");
    const struct {
        int processors;
        ZT_STARTER starter;
        std::string said;
    } cases[] = {
        {1, ZT_STARTER::Player, "; the player needs 466 MiB to start on 1 processor: it does not start"},
        {10, ZT_STARTER::Player, "; the player needs 628 MiB to start on 10 processors: it does not start"},
        {10, ZT_STARTER::PlayerInAWindow, "; the player needs 676 MiB to start in a window on 10 processors: it does not start"},
        // No graphics driver: the runner's own need, the same on any number of processors.
        {1, ZT_STARTER::Runner, "; the runner (game_runner) needs 96 MiB to start: it does not start"},
        {15, ZT_STARTER::Runner, "; the runner (game_runner) needs 96 MiB to start: it does not start"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        const std::int64_t needed = ZT_StartAddressSpace(c.processors, c.starter);
        const std::string refusal = ZT_AddressSpaceRefusal(needed - 1, c.processors, c.starter);
        EXPECT_NE(refusal.find(c.said), std::string::npos) << refusal;
        EXPECT_EQ(refusal.rfind("RLIMIT_AS (ulimit -v) allows ", 0), 0u) << refusal;
        EXPECT_EQ(ZT_AddressSpaceRefusal(needed, c.processors, c.starter), "");
        EXPECT_EQ(ZT_AddressSpaceRefusal(std::nullopt, c.processors, c.starter), "");
    }
}

} // namespace zt_address_space_test
