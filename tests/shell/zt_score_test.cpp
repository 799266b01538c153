#include "shell/zt_score.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "QD/compressed_file.hpp"
#include "QD/qd_hash.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_project.hpp"
#include "shell/save_folder/zt_kept_file.hpp"
#include "shell/zt_leaderboard.hpp"
#include "shell/zt_shell_host.hpp"
#include "shell/zt_trace.hpp"
#include "tests/framework/core/log_capture.hpp"
#include "tests/shell/unprivileged.hpp"
#include "tests/support/death_test_deadline.hpp"

namespace zt_score_test {

namespace fs = std::filesystem;

struct stat Status(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

// Blocks the files below folder take on the disk.
std::uintmax_t BlocksBelow(const fs::path& folder) {
    std::uintmax_t blocks = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        blocks += static_cast<std::uintmax_t>(Status(entry.path()).st_blocks);
    }
    return blocks;
}

// A store with its own project, settings and flag block.
struct ScoreFixture : ::testing::Test {
    QD_PROJECT project;
    ZT_PLAYER_SETTINGS settings;
    ZT_GLOBAL_FLAGS flags{};
    ZT_SCORE score{project, settings, flags};
    fs::path folder;

    void SetUp() override {
        project.TITLE = "Test Game";
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Under the test's scratch working directory: the player takes only save folders below
        // the current one.
        folder = fs::path(std::string("zt_score_") + info->name());
        fs::remove_all(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    ZT_SCORE_ENTRY Run(std::int32_t value, std::int32_t replay = -1) {
        ZT_SCORE_ENTRY entry;
        entry.SCORE = value;
        entry.REPLAY = replay;
        return entry;
    }

    // A run of value ranked in table 0 through host, with its position.
    static ZT_RUN_RESULT Rank(ZT_SHELL_HOST& host, std::int32_t value, std::int32_t& position) {
        ZT_RUN_RESULT run;
        run.score = value;
        EXPECT_TRUE(host.ScoreInsert(0, run, position));
        return run;
    }

    // Writes, serialises and parses this store's tree and hands the image to check.
    std::vector<std::uint8_t> Image() {
        QD_NODE root;
        score.Write(root);
        std::vector<std::uint8_t> image(static_cast<std::size_t>(root.GetSize()));
        root.Serialize(image.data());
        return image;
    }
};

std::string Name(const ZT_SCORE_ENTRY& entry) { return std::string(entry.NAME.data(), strnlen(entry.NAME.data(), 16)); }

TEST_F(ScoreFixture, ClearedEntryCutsNameAtSixteenBytes) {
    project.RANKINGDEFAULT = "ABCDEFGHIJKLMNOPQRST";
    project.SCOREDEFAULT = 777;
    score.ClearRankings();
    const ZT_SCORE_ENTRY& entry = score.Ranking(4)[99];
    EXPECT_EQ(entry.SCORE, 777);
    EXPECT_EQ(entry.TYPE, 4);
    EXPECT_EQ(entry.REPLAY, -1);
    EXPECT_EQ(std::string(entry.NAME.data(), 16), "ABCDEFGHIJKLMNOP");

    project.RANKINGDEFAULT = "AB";
    score.ClearRankings();
    EXPECT_EQ(Name(score.Ranking(0)[0]), "AB");
}

TEST_F(ScoreFixture, InsertRanksTiesAboveAndRefusesLowScores) {
    std::int32_t position = -1;
    ZT_SCORE_ENTRY tie = Run(1000);
    ASSERT_TRUE(score.Insert(0, tie, position));
    EXPECT_EQ(position, 0);
    EXPECT_EQ(score.Ranking(0)[0].REPLAY, 0);
    EXPECT_EQ(score.Ranking(0)[1].SCORE, 1000);
    EXPECT_EQ(score.Ranking(0)[1].REPLAY, -1);

    ZT_SCORE_ENTRY low = Run(999, -1);
    EXPECT_FALSE(score.Insert(0, low, position));
    EXPECT_EQ(low.REPLAY, -1);

    ZT_SCORE_ENTRY any = Run(5000);
    EXPECT_FALSE(score.Insert(-1, any, position));
    EXPECT_FALSE(score.Insert(10, any, position));
}

TEST_F(ScoreFixture, InsertHandsOutReplayNumbersAndReusesDroppedOnes) {
    std::int32_t position = -1;
    for (std::int32_t i = 0; i < 100; ++i) {
        ZT_SCORE_ENTRY entry = Run(2000 + i);
        ASSERT_TRUE(score.Insert(2, entry, position));
        EXPECT_EQ(entry.REPLAY, i);
        EXPECT_EQ(position, 0);
    }
    // The table now holds runs 0..99 best first; run 0 (score 2000) is last.
    ZT_SCORE_ENTRY next = Run(5000);
    ASSERT_TRUE(score.Insert(2, next, position));
    EXPECT_EQ(next.REPLAY, 0); // the number of the run that dropped out
    EXPECT_EQ(score.Ranking(2)[99].SCORE, 2001);
}

TEST_F(ScoreFixture, InsertWithOwnReplayNumberReplacesOrRefuses) {
    std::int32_t position = -1;
    ZT_SCORE_ENTRY first = Run(3000);
    ASSERT_TRUE(score.Insert(1, first, position));
    ASSERT_EQ(first.REPLAY, 0);

    ZT_SCORE_ENTRY worse = Run(2500, 0);
    EXPECT_FALSE(score.Insert(1, worse, position));
    EXPECT_EQ(worse.REPLAY, -1);
    EXPECT_EQ(score.Ranking(1)[0].SCORE, 3000);
    EXPECT_EQ(score.Ranking(1)[1].SCORE, 1000);

    ZT_SCORE_ENTRY better = Run(4000, 0);
    ASSERT_TRUE(score.Insert(1, better, position));
    EXPECT_EQ(position, 0);
    EXPECT_EQ(better.REPLAY, 0);
    EXPECT_EQ(score.Ranking(1)[0].SCORE, 4000);
    EXPECT_EQ(score.Ranking(1)[1].SCORE, 1000); // the earlier entry is gone
    EXPECT_EQ(score.Ranking(1)[99].SCORE, 1000);
}

TEST_F(ScoreFixture, WriteUsesTheFileKeysInOrder) {
    QD_NODE root;
    score.Write(root);
    EXPECT_EQ(root.Children().Count(), 1000);
    EXPECT_NE(root.FindChild("BUF:00009099"), &QD_NODE::Empty());
    EXPECT_NE(root.FindChild("BUF:00000000"), &QD_NODE::Empty());
    const QD_NODE* child = root.FindChild("BUF:00001005");
    for (const char* key : {"SCORE", "STAGE", "TYPE", "REPLAYA", "REPLAYB", "REPLAYC", "REPLAY", "NAME"}) {
        EXPECT_NE(child->Find(key), nullptr) << key;
    }
    EXPECT_EQ(child->Find("NAME")->Size(), 16u);
    EXPECT_EQ(child->Find("TYPE")->Int(), 1);

    const std::vector<std::string> keys = {
        "VERSION", "HASH", "GLOBALFLAG2", "VSYNC", "FULLSCREEN", "LANG", "VOLBGM", "VOLSE", "SIZESCALE",
        "ANALOGSENS", "CUSTOM0", "CUSTOM1", "CUSTOM2", "CUSTOM3", "CUSTOM4", "CUSTOM5", "CUSTOM6",
        "CUSTOM7", "CUSTOM8", "CUSTOM9", "CRTEFFECT", "FLICKER", "SURFACE_N", "OVERSCAN_N",
        "COLORSHIFT_N", "SCANLINE_N", "SCANLINE_E", "ADJUST", "BRIGHTNESS", "CONTRAST", "SATURATE",
        "FILTERA", "FILTERB", "TYPEPAD", "MOVEPAD", "MOVEKEY", "VIBRATION", "MONITORRES",
        "BACKGROUND", "REPLAYPATH", "BTN_PAD00", "BTN_KEY00", "BTN_PAD15", "BTN_KEY15"};
    const QD_NODE_RECORD* previous = nullptr;
    for (const std::string& key : keys) {
        const QD_NODE_RECORD* record = root.Find(key);
        ASSERT_NE(record, nullptr) << key;
        EXPECT_GT(record, previous) << key << " out of order";
        previous = record;
    }
    EXPECT_EQ(root.Find("VERSION")->Int(), 3);
    EXPECT_EQ(root.Find("GLOBALFLAG2")->Size(), 1024u);
}

TEST_F(ScoreFixture, RoundTripKeepsRankingsOptionsAndFlags) {
    std::int32_t position = -1;
    ZT_SCORE_ENTRY entry = Run(123456);
    entry.STAGE = 3;
    entry.REPLAYA = 7;
    entry.REPLAYB = -8;
    entry.REPLAYC = 9;
    std::memcpy(entry.NAME.data(), "SIXTEEN-BYTES-XY", 16);
    ASSERT_TRUE(score.Insert(3, entry, position));
    flags[0] = 1;
    flags[1023] = 0xAB;
    settings.NoVSync = 0;
    settings.FullScreen = 0;
    settings.Lang = 1;
    settings.VolBgm = 77;
    settings.AnalogSens = 2;
    settings.Custom[9] = -42;
    settings.CrtEffect = 1;
    settings.Saturate = 12;
    settings.FilterB = 3;
    settings.Buttons[15].Pad = 99;
    settings.Buttons[0].Key = 65;
    project.TYPEPAD = 1;
    project.MOVEKEY = 1;
    project.VIBRATION = false;
    project.REPLAYPATH = "replays/mine";

    std::vector<std::uint8_t> image = Image();
    QD_PROJECT otherProject;
    otherProject.TITLE = project.TITLE;
    ZT_PLAYER_SETTINGS otherSettings;
    ZT_GLOBAL_FLAGS otherFlags{};
    ZT_SCORE other(otherProject, otherSettings, otherFlags);
    QD_NODE parsed(QD_NODE::NoBuffer{});
    parsed.Parse(image.data(), image.size());
    other.Read(parsed);

    const ZT_SCORE_ENTRY& read = other.Ranking(3)[0];
    EXPECT_EQ(read.SCORE, 123456);
    EXPECT_EQ(read.STAGE, 3);
    EXPECT_EQ(read.REPLAYA, 7);
    EXPECT_EQ(read.REPLAYB, -8);
    EXPECT_EQ(read.REPLAYC, 9);
    EXPECT_EQ(read.REPLAY, 0);
    EXPECT_EQ(std::string(read.NAME.data(), 16), "SIXTEEN-BYTES-XY");
    EXPECT_EQ(other.Ranking(3)[1].SCORE, 1000);
    EXPECT_EQ(otherFlags, flags);
    EXPECT_EQ(otherSettings.NoVSync, 0);
    EXPECT_EQ(otherSettings.FullScreen, 0);
    EXPECT_EQ(otherSettings.Lang, 1);
    EXPECT_EQ(otherSettings.VolBgm, 77);
    EXPECT_EQ(otherSettings.AnalogSens, 2);
    EXPECT_EQ(otherSettings.Custom[9], -42);
    EXPECT_EQ(otherSettings.CrtEffect, 1);
    EXPECT_EQ(otherSettings.Saturate, 12);
    EXPECT_EQ(otherSettings.FilterB, 3);
    EXPECT_EQ(otherSettings.Buttons[15].Pad, 99);
    EXPECT_EQ(otherSettings.Buttons[0].Key, 65);
    EXPECT_EQ(otherProject.TYPEPAD, 1);
    EXPECT_EQ(otherProject.MOVEKEY, 1);
    EXPECT_FALSE(otherProject.VIBRATION);
    EXPECT_EQ(otherProject.REPLAYPATH, "replays/mine");
}

TEST_F(ScoreFixture, ReadWithoutKeysTakesDefaults) {
    settings.VolSe = 3;
    settings.Brightness = 1;
    settings.Buttons[3].Pad = 77;
    settings.Buttons[12].Key = 77;
    project.TYPEPAD = 1;
    project.VIBRATION = false;
    project.MONITORRES = false;
    flags[5] = 1;
    QD_NODE root; // no VERSION: read without the HASH check
    score.Read(root);
    EXPECT_EQ(settings.NoVSync, 1);
    EXPECT_EQ(settings.FullScreen, 1);
    EXPECT_EQ(settings.Lang, -1);
    EXPECT_EQ(settings.VolSe, 40);
    EXPECT_EQ(settings.Brightness, 50);
    EXPECT_EQ(settings.AnalogSens, 1);
    EXPECT_EQ(settings.Buttons[3].Pad, 4);
    EXPECT_EQ(settings.Buttons[12].Pad, 0);
    EXPECT_EQ(settings.Buttons[6].Key, 32);
    EXPECT_EQ(settings.Buttons[12].Key, 0);
    EXPECT_EQ(project.TYPEPAD, 0);       // overwritten
    EXPECT_FALSE(project.VIBRATION);     // left as it was
    EXPECT_FALSE(project.MONITORRES);
    EXPECT_EQ(flags[5], 0);
    EXPECT_EQ(score.Ranking(0)[0].SCORE, 0); // missing entry keys read as 0
    EXPECT_EQ(score.Ranking(0)[0].REPLAY, 0);
    EXPECT_EQ(Name(score.Ranking(0)[0]), project.RANKINGDEFAULT);
}

TEST_F(ScoreFixture, ReadWithoutKeysTakesEachOptionsOwnDefault) {
    // Every option preset to a value that no fallback has, so each fallback shows on its own.
    const struct {
        const char* key;
        std::int32_t ZT_PLAYER_SETTINGS::*member;
        std::int32_t fallback;
    } options[] = {
        {"VSYNC (stored negated)", &ZT_PLAYER_SETTINGS::NoVSync, 1},
        {"FULLSCREEN", &ZT_PLAYER_SETTINGS::FullScreen, 1},
        {"LANG", &ZT_PLAYER_SETTINGS::Lang, -1},
        {"VOLBGM", &ZT_PLAYER_SETTINGS::VolBgm, 40},
        {"VOLSE", &ZT_PLAYER_SETTINGS::VolSe, 40},
        {"SIZESCALE", &ZT_PLAYER_SETTINGS::SizeScale, 0},
        {"ANALOGSENS", &ZT_PLAYER_SETTINGS::AnalogSens, 1},
        {"CRTEFFECT", &ZT_PLAYER_SETTINGS::CrtEffect, 0},
        {"FLICKER", &ZT_PLAYER_SETTINGS::Flicker, 0},
        {"SURFACE_N", &ZT_PLAYER_SETTINGS::SurfaceN, 0},
        {"OVERSCAN_N", &ZT_PLAYER_SETTINGS::OverscanN, 0},
        {"COLORSHIFT_N", &ZT_PLAYER_SETTINGS::ColorShiftN, 0},
        {"SCANLINE_N", &ZT_PLAYER_SETTINGS::ScanlineN, 0},
        {"SCANLINE_E", &ZT_PLAYER_SETTINGS::ScanlineE, 0},
        {"ADJUST", &ZT_PLAYER_SETTINGS::Adjust, 0},
        {"BRIGHTNESS", &ZT_PLAYER_SETTINGS::Brightness, 50},
        {"CONTRAST", &ZT_PLAYER_SETTINGS::Contrast, 50},
        {"SATURATE", &ZT_PLAYER_SETTINGS::Saturate, 50},
        {"FILTERA", &ZT_PLAYER_SETTINGS::FilterA, 0},
        {"FILTERB", &ZT_PLAYER_SETTINGS::FilterB, 0},
    };
    constexpr std::int32_t Preset = 7;
    for (const auto& option : options) settings.*option.member = Preset;
    for (auto& custom : settings.Custom) custom = Preset;
    for (auto& button : settings.Buttons) button.Pad = button.Key = Preset;
    project.TYPEPAD = project.MOVEPAD = project.MOVEKEY = Preset;
    project.REPLAYPATH = "preset";

    QD_NODE root; // no VERSION: read without the HASH check
    score.Read(root);
    for (const auto& option : options) EXPECT_EQ(settings.*option.member, option.fallback) << option.key;
    for (auto& custom : settings.Custom) EXPECT_EQ(custom, 0);
    const std::int32_t pads[ZT_BUTTON_COUNT] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0, 0, 0, 0, 0};
    const std::int32_t keys[ZT_BUTTON_COUNT] = {'Z', 'X', 'C', 'V', 'A', 'S', 0x20, 0x1B, 0x10, 0x11, 0, 0, 0, 0, 0, 0};
    for (std::size_t i = 0; i < ZT_BUTTON_COUNT; ++i) {
        EXPECT_EQ(settings.Buttons[i].Pad, pads[i]) << "BTN_PAD" << i;
        EXPECT_EQ(settings.Buttons[i].Key, keys[i]) << "BTN_KEY" << i;
    }
    EXPECT_EQ(project.TYPEPAD, 0);
    EXPECT_EQ(project.MOVEPAD, 0);
    EXPECT_EQ(project.MOVEKEY, 0);
    EXPECT_EQ(project.REPLAYPATH, "");
}

TEST_F(ScoreFixture, ReadClampsSensitivityAndScore) {
    struct Case {
        std::int32_t sens, expectedSens, value, expectedScore;
    };
    project.PARAM[3] = 5000;
    for (const Case& c : {Case{7, 2, -5, 0}, Case{-1, 0, 6000, 5000}, Case{1, 1, 4999, 4999}}) {
        QD_NODE root;
        root.WriteInt("ANALOGSENS", c.sens);
        root.CreateIndexedChild("BUF", 0)->WriteInt("SCORE", c.value);
        score.Read(root);
        EXPECT_EQ(settings.AnalogSens, c.expectedSens);
        EXPECT_EQ(score.Ranking(0)[0].SCORE, c.expectedScore);
    }
}

TEST_F(ScoreFixture, ReadBoundsOversizedPayloads) {
    QD_NODE root;
    std::vector<std::uint8_t> big(4096, 0x5A);
    root.WriteArray("GLOBALFLAG2", big.data(), static_cast<std::int32_t>(big.size()));
    root.CreateIndexedChild("BUF", 0)->WriteArray("NAME", big.data(), 100);
    root.CreateIndexedChild("BUF", 1)->WriteArray("NAME", "XY", 2);
    score.Read(root);
    EXPECT_EQ(flags[1023], 0x5A);
    EXPECT_EQ(std::string(score.Ranking(0)[0].NAME.data(), 16), std::string(16, 'Z'));
    // A short name overwrites only its own bytes of the cleared name.
    EXPECT_EQ(std::string(score.Ranking(0)[1].NAME.data(), 4), std::string("XY") + project.RANKINGDEFAULT.substr(2, 2));
}

TEST_F(ScoreFixture, AnotherGamesFileLeavesOptionsAlone) {
    std::int32_t position = -1;
    ZT_SCORE_ENTRY entry = Run(9999);
    ASSERT_TRUE(score.Insert(0, entry, position));
    settings.VolBgm = 11;
    flags[0] = 9;
    std::vector<std::uint8_t> image = Image();

    project.TITLE = "Another Game";
    settings.VolBgm = 22;
    QD_NODE parsed(QD_NODE::NoBuffer{});
    parsed.Parse(image.data(), image.size());
    score.Read(parsed);
    EXPECT_EQ(settings.VolBgm, 22);
    EXPECT_EQ(flags[0], 9);
    EXPECT_EQ(score.Ranking(0)[0].SCORE, 1000); // cleared

    QD_NODE noHash; // version 3 without HASH reads as HASH 0
    noHash.WriteInt("VERSION", 3);
    noHash.WriteInt("VOLBGM", 33);
    score.Read(noHash);
    EXPECT_EQ(settings.VolBgm, 22);
}

TEST_F(ScoreFixture, SaveAndLoadThroughTheFile) {
    project.SAVEFOLDER = (folder / "nested" / "save").string();
    EXPECT_EQ(score.Path(), folder / "nested" / "save" / "score.bin");
    score.DebugLoad(); // none there yet
    std::int32_t position = -1;
    ZT_SCORE_ENTRY entry = Run(4242);
    ASSERT_TRUE(score.Insert(0, entry, position));
    settings.VolSe = 61;
    ASSERT_TRUE(score.DebugSave());
    ASSERT_TRUE(fs::exists(score.Path()));

    settings.VolSe = 1;
    score.ClearRankings();
    score.DebugLoad();
    EXPECT_EQ(settings.VolSe, 61);
    EXPECT_EQ(score.Ranking(0)[0].SCORE, 4242);
}

TEST_F(ScoreFixture, ContentAboveTheLimitIsNotRead) {
    // A valid score tree padded past 1 MB of content, and one just within it.
    project.SAVEFOLDER = folder.string();
    fs::create_directories(folder);
    for (const bool over : {false, true}) {
        settings.VolSe = 17;
        QD_NODE root;
        score.Write(root);
        const std::int32_t padding =
            static_cast<std::int32_t>(ZT_SCORE::kMaxContent) - root.GetSize() - 64 + (over ? 128 : 0);
        const std::vector<std::uint8_t> zeros(static_cast<std::size_t>(padding), 0);
        root.WriteArray("PADDING", zeros.data(), padding);
        std::vector<std::uint8_t> image(static_cast<std::size_t>(root.GetSize()));
        root.Serialize(image.data());
        ASSERT_EQ(image.size() > ZT_SCORE::kMaxContent, over);
        ASSERT_TRUE(WriteCompressedFile(score.Path(), image.data(), image.size()));
        settings.VolSe = 1;
        score.DebugLoad();
        EXPECT_EQ(settings.VolSe, over ? 1 : 17) << (over ? "over" : "within") << " the limit";
    }
}

TEST_F(ScoreFixture, MissingOrDamagedFileKeepsOptions) {
    project.SAVEFOLDER = folder.string();
    settings.VolSe = 13;
    flags[2] = 2;
    score.DebugLoad(); // no file
    EXPECT_EQ(settings.VolSe, 13);

    fs::create_directories(folder);
    for (const std::string& content : {std::string(), std::string("\xFF\xFF\xFF\xFFgarbage", 11),
                                       std::string(64, '\x07')}) {
        std::ofstream(score.Path(), std::ios::binary) << content;
        std::int32_t position = -1;
        ZT_SCORE_ENTRY entry = Run(8888);
        ASSERT_TRUE(score.Insert(0, entry, position));
        score.DebugLoad();
        EXPECT_EQ(settings.VolSe, 13);
        EXPECT_EQ(flags[2], 2);
        EXPECT_EQ(score.Ranking(0)[0].SCORE, 1000); // rankings cleared
        // Kept beside it, byte for byte, before a save replaces it.
        EXPECT_TRUE(score.DamagedFileKept());
        EXPECT_FALSE(score.FileKept());
        std::ifstream kept(score.DamagedCopy(), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), content);
    }
    fs::remove(score.Path());
    score.DebugLoad();
    EXPECT_FALSE(score.DamagedFileKept()); // no file is not a damaged one
}

// A damaged file met again later is kept under the next free name: the first copy stays.
TEST_F(ScoreFixture, EachDamagedFileIsKeptUnderItsOwnName) {
    project.SAVEFOLDER = folder.string();
    fs::create_directories(folder);
    const std::vector<std::pair<std::string, fs::path>> loads = {
        {"first damage", folder / "score.bin.bad"},
        {"second damage", folder / "score.bin.bad.1"},
        {"third damage", folder / "score.bin.bad.2"},
    };
    for (const auto& [content, name] : loads) {
        std::ofstream(score.Path(), std::ios::binary) << content;
        score.DebugLoad();
        ASSERT_TRUE(score.DamagedFileKept()) << content;
        EXPECT_EQ(score.DamagedCopy(), name) << content;
        ASSERT_TRUE(score.DebugSave()) << content; // a sound file replaces it
        EXPECT_TRUE(fs::exists(score.Path()));
    }
    for (const auto& [content, name] : loads) {
        std::ifstream kept(name, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), content) << name;
    }
    // A sound file keeps nothing.
    score.DebugLoad();
    EXPECT_FALSE(score.DamagedFileKept());
    EXPECT_TRUE(score.DamagedCopy().empty());
}

// A damaged file is kept by renaming it, whatever its size: the same file under the kept name, and
// not a byte more on the disk. (A link at the name is never followed nor kept:
// ALinkedScoreBinIsNeitherFollowedNorSavedOver.)
TEST_F(ScoreFixture, ADamagedFileIsKeptWithoutCopyingIt) {
    project.SAVEFOLDER = folder.string();
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a large sparse file", [&] {
             std::ofstream(score.Path(), std::ios::binary) << "damaged";
             fs::resize_file(score.Path(), std::uintmax_t{256} << 20); // past the content limit
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        fs::create_directories(folder / "elsewhere");
        c.make();
        const struct stat before = Status(score.Path());
        const std::uintmax_t blocks = BlocksBelow(folder);
        score.DebugLoad();
        ASSERT_TRUE(score.DamagedFileKept());
        EXPECT_EQ(score.DamagedCopy(), score.DamagedCopyPath(0));
        const struct stat kept = Status(score.DamagedCopy());
        EXPECT_EQ(kept.st_ino, before.st_ino) << "the same file";
        EXPECT_EQ(kept.st_mode, before.st_mode);
        EXPECT_EQ(kept.st_size, before.st_size);
        EXPECT_EQ(BlocksBelow(folder), blocks) << "no byte written";
        EXPECT_FALSE(fs::exists(fs::symlink_status(score.Path())));
        EXPECT_TRUE(score.DebugSave());
    }
}

// Twelve starts that each meet a damaged file keep the newest ten, numbered on from the highest;
// a folder of a kept name is neither removed nor counted, and other names are left alone.
TEST_F(ScoreFixture, DamagedFilesKeptAreTheNewestTen) {
    project.SAVEFOLDER = folder.string();
    fs::create_directories(score.DamagedCopyPath(0)); // empty: a removal would succeed
    const std::vector<fs::path> others = {folder / "score.bin.bad.01", folder / "score.bin.bad.x",
                                          folder / "score.bin.badge", folder / "score.bin.bad.9999999999"};
    for (const fs::path& other : others) std::ofstream(other) << "other";
    for (std::int32_t start = 1; start <= 12; ++start) {
        std::ofstream(score.Path(), std::ios::binary) << "damage " << start;
        score.DebugLoad();
        ASSERT_TRUE(score.DamagedFileKept()) << start;
        EXPECT_EQ(score.DamagedCopy(), score.DamagedCopyPath(start));
        ASSERT_TRUE(score.DebugSave()) << start;
    }
    std::vector<std::string> kept;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().filename().string().starts_with("score.bin.bad")) {
            kept.push_back(entry.path().filename().string());
        }
    }
    EXPECT_EQ(kept.size(), ZT_KEPT_DAMAGED_FILES + others.size()) << "the newest ten and the other names";
    for (std::int32_t start = 3; start <= 12; ++start) {
        std::ifstream in(score.DamagedCopyPath(start), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "damage " + std::to_string(start));
    }
    EXPECT_FALSE(fs::exists(score.DamagedCopyPath(2)));
    EXPECT_TRUE(fs::is_directory(score.DamagedCopyPath(0)));
    for (const fs::path& other : others) EXPECT_TRUE(fs::exists(other)) << other;
}

// With the last kept name taken the damaged file is not kept, so it is not saved over either.
TEST_F(ScoreFixture, DamagedFileWithTheLastNameTakenIsNotSavedOver) {
    project.SAVEFOLDER = folder.string();
    fs::create_directories(folder);
    std::ofstream(score.DamagedCopyPath(ZT_MAX_DAMAGED_NUMBER), std::ios::binary) << "old copy";
    std::ofstream(score.Path(), std::ios::binary) << "damaged";
    score.DebugLoad();
    EXPECT_FALSE(score.DamagedFileKept());
    EXPECT_TRUE(score.FileKept());
    EXPECT_FALSE(score.DebugSave());
    std::ifstream in(score.Path(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "damaged");
    std::ifstream last(score.DamagedCopyPath(ZT_MAX_DAMAGED_NUMBER), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(last), {}), "old copy");
}

// When the damaged file cannot be kept, nothing saves over it, nor over the replays it lists.
TEST_F(ScoreFixture, DamagedFileThatCannotBeKeptIsNotSavedOver) {
    project.SAVEFOLDER = folder.string();
    fs::create_directories(folder);
    std::ofstream(score.DamagedCopyPath(ZT_MAX_DAMAGED_NUMBER), std::ios::binary) << "old copy";
    std::ofstream(score.Path(), std::ios::binary) << "damaged";
    const fs::path replay = ZT_TRACE::ReplayPath(project, 0, 0);
    std::ofstream(replay, std::ios::binary) << "an old replay";
    score.DebugLoad();
    EXPECT_FALSE(score.DamagedFileKept());
    EXPECT_TRUE(score.FileKept());
    EXPECT_FALSE(score.DebugSave());
    std::ifstream in(score.Path(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "damaged");

    // The file it kept may list any replay there: new ones take names no file has.
    ZT_TRACE trace;
    ZT_SHELL_HOST host(project, trace, score);
    std::int32_t position = -1;
    const ZT_RUN_RESULT run = Rank(host, 7000, position);
    ASSERT_EQ(run.replay, 1) << "numbered over the old file";
    host.TraceReplaySave(run.replay, run.playerType);
    EXPECT_TRUE(fs::exists(ZT_TRACE::ReplayPath(project, 1, 0)));
    ZT_RANKED_REPLAY entry;
    ASSERT_TRUE(host.ScoreReplayOf(0, position, entry));
    EXPECT_EQ(entry.replay, 1);
    // A run that brings number 0 (a replayed run) is not written over the old file either.
    ZT_SCORE_ENTRY own = Run(6000, 0);
    ASSERT_TRUE(score.Insert(0, own, position));
    host.TraceReplaySave(0, 0);
    std::ifstream old(replay, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "an old replay");
    ASSERT_TRUE(host.ScoreReplayOf(0, position, entry));
    EXPECT_EQ(entry.replay, -1); // the old file is not this run's
    EXPECT_FALSE(host.TakeSaveFailure()); // skipped on purpose, not failed
    host.ScoreSave();
    EXPECT_TRUE(host.TakeSaveFailure());
    EXPECT_FALSE(host.TakeSaveFailure()); // taken once
}

// A replay that is not written leaves its ranking entry without one: the row shows none and no
// older file of that number can play for it. Entries whose replay was written keep theirs.
TEST_F(ScoreFixture, ReplayNotWrittenIsDroppedFromItsEntry) {
    fs::create_directories(folder);
    const fs::path blocked = folder / "blocked";
    std::ofstream(blocked) << "a file where the save folder would be";
    ZT_TRACE trace;
    ZT_SHELL_HOST host(project, trace, score);
    const auto rank = [&](std::int32_t value, const fs::path& saveFolder) {
        project.SAVEFOLDER = saveFolder.string();
        ZT_RUN_RESULT run;
        run.score = value;
        std::int32_t position = -1;
        EXPECT_TRUE(host.ScoreInsert(0, run, position));
        host.TraceReplaySave(run.replay, run.playerType);
        ZT_RANKED_REPLAY entry;
        EXPECT_TRUE(host.ScoreReplayOf(0, position, entry));
        return std::pair(run.replay, entry.replay);
    };
    const auto [written, writtenEntry] = rank(9000, folder);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(writtenEntry, 0);
    EXPECT_FALSE(host.TakeSaveFailure());

    const auto [lost, lostEntry] = rank(8000, blocked / "save");
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(lostEntry, -1);
    EXPECT_TRUE(host.TakeSaveFailure());
    ZT_RANKED_REPLAY first;
    ASSERT_TRUE(host.ScoreReplayOf(0, 0, first));
    EXPECT_EQ(first.replay, 0);
}

std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The child's exit code says what happened.
TEST_F(ScoreFixture, UnreadableFileIsKeptAndNotSavedOver) {
    project.SAVEFOLDER = folder.string();
    score.DebugLoad();
    std::int32_t position = -1;
    ZT_SCORE_ENTRY entry = Run(5150);
    ASSERT_TRUE(score.Insert(0, entry, position));
    ASSERT_TRUE(score.DebugSave());
    const std::string saved = FileBytes(score.Path());
    fs::permissions(folder, fs::perms::all); // the child may write beside the file
    fs::permissions(score.Path(), fs::perms::none);

    EXPECT_EXIT(
        {
            hvn::test::EndChildAfter("the load and save of an unreadable score file");
            if (!test::DropRoot()) std::_Exit(10);
            if (std::ifstream(score.Path()).is_open()) std::_Exit(11); // still readable: no test
            score.DebugLoad();
            std::_Exit(score.DebugSave() ? 12 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    fs::permissions(score.Path(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(FileBytes(score.Path()), saved) << "the rankings were saved over";

    // Once the file reads again, it loads and saves as usual.
    score.DebugLoad();
    EXPECT_EQ(score.Ranking(0)[0].SCORE, 5150);
    EXPECT_TRUE(score.DebugSave());
}

// score.bin's content as the player reads it back.
std::vector<std::uint8_t> SavedContent(const fs::path& path) {
    std::optional<QD_BYTES> bytes = ReadCompressedFile(path, ZT_SCORE::kMaxContent);
    return bytes ? std::vector<std::uint8_t>(bytes->begin(), bytes->end()) : std::vector<std::uint8_t>{};
}

// Each part of what score.bin holds, changed after a snapshot, is in the next one: the fallback
// then writes what a save would write.
TEST_F(ScoreFixture, SnapshotFollowsEveryPartOfTheSaveFile) {
    project.SAVEFOLDER = folder.string();
    struct Change {
        const char* name;
        std::function<void(ZT_SCORE&)> apply;
    };
    const Change changes[] = {
        {"ranking insert",
         [](ZT_SCORE& s) {
             std::int32_t position = -1;
             ZT_SCORE_ENTRY entry;
             entry.SCORE = 4242;
             s.Insert(3, entry, position);
         }},
        {"name in the last entry", [](ZT_SCORE& s) { s.Ranking(9)[99].NAME[15] = 'Z'; }},
        {"last global flag", [this](ZT_SCORE&) { flags[ZT_GLOBAL_FLAG_BYTES - 1] = 7; }},
        {"setting", [this](ZT_SCORE&) { settings.Custom[ZT_CUSTOM_COUNT - 1] = 5; }},
        {"last button", [this](ZT_SCORE&) { settings.Buttons[ZT_BUTTON_COUNT - 1].Key = 66; }},
        {"project option", [this](ZT_SCORE&) { project.MOVEKEY = 2; }},
        {"replay folder", [this](ZT_SCORE&) { project.REPLAYPATH = "replays"; }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        fs::remove_all(folder);
        ZT_SCORE store(project, settings, flags); // the fallback runs once a store
        store.DebugLoad();
        store.RefreshSnapshot();
        change.apply(store);
        for (std::int32_t frame = 0; frame < ZT_SCORE::kSnapshotFrames; ++frame) store.RefreshSnapshot();
        ASSERT_EQ(store.Snapshot().WriteFallback(), ZT_SAVE_SNAPSHOT::FALLBACK::Written);
        QD_NODE root;
        store.Write(root);
        std::vector<std::uint8_t> expected(static_cast<std::size_t>(root.GetSize()));
        root.Serialize(expected.data());
        EXPECT_EQ(SavedContent(store.Path()), expected);
    }
}

// A change is in the snapshot at the next frame when the last snapshot is kSnapshotFrames frames
// old or more, else at that frame: a game that changes settings every frame is not serialised
// every frame.
TEST_F(ScoreFixture, SnapshotIsTakenAtMostOnceInSnapshotFrames) {
    project.SAVEFOLDER = folder.string();
    struct Case {
        const char* name;
        std::int32_t framesBefore; // frames after the first snapshot, before the change
        std::int32_t framesAfter;  // frames from the change to the fallback
        bool changeSaved;
    };
    const std::int32_t n = ZT_SCORE::kSnapshotFrames;
    const Case cases[] = {
        {"quiet: at once", n, 1, true},
        {"right after a snapshot: not yet", 0, n - 1, false},
        {"right after a snapshot: at the frame", 0, n, true},
        {"some frames after: waits for the rest", n / 2, n - n / 2 - 1, false},
        {"some frames after: at the frame", n / 2, n - n / 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        settings.Custom[0] = 1;
        ZT_SCORE store(project, settings, flags);
        store.DebugLoad();
        store.RefreshSnapshot();
        for (std::int32_t frame = 0; frame < c.framesBefore; ++frame) store.RefreshSnapshot();
        settings.Custom[0] = 2;
        for (std::int32_t frame = 0; frame < c.framesAfter; ++frame) store.RefreshSnapshot();
        ASSERT_EQ(store.Snapshot().WriteFallback(), ZT_SAVE_SNAPSHOT::FALLBACK::Written);
        store.DebugLoad();
        EXPECT_EQ(settings.Custom[0], c.changeSaved ? 2 : 1);
    }
}

// A save during play becomes the snapshot, so the fallback never puts an older one over it; once
// the shutdown's save has begun (Close), the fallback writes nothing.
TEST_F(ScoreFixture, FallbackNeverWritesOverANewerSave) {
    project.SAVEFOLDER = folder.string();
    for (const bool shutdown : {false, true}) {
        SCOPED_TRACE(shutdown ? "shutdown save" : "save during play");
        ZT_SCORE store(project, settings, flags);
        store.DebugLoad();
        store.RefreshSnapshot();
        if (shutdown) store.Snapshot().Close();
        std::int32_t position = -1;
        ZT_SCORE_ENTRY entry = Run(shutdown ? 2002 : 1001);
        ASSERT_TRUE(store.Insert(0, entry, position));
        ASSERT_TRUE(store.DebugSave());
        const std::vector<std::uint8_t> saved = SavedContent(store.Path());
        EXPECT_EQ(store.Snapshot().WriteFallback(),
                  shutdown ? ZT_SAVE_SNAPSHOT::FALLBACK::Skipped : ZT_SAVE_SNAPSHOT::FALLBACK::Written);
        EXPECT_EQ(SavedContent(store.Path()), saved);
        store.DebugLoad();
        EXPECT_EQ(store.Ranking(0)[0].SCORE, shutdown ? 2002 : 1001);
    }
}

// Every game's save has the same name, in a folder the game's data names: another game's file is
// kept aside under its game's name, byte for byte, before this game's save replaces it; when it
// cannot be kept it is not saved over.
TEST_F(ScoreFixture, AnotherGamesFileIsKeptBeforeItIsSavedOver) {
    project.SAVEFOLDER = folder.string();
    const fs::path kept = ZT_KeptSavePath(score.Path(), QD_NameHash("Another Game"));
    for (const bool lastNameTaken : {false, true}) {
        SCOPED_TRACE(lastNameTaken ? "the last kept name taken" : "a kept name free");
        fs::remove_all(folder);
        fs::create_directories(folder);
        if (lastNameTaken) {
            std::ofstream(kept) << "kept before";
            std::ofstream(ZT_KeptSavePath(score.Path(), QD_NameHash("Another Game"), ZT_MAX_DAMAGED_NUMBER)) << "old";
        }
        project.TITLE = "Another Game";
        std::int32_t position = -1;
        ZT_SCORE_ENTRY theirs = Run(123456);
        ASSERT_TRUE(score.Insert(0, theirs, position));
        settings.VolBgm = 11;
        const std::vector<std::uint8_t> image = Image();
        ASSERT_TRUE(WriteCompressedFile(score.Path(), image.data(), image.size()));
        const std::string bytes = FileBytes(score.Path());

        project.TITLE = "Test Game";
        settings.VolBgm = 22;
        score.DebugLoad();
        EXPECT_EQ(score.Ranking(0)[0].SCORE, 1000);
        EXPECT_EQ(settings.VolBgm, 22);
        EXPECT_FALSE(score.DamagedFileKept());
        EXPECT_EQ(score.OtherGameFileKept(), !lastNameTaken);
        EXPECT_EQ(score.FileKept(), lastNameTaken);
        ZT_SCORE_ENTRY ours = Run(6161);
        ASSERT_TRUE(score.Insert(0, ours, position));
        EXPECT_EQ(score.DebugSave(), !lastNameTaken);
        if (lastNameTaken) {
            EXPECT_TRUE(FileBytes(score.Path()) == bytes) << "saved over";
            EXPECT_EQ(FileBytes(kept), "kept before");
            continue;
        }
        EXPECT_EQ(score.DamagedCopy(), kept);
        EXPECT_TRUE(FileBytes(kept) == bytes) << "not kept whole";
        score.DebugLoad();
        EXPECT_EQ(score.Ranking(0)[0].SCORE, 6161);
        EXPECT_FALSE(score.OtherGameFileKept());
    }
}

// A save of the game titled title whose best score is best, as a file at path; its bytes.
std::string MakeSave(const std::string& title, std::int32_t best, const fs::path& path) {
    QD_PROJECT project;
    project.TITLE = title;
    ZT_PLAYER_SETTINGS settings;
    ZT_GLOBAL_FLAGS flags{};
    ZT_SCORE store(project, settings, flags);
    ZT_SCORE_ENTRY entry;
    entry.SCORE = best;
    std::int32_t position = -1;
    EXPECT_TRUE(store.Insert(0, entry, position));
    QD_NODE root;
    store.Write(root);
    std::vector<std::uint8_t> image(static_cast<std::size_t>(root.GetSize()));
    root.Serialize(image.data());
    fs::create_directories(path.parent_path());
    EXPECT_TRUE(WriteCompressedFile(path, image.data(), image.size()));
    return FileBytes(path);
}

// The names in folder, sorted.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

bool Logged(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A save renamed over score.bin after the load (another game's, or one of this game's: a backup
// put back, a second copy of the game) is not lost to the next save, nor to the end watch's last
// resort: it is kept aside under its game's name and the log says so, whether the load found a file
// or none. What this run read, and what it wrote since, are replaced as before, keeping nothing.
TEST_F(ScoreFixture, ASaveRenamedOverScoreBinMidRunIsKeptAside) {
    hvn::test::LogCapture log;
    project.SAVEFOLDER = folder.string();
    const fs::path path = score.Path();
    for (const std::string title : {"", "Another Game", "Test Game"}) { // "": nothing renamed
        for (const bool fileAtLoad : {false, true}) {
            for (const bool lastResort : {false, true}) {
                SCOPED_TRACE(title + (fileAtLoad ? ", a file at the load" : ", none at the load") +
                             (lastResort ? ", the last resort" : ", a save"));
                fs::remove_all(folder);
                if (fileAtLoad) MakeSave("Test Game", 5000, path);
                ZT_SCORE store(project, settings, flags);
                store.DebugLoad();
                std::int32_t position = -1;
                ZT_SCORE_ENTRY ours = Run(6161);
                ASSERT_TRUE(store.Insert(0, ours, position));
                store.RefreshSnapshot();
                log.take();
                if (title.empty()) {
                    EXPECT_TRUE(lastResort ? store.Snapshot().WriteFallback() == ZT_SAVE_SNAPSHOT::FALLBACK::Written
                                           : store.DebugSave());
                    if (!lastResort) {
                        EXPECT_TRUE(store.DebugSave());
                    }
                    EXPECT_EQ(Names(folder), (std::vector<std::string>{"score.bin"})) << "kept what this run read or wrote";
                    continue;
                }
                const std::string theirs = MakeSave(title, 123456, folder / "made");
                fs::rename(folder / "made", path);
                if (lastResort) {
                    EXPECT_EQ(store.Snapshot().WriteFallback(), ZT_SAVE_SNAPSHOT::FALLBACK::Written);
                } else {
                    EXPECT_TRUE(store.DebugSave());
                }
                const fs::path kept = ZT_KeptSavePath(path, QD_NameHash(title));
                EXPECT_TRUE(FileBytes(kept) == theirs) << "not kept whole";
                const std::string what = title == "Test Game" ? "a save of this game" : "another game's save";
                EXPECT_TRUE(Logged(log.take(), "[warning] " + std::string(lastResort ? "ZT_SAVE_SNAPSHOT " : "ZT_SCORE::DebugSave ") +
                                                   path.string() + ": " + what +
                                                   " stood there in place of the one this run read or wrote: kept as " +
                                                   kept.string()));
                if (!lastResort) {
                    EXPECT_TRUE(store.DebugSave()); // over its own save: nothing more kept
                }
                EXPECT_EQ(Names(folder), (std::vector<std::string>{"score.bin", kept.filename()}));
                ZT_SCORE next(project, settings, flags);
                next.DebugLoad();
                EXPECT_EQ(next.Ranking(0)[0].SCORE, 6161);
            }
        }
    }
}

// A score.bin rewritten in place after the load, at the same size and with its modification time
// put back (a backup restored over it, say) within the same second, differs from the file read
// only in its change time's nanoseconds: it is still not what this run read, so the save keeps it
// aside rather than replacing it.
TEST_F(ScoreFixture, AFileRewrittenInPlaceWithinTheSecondIsKeptAside) {
    project.SAVEFOLDER = folder.string();
    const fs::path path = score.Path();
    bool sameSecond = false;
    for (int attempt = 0; attempt < 20 && !sameSecond; ++attempt) {
        fs::remove_all(folder);
        const std::string read = MakeSave("Test Game", 5000, path);
        ZT_SCORE store(project, settings, flags);
        store.DebugLoad();
        const struct stat known = Status(path);
        const std::string written(read.size(), 'x');
        struct stat now {};
        // The change time moves by the clock's tick: write until it has moved, within the second.
        for (int write = 0; write < 200; ++write) {
            std::fstream(path, std::ios::in | std::ios::out | std::ios::binary) << written;
            const struct timespec times[2] = {known.st_atim, known.st_mtim};
            ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
            now = Status(path);
            if (now.st_ctim.tv_sec != known.st_ctim.tv_sec || now.st_ctim.tv_nsec != known.st_ctim.tv_nsec) break;
            ::usleep(1000);
        }
        if (now.st_ctim.tv_sec != known.st_ctim.tv_sec) continue; // past the second: again
        ASSERT_NE(now.st_ctim.tv_nsec, known.st_ctim.tv_nsec) << "the change time never moved";
        ASSERT_EQ(now.st_ino, known.st_ino);
        ASSERT_EQ(now.st_size, known.st_size);
        ASSERT_EQ(now.st_mtim.tv_nsec, known.st_mtim.tv_nsec);
        sameSecond = true;
        EXPECT_TRUE(store.DebugSave());
        EXPECT_EQ(FileBytes(ZT_DamagedFilePath(path, 0)), written) << "the file rewritten in place was replaced";
    }
    EXPECT_TRUE(sameSecond) << "no rewrite within the second of the load in 20 attempts";
}

// Two games share a save folder, as the player plays them in turn: A ranks and writes its replay;
// B keeps A's save aside, ranks in fresh rankings and writes its own; A takes its save back. The
// replay each game's rankings list is still the one that game wrote.
TEST_F(ScoreFixture, TwoGamesInOneSaveFolderKeepTheirOwnReplays) {
    project.SAVEFOLDER = folder.string();
    // One game's start, one ranked run and its replay, and the shutdown's save: the replay's number.
    const auto play = [&](const std::string& title, std::uint8_t mark) {
        QD_PROJECT game;
        game.TITLE = title;
        game.SAVEFOLDER = folder.string();
        ZT_PLAYER_SETTINGS own;
        ZT_TRACE trace;
        trace.Flags()[0] = mark; // the replay's bytes tell the games apart
        ZT_SCORE store(game, own, trace.Flags());
        ZT_SHELL_HOST host(game, trace, store);
        host.ScoreLoad();
        std::int32_t position = -1;
        const ZT_RUN_RESULT run = Rank(host, 1000, position);
        host.TraceReplaySave(run.replay, run.playerType);
        host.ScoreSave();
        EXPECT_FALSE(host.TakeSaveFailure()) << title;
        ZT_RANKED_REPLAY entry;
        EXPECT_TRUE(host.ScoreReplayOf(0, position, entry));
        EXPECT_EQ(entry.replay, run.replay) << title << "'s row lost its replay";
        return std::pair(run.replay, FileBytes(ZT_TRACE::ReplayPath(game, run.replay, run.playerType)));
    };
    const auto [replayA, bytesA] = play("Game A", 'A');
    const auto [replayB, bytesB] = play("Game B", 'B');
    EXPECT_NE(bytesA, bytesB);
    EXPECT_NE(replayA, replayB) << "game B numbered its replay as game A's kept save lists it";
    // A comes back: its save taken back, its row names the file it wrote.
    QD_PROJECT game;
    game.TITLE = "Game A";
    game.SAVEFOLDER = folder.string();
    ZT_PLAYER_SETTINGS own;
    ZT_GLOBAL_FLAGS gameFlags{};
    ZT_SCORE store(game, own, gameFlags);
    store.DebugLoad();
    EXPECT_FALSE(store.RestoredSave().empty()) << "game A did not take its save back";
    EXPECT_EQ(store.Ranking(0)[0].REPLAY, replayA);
    EXPECT_TRUE(FileBytes(ZT_TRACE::ReplayPath(game, replayA, 0)) == bytesA) << "game A's replay was written over";
    EXPECT_TRUE(FileBytes(ZT_TRACE::ReplayPath(game, replayB, 0)) == bytesB) << "game B's replay was written over";
}

// A replay file at the number a run is given is written over only when no save in the folder
// lists it: one a kept save lists stays, and the row drops its replay (no failure: nothing is lost).
TEST_F(ScoreFixture, AReplayAKeptSaveListsIsNeverWrittenOver) {
    project.SAVEFOLDER = folder.string();
    fs::create_directories(folder);
    ZT_TRACE trace;
    ZT_SHELL_HOST host(project, trace, score);
    const fs::path replay0 = ZT_TRACE::ReplayPath(project, 0, 0);
    std::ofstream(replay0) << "listed by nothing";
    host.ScoreLoad();
    std::int32_t position = -1;
    ZT_RUN_RESULT run = Rank(host, 1000, position);
    ASSERT_EQ(run.replay, 0);
    host.TraceReplaySave(run.replay, run.playerType);
    EXPECT_NE(FileBytes(replay0), "listed by nothing") << "a file no save lists is this game's to number";
    host.TraceReplaySave(run.replay, run.playerType);
    EXPECT_FALSE(host.TakeSaveFailure()) << "written over its own";

    // Another game's save, kept aside, lists replay 1 after the load: a file put there is not written over.
    const fs::path kept = ZT_KeptSavePath(score.Path(), QD_NameHash("Another Game"));
    const fs::path replay1 = ZT_TRACE::ReplayPath(project, 1, 0);
    {
        QD_PROJECT other;
        other.TITLE = "Another Game";
        ZT_PLAYER_SETTINGS otherSettings;
        ZT_GLOBAL_FLAGS otherFlags{};
        ZT_SCORE otherStore(other, otherSettings, otherFlags);
        ZT_SCORE_ENTRY entry;
        entry.SCORE = 5000;
        entry.REPLAY = 1;
        ASSERT_TRUE(otherStore.Insert(0, entry, position));
        QD_NODE root;
        otherStore.Write(root);
        std::vector<std::uint8_t> image(static_cast<std::size_t>(root.GetSize()));
        root.Serialize(image.data());
        ASSERT_TRUE(WriteCompressedFile(kept, image.data(), image.size()));
    }
    std::ofstream(replay1) << "the other game's";
    host.ScoreLoad(); // fresh rankings: no score.bin was saved
    ZT_RANKED_REPLAY entry;
    EXPECT_EQ(Rank(host, 3000, position).replay, 0);
    EXPECT_EQ(Rank(host, 2000, position).replay, 2) << "number 1 is the kept save's";
    // A run that brings its own number 1 (as a replayed run does) is not written over the kept save's.
    ZT_SCORE_ENTRY own = Run(1500, 1);
    ASSERT_TRUE(score.Insert(0, own, position));
    host.TraceReplaySave(1, 0);
    EXPECT_EQ(FileBytes(replay1), "the other game's");
    EXPECT_FALSE(host.TakeSaveFailure()) << "refused on purpose, not failed";
    ASSERT_TRUE(host.ScoreReplayOf(0, position, entry));
    EXPECT_EQ(entry.replay, -1) << "the row offers the other game's replay";
}

// A save in the way that cannot be kept (its game's names all taken) is left at score.bin, whole,
// and the save fails: nothing of the written file is left beside it either.
TEST_F(ScoreFixture, ASaveInTheWayThatCannotBeKeptIsNotSavedOver) {
    project.SAVEFOLDER = folder.string();
    const fs::path path = score.Path();
    fs::create_directories(folder);
    score.DebugLoad();
    const std::uint32_t hash = QD_NameHash("Another Game");
    std::ofstream(ZT_KeptSavePath(path, hash)) << "kept before";
    std::ofstream(ZT_KeptSavePath(path, hash, ZT_MAX_DAMAGED_NUMBER)) << "kept long before";
    const std::string theirs = MakeSave("Another Game", 123456, path);
    EXPECT_FALSE(score.DebugSave());
    EXPECT_TRUE(FileBytes(path) == theirs) << "saved over";
    EXPECT_EQ(FileBytes(ZT_KeptSavePath(path, hash)), "kept before");
    EXPECT_EQ(Names(folder).size(), 3u) << "a written file left beside it";
}

// Eleven keeps with another game's save among them, the first: the rotation of damaged files never
// removes it (it is kept under its game's name, apart from them), and each damaged file it
// removes is named in the log.
TEST_F(ScoreFixture, TheRotationOfDamagedFilesNeverRemovesASave) {
    hvn::test::LogCapture log;
    project.SAVEFOLDER = folder.string();
    const fs::path path = score.Path();
    const std::string theirs = MakeSave("Another Game", 123456, path);
    std::vector<std::string> removals;
    for (std::int32_t start = 0; start <= ZT_KEPT_DAMAGED_FILES + 1; ++start) {
        if (start > 0) std::ofstream(path, std::ios::binary) << "damage " << start;
        score.DebugLoad();
        ASSERT_TRUE(score.DamagedFileKept() || score.OtherGameFileKept()) << start;
        ASSERT_TRUE(score.DebugSave()) << start;
        for (const std::string& line : log.take()) {
            if (line.find("removed") != std::string::npos) removals.push_back(line);
        }
    }
    EXPECT_TRUE(FileBytes(ZT_KeptSavePath(path, QD_NameHash("Another Game"))) == theirs) << "the other game's save";
    EXPECT_EQ(FileBytes(score.DamagedCopyPath(ZT_KEPT_DAMAGED_FILES)), "damage 11");
    EXPECT_FALSE(fs::exists(score.DamagedCopyPath(0))) << "the oldest damaged file stays";
    EXPECT_EQ(removals, (std::vector<std::string>{"[warning] the oldest damaged file " + score.DamagedCopyPath(0).string() +
                                                  " is removed: only the newest 10 are kept"}));
}

// Two games that share a save folder (both name "savedata") each set the other's save aside at
// their start, and take their own back: both keep their rankings however often they take turns,
// and the folder holds one file of each.
TEST_F(ScoreFixture, TwoGamesSharingASaveFolderEachKeepTheirOwn) {
    project.SAVEFOLDER = folder.string();
    QD_PROJECT other;
    other.TITLE = "Another Game";
    other.SAVEFOLDER = folder.string();
    ZT_PLAYER_SETTINGS otherSettings;
    ZT_GLOBAL_FLAGS otherFlags{};
    const auto play = [](ZT_SCORE& store, std::int32_t best) {
        store.DebugLoad();
        const std::int32_t before = store.Ranking(0)[0].SCORE;
        ZT_SCORE_ENTRY entry;
        entry.SCORE = best;
        std::int32_t position = -1;
        store.Insert(0, entry, position);
        EXPECT_TRUE(store.DebugSave());
        return before;
    };
    ZT_SCORE ours(project, settings, flags);
    ZT_SCORE theirs(other, otherSettings, otherFlags);
    EXPECT_EQ(play(ours, 5000), 1000);
    EXPECT_EQ(play(theirs, 7000), 1000);
    EXPECT_TRUE(theirs.OtherGameFileKept());
    for (std::int32_t turn = 1; turn <= 3; ++turn) {
        SCOPED_TRACE(turn);
        EXPECT_EQ(play(ours, 5000 + turn), 5000 + turn - 1);
        EXPECT_EQ(ours.RestoredSave(), ZT_KeptSavePath(ours.Path(), QD_NameHash("Test Game")));
        EXPECT_EQ(play(theirs, 7000 + turn), 7000 + turn - 1);
        EXPECT_EQ(Names(folder), (std::vector<std::string>{"score.bin", ZT_KeptSavePath("score.bin", QD_NameHash("Test Game"))}));
    }
}

// A save kept while one of its game is kept already takes the plain name, the one its game takes
// back; the older moves on to the next number.
TEST_F(ScoreFixture, TheNewestKeptSaveOfAGameHasThePlainName) {
    fs::create_directories(folder);
    const fs::path path = folder / "score.bin";
    std::ofstream(ZT_KeptSavePath(path, 7)) << "older";
    std::ofstream(ZT_KeptSavePath(path, 7, 4)) << "oldest";
    std::ofstream(path) << "newest";
    const hvn::FileSystem::FolderHandle held = hvn::FileSystem::FolderHandle::OpenNamed(folder.string(), false);
    const ZT_KEPT_FILE kept = ZT_KeepSaveFile(held, path, 7);
    EXPECT_FALSE(kept.error) << kept.error.message();
    EXPECT_EQ(kept.name, ZT_KeptSavePath(path, 7));
    EXPECT_EQ(FileBytes(ZT_KeptSavePath(path, 7)), "newest");
    EXPECT_EQ(FileBytes(ZT_KeptSavePath(path, 7, 5)), "older");
    EXPECT_EQ(FileBytes(ZT_KeptSavePath(path, 7, 4)), "oldest");
    EXPECT_EQ(ZT_KeptSavePath(path, 7).filename(), "score.bin.game-00000007");
}

// A save folder whose lock was not taken is not written at all: neither score.bin, by a save or
// the last resort, nor the replay of a ranked run, whose row then offers none. Each is a failure.
TEST_F(ScoreFixture, AnUnlockedSaveFolderIsNeverWritten) {
    hvn::test::LogCapture log;
    project.SAVEFOLDER = folder.string();
    fs::create_directories(folder);
    score.DebugLoad();
    score.SetUnlocked();
    ZT_TRACE trace;
    ZT_SHELL_HOST host(project, trace, score);
    std::int32_t position = -1;
    const ZT_RUN_RESULT run = Rank(host, 7000, position);
    host.TraceReplaySave(run.replay, run.playerType);
    EXPECT_TRUE(host.TakeSaveFailure());
    ZT_RANKED_REPLAY entry;
    ASSERT_TRUE(host.ScoreReplayOf(0, position, entry));
    EXPECT_EQ(entry.replay, -1);
    EXPECT_FALSE(score.DebugSave());
    score.RefreshSnapshot();
    EXPECT_EQ(score.Snapshot().WriteFallback(), ZT_SAVE_SNAPSHOT::FALLBACK::Failed);
    EXPECT_TRUE(fs::is_empty(folder));
    const std::vector<std::string> lines = log.take();
    EXPECT_TRUE(Logged(lines, "[error] ZT_SCORE::DebugSave " + score.Path().string() +
                                  ": not saved, the save folder could not be locked"));
    EXPECT_TRUE(Logged(lines, "[error] ZT_TRACE::DebugSave " + ZT_TRACE::ReplayPath(project, 0, 0).string() +
                                  ": not saved, the save folder could not be locked"));
}

// A replay's save is logged under the trace's own name, as score.bin's is under the store's.
TEST_F(ScoreFixture, AReplaySaveLogsItsName) {
    hvn::test::LogCapture log;
    project.SAVEFOLDER = folder.string();
    fs::create_directories(folder);
    score.DebugLoad();
    ZT_TRACE trace;
    ZT_SHELL_HOST host(project, trace, score);
    std::int32_t position = -1;
    const ZT_RUN_RESULT run = Rank(host, 7000, position);
    host.TraceReplaySave(run.replay, run.playerType);
    EXPECT_FALSE(host.TakeSaveFailure());
    const std::vector<std::string> lines = log.take();
    EXPECT_TRUE(Logged(lines, "ZT_TRACE::DebugSave " + ZT_TRACE::ReplayPath(project, run.replay, run.playerType).string()))
        << ::testing::PrintToString(lines);
}

TEST_F(ScoreFixture, UncreatableFolderFailsWithoutThrowing) {
    fs::create_directories(folder);
    project.SAVEFOLDER = folder.string();
    score.DebugLoad();
    std::ofstream(folder / "file") << "x";
    project.SAVEFOLDER = (folder / "file" / "sub").string();
    EXPECT_FALSE(score.DebugSave());
}

struct Uploads : ZT_LEADERBOARD {
    std::int32_t mode = 0;
    std::vector<std::pair<std::int32_t, std::int32_t>> calls;
    std::int32_t Mode() const override { return mode; }
    void SetLeaderBoardScore(std::int32_t index, std::int32_t value) override { calls.emplace_back(index, value); }
};

TEST_F(ScoreFixture, SaveUploadsBestScorePerRankingInUse) {
    project.SAVEFOLDER = folder.string();
    score.DebugLoad();
    for (int i = 0; i < 3; ++i) project.players.Add(QD_MNG_REF{});
    score.Ranking(2)[0].SCORE = 55;
    struct Case {
        std::int32_t method, mode;
        bool disabled;
        std::vector<std::pair<std::int32_t, std::int32_t>> expected;
    };
    const Case cases[] = {
        {0, 0, false, {{0, 1000}, {1, 1000}, {2, 55}}},
        {0, 1, false, {{2, 1000}, {3, 1000}, {4, 55}}},
        {1, 0, false, {{0, 1000}}},
        {0, 0, true, {}},
    };
    for (const Case& c : cases) {
        project.RANKINGMETHOD = c.method;
        project.DISABLEUPDATE = c.disabled;
        Uploads uploads;
        uploads.mode = c.mode;
        ASSERT_TRUE(score.DebugSave(&uploads));
        EXPECT_EQ(uploads.calls, c.expected) << "method " << c.method << " mode " << c.mode;
    }
}

} // namespace zt_score_test
