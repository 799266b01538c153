// The memory notice: nothing before a refusal or while files are still being refused, then a
// notice naming what the game asks in all (of the limit's kind: the headroom in both), the limit
// and a value that holds it, shown for its frames; made again only when later refusals ask for
// more, or once its figure first becomes a floor.
#include <gtest/gtest.h>

#include <optional>
#include <string>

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
    ledger.watchResident(50 * kMiB, nullptr); // the headroom: in the figure as in the limit
    g_refusedFiles = 0;
    ZT_MEMORY_NOTICE notice(ledger, &RefusedFiles);
    ASSERT_TRUE(ledger.tryCharge(350 * kMiB));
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
    // 400 MiB held with the headroom, and 1,500 refused: 2G.
    EXPECT_EQ(text,
              "The game asks for 1.9 GiB of memory, past the limit of 512 MiB: some pictures or sounds are left out.\n"
              "To play it whole, start the player with HALVERN_MEMORY_LIMIT=2G (or more).\n");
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
    EXPECT_NE(FirstNotice(notice, 100, waited).find("HALVERN_MEMORY_LIMIT=4G"), std::string::npos);
}

// A limit lowered while the game plays (a cgroup's written again, read again by the player): the
// next refusal under it is told with the new limit, though it asks no higher advice; a limit that
// only drifts tells nothing more.
TEST(MemoryNotice, ALimitThatMovedIsToldAtTheNextRefusal) {
    hvn::MemoryLedger ledger(1024 * kMiB);
    g_refusedFiles = 0;
    ZT_MEMORY_NOTICE notice(ledger, &RefusedFiles);
    ASSERT_TRUE(ledger.tryCharge(200 * kMiB));
    EXPECT_FALSE(ledger.tryCharge(900 * kMiB));
    g_refusedFiles += 900 * kMiB;
    int waited = 0;
    EXPECT_NE(FirstNotice(notice, 100, waited).find("past the limit of 1.0 GiB"), std::string::npos);
    for (int frame = 0; frame < ZT_MEMORY_NOTICE::kFramesShown; ++frame) notice.Frame();
    ledger.setLimit(1020 * kMiB, true); // drifted: the other processes' use
    EXPECT_FALSE(ledger.tryCharge(850 * kMiB));
    g_refusedFiles += 1;
    EXPECT_EQ(FirstNotice(notice, 100, waited), "");
    ledger.setLimit(300 * kMiB, true);
    EXPECT_FALSE(ledger.tryCharge(150 * kMiB));
    g_refusedFiles += 1;
    const std::string text = FirstNotice(notice, 100, waited);
    EXPECT_NE(text.find("past the limit of 300 MiB"), std::string::npos) << text;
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
              "To play it whole, start the player with HALVERN_MEMORY_LIMIT=540M (or more).\n");
}

// Once told as a floor, a later refusal that asks no higher limit (a few KiB more, within the MiB
// advised) tells nothing more, however many come: the log names each file.
TEST(MemoryNotice, AFloorIsToldOnceNotAtEveryLaterRefusal) {
    hvn::MemoryLedger ledger(512 * kMiB);
    g_refusedFiles = 0;
    g_unread = true;
    ZT_MEMORY_NOTICE notice(ledger, &RefusedFiles, &Unread);
    ASSERT_TRUE(ledger.tryCharge(500 * kMiB));
    EXPECT_FALSE(ledger.tryCharge(20 * kMiB));
    g_refusedFiles = 20 * kMiB - 64 * 1024;
    int waited = 0;
    const std::string first = FirstNotice(notice, 100, waited);
    EXPECT_NE(first.find("at least 520 MiB"), std::string::npos) << first;
    EXPECT_NE(first.find("HALVERN_MEMORY_LIMIT=520M"), std::string::npos) << first;
    for (int frame = 0; frame < ZT_MEMORY_NOTICE::kFramesShown; ++frame) notice.Frame();
    for (int refusal = 0; refusal < 5; ++refusal) {
        EXPECT_FALSE(ledger.tryCharge(20 * kMiB));
        g_refusedFiles += 1024;
        EXPECT_EQ(FirstNotice(notice, 100, waited), "") << refusal;
    }
    g_unread = false;
}

// Every figure told is past the limit it names, the headroom counted once, on both sides: the
// ledger's total holds it, and the limit keeps it.
TEST(MemoryNotice, TheFigureIsPastTheLimitItNames) {
    const struct {
        std::int64_t headroom;
        std::int64_t held;
        std::int64_t refused;
        const char* told;
    } cases[] = {
        {32 * kMiB, 444 * kMiB, 40 * kMiB, "516 MiB of memory, past the limit of 512 MiB"},
        {51 * kMiB, 425 * kMiB, 40 * kMiB, "516 MiB of memory, past the limit of 512 MiB"}, // 465 without the headroom
        {0, 500 * kMiB, 13 * kMiB, "513 MiB of memory, past the limit of 512 MiB"},
    };
    for (const auto& c : cases) {
        hvn::MemoryLedger ledger(512 * kMiB);
        ledger.watchResident(c.headroom, nullptr);
        ASSERT_TRUE(ledger.tryCharge(c.held));
        EXPECT_FALSE(ledger.tryCharge(c.refused));
        g_refusedFiles = c.refused;
        ZT_MEMORY_NOTICE notice(ledger, &RefusedFiles);
        int waited = 0;
        const std::string text = FirstNotice(notice, 100, waited);
        EXPECT_NE(text.find(c.told), std::string::npos) << text;
        // Parsed back, the figure passes the limit.
        const std::size_t at = text.find("asks for ") + 9;
        EXPECT_GT(std::stoll(text.substr(at)), 512) << text;
    }
}

// A refusal that is no file's (a frame's geometry) asked past the limit when it came, though what
// is held has gone down since: the figure is still past the limit, shown so when it rounds to it.
TEST(MemoryNotice, ARefusalOfNoFileIsPastTheLimitThoughTheHoldingsWentDown) {
    hvn::MemoryLedger ledger(512 * kMiB);
    g_refusedFiles = 0;
    hvn::LedgerCharge stage = hvn::LedgerCharge::Try(400 * kMiB, ledger);
    ASSERT_TRUE(stage.ok());
    EXPECT_FALSE(ledger.tryCharge(112 * kMiB + 1));
    stage.reset(); // the stage's pictures let go
    ZT_MEMORY_NOTICE notice(ledger, &RefusedFiles);
    int waited = 0;
    const std::string text = FirstNotice(notice, 100, waited);
    EXPECT_NE(text.find("asks for 513 MiB of memory, past the limit of 512 MiB"), std::string::npos) << text;
}

// The whole game as its project names it asks more than the refusals show (a stage never
// reached): the notice tells it and advises a limit that holds it, counted once; counted from
// every file's header, it is no floor though a file was refused unread. A limit the kernel holds
// the process to that the advice passes is named instead of a variable that cannot take effect.
int g_wholeCounts = 0;
std::optional<hvn::HardMemoryLimit> g_hard;
std::optional<hvn::HardMemoryLimit> Hard() { return g_hard; }

TEST(MemoryNotice, TheWholeGameIsCountedOnceAndTheAdviceHoldsIt) {
    hvn::MemoryLedger ledger(512 * kMiB);
    ledger.watchResident(32 * kMiB, nullptr);
    ASSERT_TRUE(ledger.tryCharge(460 * kMiB));
    g_refusedFiles = 0;
    g_unread = true;
    g_wholeCounts = 0;
    g_hard.reset();
    bool complete = true;
    ZT_MEMORY_NOTICE notice(
        ledger, &RefusedFiles, &Unread,
        [&] {
            ++g_wholeCounts;
            return ZT_MEMORY_NOTICE::WHOLE_GAME{1200 * kMiB, complete};
        },
        &Hard);
    EXPECT_FALSE(ledger.tryCharge(40 * kMiB));
    g_refusedFiles = 40 * kMiB;
    int waited = 0;
    EXPECT_EQ(FirstNotice(notice, 100, waited),
              "The game asks for 1.2 GiB of memory, past the limit of 512 MiB: some pictures or sounds are left out.\n"
              "To play it whole, start the player with HALVERN_MEMORY_LIMIT=2G (or more).\n");
    for (int frame = 0; frame < ZT_MEMORY_NOTICE::kFramesShown; ++frame) notice.Frame();
    EXPECT_FALSE(ledger.tryCharge(40 * kMiB));
    g_refusedFiles += 40 * kMiB;
    EXPECT_EQ(FirstNotice(notice, 100, waited), "");
    EXPECT_EQ(g_wholeCounts, 1);

    // Some file stated no size: the figure is a floor.
    hvn::MemoryLedger second(512 * kMiB);
    ASSERT_TRUE(second.tryCharge(500 * kMiB));
    EXPECT_FALSE(second.tryCharge(40 * kMiB));
    complete = false;
    g_hard = hvn::HardMemoryLimit{400 * kMiB, "the cgroup's memory.max"};
    ZT_MEMORY_NOTICE floor(
        second, &RefusedFiles, &Unread, [&] { return ZT_MEMORY_NOTICE::WHOLE_GAME{1200 * kMiB, complete}; }, &Hard);
    EXPECT_EQ(FirstNotice(floor, 100, waited),
              "The game asks for at least 1.2 GiB of memory, past the limit of 512 MiB: some pictures or sounds are "
              "left out.\n"
              "To play it whole, it needs at least 2 GiB, past the cgroup's memory.max of 400 MiB, which holds the "
              "player: HALVERN_MEMORY_LIMIT cannot raise it.\n");
    g_unread = false;
    g_hard.reset();
}

// The variable is advised only where the hard limit leaves it room to help: a cgroup whose other
// processes hold most of it leaves less than its memory.max says, and the notice then names that
// limit, with what they hold, and says the variable cannot raise it.
TEST(MemoryNotice, TheVariableIsAdvisedOnlyWhereWhatTheHardLimitLeavesHoldsTheAdvice) {
    const std::int64_t gib = std::int64_t{1} << 30;
    const struct {
        std::int64_t taken; // of a 4 GiB memory.max, by the group's other processes
        std::int64_t enoughGiB;
        bool variable; // the variable can help
    } cases[] = {
        {0, 1, true},
        {3 * gib + 800 * kMiB, 1, false}, // 200 MiB left
        {2 * gib + 512 * kMiB, 2, false}, // 1.5 GiB left
        {gib, 2, true},                   // 3 GiB left
        {2 * gib, 2, true},               // 2 GiB left: 2G fits
    };
    for (const auto& c : cases) {
        const hvn::HardMemoryLimit hard{4 * gib, "the cgroup's memory.max", c.taken, "its other processes hold"};
        std::string text;
        for (const hvn::String& line : ZT_MemoryNoticeLines(200 * kMiB, 700 * kMiB, c.enoughGiB * gib, false, hard)) {
            text += hvn::Unicode::ToUTF8(line) + " ";
        }
        EXPECT_EQ(text.find("start the player with HALVERN_MEMORY_LIMIT=") != std::string::npos, c.variable) << text;
        EXPECT_EQ(text.find("HALVERN_MEMORY_LIMIT cannot raise it") != std::string::npos, !c.variable) << text;
        if (!c.variable) {
            EXPECT_NE(text.find("its other processes hold"), std::string::npos) << text;
        }
    }
}

// The next limit that plays the game whole, in the unit that says it best: MiB under 1 GiB, whole
// GiB from there; always past the limit in force.
TEST(MemoryNotice, TheAdvisedLimitHoldsWhatIsAskedBesideItsHeadroom) {
    const std::int64_t gib = std::int64_t{1} << 30;
    const struct {
        std::int64_t limit;
        std::int64_t asked;
        std::int64_t enough;
        const char* variable;
        const char* text;
    } cases[] = {
        {400 * kMiB, 470 * kMiB, 470 * kMiB, "470M", "470 MiB"},      // what is asked, in MiB
        {475 * kMiB, 475 * kMiB + 1, 476 * kMiB, "476M", "476 MiB"},  // a byte past a MiB: the next
        {512 * kMiB, 100 * kMiB, 513 * kMiB, "513M", "513 MiB"},      // always above the limit in force
        {512 * kMiB, 1023 * kMiB + 1, gib, "1G", "1 GiB"},            // the next MiB is 1 GiB
        {512 * kMiB, 1024 * kMiB, gib, "1G", "1 GiB"},                // the headroom is in what is asked
        {512 * kMiB, 1025 * kMiB, 2 * gib, "2G", "2 GiB"},            // past 1G
        {3 * gib, 4 * gib, 4 * gib, "4G", "4 GiB"},
        {4 * gib, 2 * gib, 5 * gib, "5G", "5 GiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.limit << " " << c.asked);
        EXPECT_EQ(ZT_EnoughMemory(c.limit, c.asked), c.enough);
        EXPECT_EQ(ZT_MemoryLimitText(c.enough, false), c.variable);
        EXPECT_EQ(ZT_MemoryLimitText(c.enough, true), c.text);
    }
}

// The notice's lines fit the window, wrapped at spaces, every word kept: the longest lines (a
// floor past a cgroup's limit) in a 640-pixel screen, 8 pixels a character, as the toolkit's face
// is at its widest.
TEST(MemoryNotice, ItsLinesAreWrappedWholeToTheWindowsWidth) {
    const std::vector<hvn::String> lines =
        ZT_MemoryNoticeLines(512 * kMiB, 1200 * kMiB, 2 * (std::int64_t{1} << 30), true,
                             hvn::HardMemoryLimit{400 * kMiB, "the cgroup's memory.limit_in_bytes", 4 * kMiB,
                                                  "its other processes hold"});
    const auto measure = [](const hvn::String& text) { return 8.0 * static_cast<double>(text.size()); };
    const double width = 640 - 8;
    const std::vector<hvn::String> wrapped = ZT_WrapNoticeLines(lines, width, measure);
    EXPECT_GT(wrapped.size(), lines.size());
    std::string whole;
    std::string rejoined;
    for (const hvn::String& line : lines) whole += hvn::Unicode::ToUTF8(line) + " ";
    for (const hvn::String& line : wrapped) {
        EXPECT_LE(measure(line), width) << hvn::Unicode::ToUTF8(line);
        rejoined += hvn::Unicode::ToUTF8(line) + " ";
    }
    EXPECT_EQ(rejoined, whole);
    EXPECT_NE(rejoined.find("HALVERN_MEMORY_LIMIT cannot raise it."), std::string::npos);
    // A line that fits stays as it is; a word wider than the window stands alone.
    const std::vector<hvn::String> fits{U"short line"};
    EXPECT_EQ(ZT_WrapNoticeLines(fits, width, measure), fits);
    const std::vector<hvn::String> longWord{U"a " + hvn::String(100, U'x') + U" b"};
    EXPECT_EQ(ZT_WrapNoticeLines(longWord, width, measure),
              (std::vector<hvn::String>{U"a", hvn::String(100, U'x'), U"b"}));
}

// A notice made again for a higher figure is wrapped again: the window shows the new advice, not
// the first one's lines; at a new width the same lines are wrapped to it.
TEST(MemoryNotice, ItsLinesAreWrappedAgainWhenTheyChange) {
    const auto measure = [](const hvn::String& text) { return 8.0 * static_cast<double>(text.size()); };
    const auto joined = [](std::span<const hvn::String> lines) {
        std::string text;
        for (const hvn::String& line : lines) text += hvn::Unicode::ToUTF8(line) + " ";
        return text;
    };
    const std::vector<hvn::String> first = ZT_MemoryNoticeLines(400 * kMiB, 470 * kMiB, 470 * kMiB);
    const std::vector<hvn::String> second = ZT_MemoryNoticeLines(400 * kMiB, 491 * kMiB, 491 * kMiB);
    ZT_WRAPPED_NOTICE notice;
    EXPECT_EQ(joined(notice.Lines(first, 632, measure)), joined(first));
    EXPECT_EQ(joined(notice.Lines(first, 632, measure)), joined(first));
    const std::string shown = joined(notice.Lines(second, 632, measure));
    EXPECT_EQ(shown, joined(second));
    EXPECT_NE(shown.find("HALVERN_MEMORY_LIMIT=491M"), std::string::npos) << shown;
    const std::span<const hvn::String> narrow = notice.Lines(second, 312, measure);
    EXPECT_EQ(joined(narrow), joined(second));
    for (const hvn::String& line : narrow) EXPECT_LE(measure(line), 312.0) << hvn::Unicode::ToUTF8(line);
}

} // namespace
