// The player program on crafted copies of the demo whose data once crashed it or exhausted memory:
// the crafted hostile games played to their end, a demo stating more records than it holds, and
// pictures that lie about their size or cost far more than their files.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "QD/compressed_file.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_sprite.hpp"
#include "shell/zt_headless_frames.hpp"
#include "shell/zt_trace.hpp"
#include "tests/shell/player_program.hpp"
#include "tests/support/black_png.hpp"
#include "tests/support/hostile_arith_demo.hpp"
#include "tests/support/hostile_demo.hpp"
#include "tests/support/progressive_jpeg.hpp"
#include "tests/support/sparse_file.hpp"
#include "tools/demogame/demo_game.hpp"

namespace zt_player_hostile_program_test {

namespace fs = std::filesystem;
using namespace player_program;

// Each crafted archive plays its frames to the end (exit status 0, not a signal), saves score.bin
// and logs what it made of the data. Lists that ask for gigabytes load what the budget allows.
class PlayerOnHostileData : public PlayerProgram, public testing::WithParamInterface<hvn::test::HostileDemo> {};

// Frames the player plays a case in. The arithmetic cases are played and drawn for 200 frames by
// the runner (RunnerOnWrappingData), and the load cases meet their bound as the game loads: 30
// frames show the player's start, load, title and shutdown's save with them. The run-time cases
// place what they ask for on the title at its first or second frame, and each of its steps asks
// the same again (the step's script cells, the run-time budget, the sizes, music, emitters,
// formations, physics and the pictures at every cell or draw), and the pools of
// every_cost_at_once and script_loops_fill_pools are full by its thirteenth: 30 frames as well.
// Two play the player's own 120: children_of_one_parent fills the pool a hundred children a step,
// and negative_score_cap's cap applies only as a score is added, whenever the title's play adds one.
std::int32_t HostileFrames(const std::string& name) {
    static const std::set<std::string> growing = {"children_of_one_parent", "negative_score_cap"};
    return growing.contains(name) ? ZT_HEADLESS_FRAMES : 30;
}

// The limit a case plays under: every_cost_at_once's fixed holdings (both pools of 10,000 and the
// targets of the largest screen, about 470 MiB with the player's own) leave 512M next to nothing
// for the rest (PlayerProgram.FixedHoldingsPastTheLimitEndTheStartWithTheLimitTheyNeed).
std::string HostileLimit(const std::string& name) { return name == "every_cost_at_once" ? "1G" : "512M"; }

TEST_P(PlayerOnHostileData, PlaysToTheEndSavesAndLogsTheBound) {
    const hvn::test::HostileDemo& demo = GetParam();
    const fs::path folder = Folder(demo.name);
    hvn::test::WriteHostileDemo(folder, demo);
    const int status = RunPlayerFor(folder, HostileFrames(demo.name), {"-LogNormal"},
                                    {"HALVERN_MEMORY_LIMIT=" + HostileLimit(demo.name)});
    const std::string log = ReadFile(folder / "player.log");
    ASSERT_EQ(status, 0) << log;
    EXPECT_TRUE(fs::exists(folder / "savedata" / "score.bin"));
    if (demo.logLine != nullptr) {
        const std::size_t first = log.find(demo.logLine);
        EXPECT_NE(first, std::string::npos) << demo.logLine;
        if (demo.logOnce && first != std::string::npos) {
            EXPECT_EQ(log.find(demo.logLine, first + 1), std::string::npos)
                << demo.logLine << " more than once\n" << log;
        }
    }
}

std::string CaseName(const testing::TestParamInfo<hvn::test::HostileDemo>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(RunTime, PlayerOnHostileData, testing::ValuesIn(hvn::test::RunTimeHostileDemos()), CaseName);
INSTANTIATE_TEST_SUITE_P(Load, PlayerOnHostileData, testing::ValuesIn(hvn::test::LoadHostileDemos()), CaseName);
INSTANTIATE_TEST_SUITE_P(Arithmetic, PlayerOnHostileData, testing::ValuesIn(hvn::test::ArithmeticHostileDemos()),
                         CaseName);

// A demo entry whose BUFFER record states 2 GiB in a file of a few hundred bytes, played by the
// title from its first step at 512M: named damaged, nothing refused for it, no notice advising a
// limit for it, and the end line's figure what was held.
TEST_F(PlayerProgram, ADemoStatingMoreRecordsThanItHoldsIsNamedDamagedAndAdvisesNothing) {
    QD_NODE root;
    root.WriteInt("PLAYER", 0);
    root.WriteInt("VERSION", ZT_TRACE::kVersion);
    root.WriteInt("MAXPOINTER", 2);
    const std::vector<std::uint8_t> records(10 * sizeof(ZT_TRACE_RECORD), 0);
    root.WriteArray("BUFFER", records.data(), static_cast<std::int32_t>(records.size()));
    std::vector<std::uint8_t> image(static_cast<std::size_t>(root.GetSize()));
    root.Serialize(image.data());
    const auto at = static_cast<std::size_t>(reinterpret_cast<const std::uint8_t*>(root.Find("BUFFER")) - root.Data());
    const std::int32_t stated = 0x7FFFFFF8;
    std::memcpy(image.data() + sizeof(QD_NODE_HEADER) + at + 4, &stated, sizeof stated);
    const fs::path stored = fs::current_path() / "stated_demo.bin";
    ASSERT_TRUE(WriteCompressedFile(stored, image.data(), image.size(), nullptr, {}, COMPRESSED_FILE_FLUSH::Unflushed));
    const std::string bytes = ReadFile(stored);
    fs::remove(stored);
    const fs::path folder = Folder("stated_demo");
    hvn::test::WriteChangedDemo(folder, [](QD_PROJECT& project) { project.AUTOSEC = 0; }, {},
                                {{hvn::test::DemoName(0), demogame::Bytes(bytes.begin(), bytes.end())}});
    const int status = RunPlayerBriefly(folder, {"-LogNormal"});
    const std::string log = ReadFile(folder / "player.log");
    ASSERT_EQ(status, 0) << log;
    EXPECT_NE(log.find("damaged file demo00.bin: QD_NODE::Parse()"), std::string::npos) << log;
    EXPECT_EQ(log.find("demo00.bin is not loaded"), std::string::npos) << log;
    EXPECT_EQ(log.find("Memory notice"), std::string::npos) << log;
    EXPECT_NE(log.find("; 0 refusals;"), std::string::npos) << log;
}

// Fifty pictures whose headers state 8192 x 8192 and hold nothing (a 45-byte PNG each), shown on
// the title beside the game's own sheets, at a limit that would hold seven of them: each fails
// and gives back what it was given, and none of the game's pictures is refused.
TEST_F(PlayerProgram, FiftyLyingPicturesLeaveTheGamesSheetsTheirRoom) {
    constexpr std::int32_t kLying = 50;
    const fs::path folder = Folder("lying_pictures");
    hvn::test::ArchiveFiles files;
    const std::vector<std::uint8_t> lying = hvn::test::HeaderOnlyPng(8192, 8192);
    for (std::int32_t i = 0; i < kLying; ++i) {
        files.emplace_back("img/lies" + std::to_string(i) + ".png", demogame::Bytes(lying.begin(), lying.end()));
    }
    hvn::test::WriteChangedDemo(
        folder,
        [](QD_PROJECT& project) {
            for (std::int32_t first = 0; first < kLying; first += QD_SPRITE::kBankCount) {
                auto* sprite = static_cast<QD_SPRITE*>(project.CreateMng(QD_KIND_SPRITE));
                for (std::int32_t b = 0; b < QD_SPRITE::kBankCount && first + b < kLying; ++b) {
                    QD_TEXTURE& bank = sprite->Bank(b);
                    bank.IMAGENAME = "img/lies" + std::to_string(first + b) + ".png";
                    bank.SIZEX = bank.SIZEY = 8192.0f;
                }
                hvn::test::ShowSpriteCorner(project, *sprite, 32 + first * 4);
            }
        },
        {}, files);
    const int status = RunPlayerBriefly(folder, {"-LogNormal"}, {"HALVERN_MEMORY_LIMIT=4G"});
    const std::string log = ReadFile(folder / "player.log");
    ASSERT_EQ(status, 0) << log;
    EXPECT_NE(log.find("img/lies49.png is not shown: it does not decode"), std::string::npos) << log;
    EXPECT_EQ(log.find("is not loaded"), std::string::npos) << log;
    EXPECT_NE(log.find("; 0 refusals;"), std::string::npos) << log;
}

// An 8 KB splash picture of 8192 x 8192 took the player to 1.67 GB and 32 s before the game began,
// and sized its window and scene to it: it is refused within the memory limit, named once, the
// logo shown in its place, and the game plays.
TEST_F(PlayerProgram, ASplashPictureBeyondTheMemoryLimitIsSkipped) {
    const fs::path folder = Folder("huge_splash");
    hvn::test::WriteChangedDemo(folder, {});
    const auto splash = hvn::test::BlackBitmapPng(8192, 8192);
    std::ofstream(folder / "kortemvalise.BIN", std::ios::binary)
        .write(reinterpret_cast<const char*>(splash.data()), static_cast<std::streamsize>(splash.size()));
    const int status = RunPlayerBriefly(folder, {"-LogNormal"});
    const std::string log = ReadFile(folder / "player.log");
    ASSERT_EQ(status, 0) << log;
    EXPECT_TRUE(fs::exists(folder / "savedata" / "score.bin"));
    const std::string line = "kortemvalise.BIN is not loaded: its 512 MiB of pixels and texture would take the "
                             "game's memory past its limit of 512 MiB (HALVERN_MEMORY_LIMIT sets it)";
    const std::size_t first = log.find(line);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(line, first + 1), std::string::npos);
}

// Pictures beside the archive that the toolkit and the splash read: 8 KB icon sheets stating
// 8192 x 8192 (676 MB when decoded unbounded) and a JPEG splash of 2 GiB that holds no blocks (read
// whole before its header was looked at). Each is refused and named; the game plays and saves.
TEST_F(PlayerProgram, CostlyPicturesBesideTheArchiveAreRefusedAndNamed) {
    const fs::path folder = Folder("costly_loose_pictures");
    hvn::test::WriteChangedDemo(folder, {});
    const auto sheet = hvn::test::BlackBitmapPng(8192, 8192);
    for (const char* name : {"icon.png", "script.png"}) {
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(sheet.data()), static_cast<std::streamsize>(sheet.size()));
    }
    ASSERT_TRUE(hvn::test::WriteSparseFile((folder / "kortemvalise.BIN").string(),
                                           hvn::test::ProgressiveGreyJpeg(64, 64, 2), std::uint64_t{2} << 30));
    const int status = RunPlayerBriefly(folder, {"-LogNormal"});
    const std::string log = ReadFile(folder / "player.log");
    ASSERT_EQ(status, 0) << log;
    EXPECT_TRUE(fs::exists(folder / "savedata" / "score.bin"));
    for (const std::string line : {"icon.png is not shown: its 262144 KiB of pixels are past the toolkit's bound",
                                   "script.png is not shown: its 262144 KiB of pixels are past the toolkit's bound",
                                   "kortemvalise.BIN is not shown: its file of 2147483648 bytes is larger than a picture"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    }
}

// Banks of the main sheet name pictures whose side data once cost gigabytes or seconds: a PNG of
// text chunks that libpng inflated and kept (80 MiB here), and a progressive JPEG of more scans
// than its size allows under five colour keys, each decoded anew. The game plays; the JPEG is
// decoded once and named once.
TEST_F(PlayerProgram, PicturesOfCostlySideDataPlayWithout) {
    const fs::path folder = Folder("costly_pictures");
    const auto banks = [](QD_PROJECT& project) {
        auto* sprite = project.FindMngAs<QD_SPRITE>(demogame::guid::SPR_MAIN);
        sprite->Bank(2).IMAGENAME = "img/texts.png";
        for (std::int32_t b = 3; b < QD_SPRITE::kBankCount; ++b) {
            sprite->Bank(b).IMAGENAME = "img/scans.jpg";
            sprite->Bank(b).COLORKEY = 0xFF000000u + static_cast<std::uint32_t>(b);
        }
    };
    const std::vector texts(20, hvn::test::CompressedTextChunk("zTXt", 4 << 20));
    hvn::test::WriteChangedDemo(folder, banks, {},
                                {{"img/texts.png", hvn::test::BlackBitmapPng(64, 64, texts)},
                                 {"img/scans.jpg", hvn::test::ProgressiveGreyJpeg(2048, 2048, 257)}});
    const int status = RunPlayerBriefly(folder, {"-LogNormal"});
    const std::string log = ReadFile(folder / "player.log");
    ASSERT_EQ(status, 0) << log;
    EXPECT_TRUE(fs::exists(folder / "savedata" / "score.bin"));
    for (const std::string line : {"img/scans.jpg is not shown: it does not decode",
                                   "ImageFormat_JPEG::decode(): more than 256 scans, the most for 2048x2048 pixels"}) {
        const std::size_t first = log.find(line);
        ASSERT_NE(first, std::string::npos) << line << "\n" << log;
        EXPECT_EQ(log.find(line, first + 1), std::string::npos) << line << " more than once";
    }
    EXPECT_EQ(log.find("img/texts.png is not shown"), std::string::npos) << "it decodes";
}

} // namespace zt_player_hostile_program_test
