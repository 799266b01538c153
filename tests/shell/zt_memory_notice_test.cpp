// The memory notice: nothing before a refusal, then one notice naming what the game asked, the
// limit and a value that holds it, shown for its frames and never again.
#include <gtest/gtest.h>

#include "framework/core/base/memory_ledger.hpp"
#include "framework/core/text/unicode.hpp"
#include "shell/zt_memory_notice.hpp"

namespace {

std::string Joined(std::span<const hvn::String> lines) {
    std::string text;
    for (const hvn::String& line : lines) text += hvn::Unicode::ToUTF8(line) + "\n";
    return text;
}

TEST(MemoryNotice, TellsOnceWhatTheGameAskedTheLimitAndHowToRaiseIt) {
    const std::int64_t mib = std::int64_t{1} << 20;
    hvn::MemoryLedger ledger(512 * mib);
    ZT_MEMORY_NOTICE notice(ledger);
    ASSERT_TRUE(ledger.tryCharge(400 * mib));
    EXPECT_TRUE(notice.Frame().empty());
    EXPECT_FALSE(ledger.tryCharge(700 * mib));
    EXPECT_FALSE(ledger.tryCharge(200 * mib));
    const std::string text = Joined(notice.Frame());
    EXPECT_EQ(text,
              "The game asks for 1.3 GiB of memory, past the limit of 512 MiB: some pictures or sounds are left out.\n"
              "To play it whole, start the player with HALVERN_MEMORY_LIMIT=2G (or more).\n");
    for (int frame = 1; frame < ZT_MEMORY_NOTICE::kFramesShown; ++frame) {
        ASSERT_EQ(Joined(notice.Frame()), text) << frame;
    }
    EXPECT_TRUE(notice.Frame().empty());
    // Later refusals tell nothing more: the log names each file.
    EXPECT_FALSE(ledger.tryCharge(700 * mib));
    EXPECT_TRUE(notice.Frame().empty());
}

} // namespace
