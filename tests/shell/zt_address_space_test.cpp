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
    EXPECT_EQ(ZT_StartAddressSpace(10, true), 628 * kMiB + ZT_START_ADDRESS_SPACE_WINDOW_BYTES);
    EXPECT_EQ(ZT_StartAddressSpace(0), ZT_StartAddressSpace(1));
    const struct {
        int processors;
        bool window;
        std::string said;
    } cases[] = {
        {1, false, "the player needs 466 MiB to start on 1 processor: it does not start"},
        {10, false, "the player needs 628 MiB to start on 10 processors: it does not start"},
        {10, true, "the player needs 676 MiB to start in a window on 10 processors: it does not start"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        const std::int64_t needed = ZT_StartAddressSpace(c.processors, c.window);
        const std::string refusal = ZT_AddressSpaceRefusal(needed - 1, c.processors, c.window);
        EXPECT_NE(refusal.find(c.said), std::string::npos) << refusal;
        EXPECT_EQ(refusal.rfind("RLIMIT_AS (ulimit -v) allows ", 0), 0u) << refusal;
        EXPECT_EQ(ZT_AddressSpaceRefusal(needed, c.processors, c.window), "");
        EXPECT_EQ(ZT_AddressSpaceRefusal(std::nullopt, c.processors, c.window), "");
    }
}

} // namespace zt_address_space_test
