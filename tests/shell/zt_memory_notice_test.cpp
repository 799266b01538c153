// The memory notice: nothing before a refusal or while files are still being refused, then a
// notice naming what the game asks in all, the limit and a value that holds it, shown for its
// frames; made again only when later refusals ask for more.
#include <gtest/gtest.h>

#include "framework/core/base/memory_ledger.hpp"
#include "framework/core/text/unicode.hpp"
#include "shell/zt_memory_notice.hpp"

namespace {

constexpr std::int64_t kMiB = std::int64_t{1} << 20;
std::int64_t g_refusedFiles = 0;
std::int64_t RefusedFiles() { return g_refusedFiles; }

std::string Joined(std::span<const hvn::String> lines) {
    std::string text;
    for (const hvn::String& line : lines) text += hvn::Unicode::ToUTF8(line) + "\n";
    return text;
}

// The frames until the notice shows, at most `frames`; the notice's text then.
std::string FirstNotice(ZT_MEMORY_NOTICE& notice, int frames, int& waited) {
    for (waited = 1; waited <= frames; ++waited) {
        const std::string text = Joined(notice.Frame());
        if (!text.empty()) return text;
    }
    return "";
}

TEST(MemoryNotice, TellsWhatTheGameAsksOnceTheRefusalsAreOverAndAgainOnlyForMore) {
    hvn::MemoryLedger ledger(512 * kMiB);
    ledger.watchResident(50 * kMiB, nullptr); // the headroom: not what the game asks
    g_refusedFiles = 0;
    ZT_MEMORY_NOTICE notice(ledger, &RefusedFiles);
    ASSERT_TRUE(ledger.tryCharge(400 * kMiB));
    int waited = 0;
    EXPECT_EQ(FirstNotice(notice, 100, waited), "");
    // Files refused over a few frames, as a start's decodes go on: one notice, after them.
    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_FALSE(ledger.tryCharge(300 * kMiB));
        g_refusedFiles += 300 * kMiB;
        EXPECT_TRUE(notice.Frame().empty()) << frame;
    }
    const std::string text = FirstNotice(notice, 100, waited);
    EXPECT_EQ(waited, ZT_MEMORY_NOTICE::kQuietFrames);
    // 400 MiB held and 1,500 refused; with a tenth of headroom 2.1 GiB more: 3G.
    EXPECT_EQ(text,
              "The game asks for 1.9 GiB of memory, past the limit of 512 MiB: some pictures or sounds are left out.\n"
              "To play it whole, start the player with HALVERN_MEMORY_LIMIT=3G (or more).\n");
    for (int frame = 1; frame < ZT_MEMORY_NOTICE::kFramesShown; ++frame) {
        ASSERT_EQ(Joined(notice.Frame()), text) << frame;
    }
    EXPECT_TRUE(notice.Frame().empty());
    // A refusal that asks no higher limit tells nothing more: the log names each file.
    EXPECT_FALSE(ledger.tryCharge(700 * kMiB));
    g_refusedFiles += 10 * kMiB;
    EXPECT_EQ(FirstNotice(notice, 100, waited), "");
    // One that does is told.
    g_refusedFiles += 2048 * kMiB;
    EXPECT_NE(FirstNotice(notice, 100, waited).find("HALVERN_MEMORY_LIMIT=5G"), std::string::npos);
}

// A file refused before it was read counts at its file's size: the figure is a floor, and says so.
bool g_unread = false;
bool Unread() { return g_unread; }

TEST(MemoryNotice, AFileRefusedUnreadMakesTheFigureAFloor) {
    hvn::MemoryLedger ledger(512 * kMiB);
    g_refusedFiles = 0;
    g_unread = true;
    g_unread = false;
    ZT_MEMORY_NOTICE notice(ledger, &RefusedFiles, &Unread);
    ASSERT_TRUE(ledger.tryCharge(500 * kMiB));
    EXPECT_FALSE(ledger.tryCharge(20 * kMiB));
    g_refusedFiles = 20 * kMiB;
    int waited = 0;
    EXPECT_EQ(FirstNotice(notice, 100, waited).find("at least"), std::string::npos);
    for (int frame = 0; frame < ZT_MEMORY_NOTICE::kFramesShown; ++frame) notice.Frame();
    // Later a file is refused unread: no higher limit, but the figure told is now a floor.
    EXPECT_FALSE(ledger.tryCharge(20 * kMiB));
    g_refusedFiles += 20 * kMiB;
    g_unread = true;
    EXPECT_EQ(FirstNotice(notice, 100, waited),
              "The game asks for at least 540 MiB of memory, past the limit of 512 MiB: some pictures or sounds are "
              "left out.\n"
              "To play it whole, start the player with HALVERN_MEMORY_LIMIT=1G (or more).\n");
}

TEST(MemoryNotice, TheAdvisedLimitHoldsWhatIsAskedBesideItsHeadroom) {
    const std::int64_t gib = std::int64_t{1} << 30;
    const struct {
        std::int64_t limit;
        std::int64_t asked;
        std::int64_t enough;
    } cases[] = {
        {512 * kMiB, 900 * kMiB, 1},  // 1,000 MiB with its headroom
        {512 * kMiB, 950 * kMiB, 2},  // 1,056 MiB: past 1G
        {512 * kMiB, 100 * kMiB, 1},  // always above the limit in force
        {3 * gib, 4 * gib, 5},
        {4 * gib, 2 * gib, 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZT_EnoughMemoryGiB(c.limit, c.asked), c.enough) << c.limit << " " << c.asked;
    }
}

} // namespace
