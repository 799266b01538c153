// The player program's memory on crafted games that ask the most a few bytes can: its peak resident
// memory at a limit of 512M, the largest screen's targets and captures, fixed holdings past the
// limit, and pools that fill the ledger beside the memory notice.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "QD/compressed_file.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_sound.hpp"
#include "QD/qd_sprite.hpp"
#include "QD/runtime/zt_pool_slots.hpp"
#include "shell/zt_memory_notice.hpp"
#include "shell/zt_trace.hpp"
#include "tests/shell/player_program.hpp"
#include "tests/support/black_png.hpp"
#include "tests/support/hostile_demo.hpp"
#include "tests/support/progressive_jpeg.hpp"
#include "tests/support/vorbis_craft.hpp"
#include "tools/demogame/demo_game.hpp"

namespace zt_player_memory_program_test {

namespace fs = std::filesystem;
namespace guid = demogame::guid;
using namespace player_program;

// Crafted games whose data asks the most memory a few bytes can: every bound of a game's memory
// asked at once (both pools of objects with long captions, with a picture past the image bound or
// with pictures that fill it), sound effects of a stated length, pictures under many colour keys,
// the largest screen captured, the longest demo. At a limit of 512M the player's peak resident
// memory (its high-water mark, a count the kernel keeps) stays under 512 MiB; the sanitizers' own
// memory comes on top, so their builds only play the cases. The pictures and sounds are decoded
// and made textures and voices before the first frame, and the pools are full of captions from
// the fourth, each frame asking past the geometry bound: 20 frames reach the peak that the
// player's 120 do (within 0.3 %). The sanitizers, which see no peak, look at three frames of full
// pools.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::int32_t kMemoryFrames = 6;
#else
constexpr std::int32_t kMemoryFrames = 20;
#endif

struct MemoryCase {
    const char* name;
    hvn::test::ProjectChange change;
    std::function<hvn::test::ArchiveFiles()> files; // added to the archive when the case is written
};

void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }

class PlayerMemory : public PlayerProgram, public testing::WithParamInterface<MemoryCase> {};

// A figure of the end line ("511 MiB", "2.2 GiB", "512 KiB") in bytes, at its printed precision.
double LoggedSizeBytes(const std::string& text) {
    const double value = std::atof(text.c_str());
    const double unit = text.find("GiB") != std::string::npos   ? double(1 << 30)
                        : text.find("MiB") != std::string::npos ? double(1 << 20)
                                                                : 1024.0;
    return value * unit;
}

// Whether the ledger's peak stayed within its limit, from the end line's "Memory held at most A
// of the limit of B, beside C of headroom": A + C at most B, within the figures' rounding.
testing::AssertionResult LedgerWithinItsLimit(const std::string& log) {
    const std::string held = "Memory held at most ", of = " of the limit of ", beside = ", beside ", room = " of headroom";
    const std::size_t a = log.rfind(held);
    if (a == std::string::npos) return testing::AssertionFailure() << "no end line";
    const std::size_t b = log.find(of, a), c = log.find(beside, a), d = log.find(room, a);
    if (b == std::string::npos || c == std::string::npos || d == std::string::npos) {
        return testing::AssertionFailure() << "an end line of another form";
    }
    const double peak = LoggedSizeBytes(log.substr(a + held.size(), b - a - held.size())) +
                        LoggedSizeBytes(log.substr(c + beside.size(), d - c - beside.size()));
    const double limit = LoggedSizeBytes(log.substr(b + of.size(), c - b - of.size()));
    if (peak <= limit + 2 * double(1 << 20)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << log.substr(a, d - a) << ": past the limit";
}

TEST_P(PlayerMemory, PeakStaysUnder512MB) {
    const MemoryCase& c = GetParam();
    const fs::path folder = Folder(c.name);
    hvn::test::WriteChangedDemo(folder, c.change, {}, c.files ? c.files() : hvn::test::ArchiveFiles{});
    const int status = RunPlayerFor(folder, kMemoryFrames, {"-LogNormal"});
    const std::string log = ReadFile(folder / "player.log");
    ASSERT_EQ(status, 0) << log;
    EXPECT_TRUE(fs::exists(folder / "savedata" / "score.bin"));
    const long peakBytes = LoggedPeakBytes(log);
    RecordProperty("peak_bytes", std::to_string(peakBytes));
    EXPECT_GT(peakBytes, 0) << log;
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(peakBytes, 512L << 20) << log;
#endif
    EXPECT_TRUE(LedgerWithinItsLimit(log));
}

// Both pools of captions beside pictures of these sizes (hvn::test::CaptionsFillPoolsWithPictures).
MemoryCase CaptionsAndPictures(const char* name, std::vector<std::pair<std::uint32_t, std::uint32_t>> pictures) {
    return {name, hvn::test::CaptionsFillPoolsWithPictures(pictures),
            [pictures] { return hvn::test::BigPictures(pictures); }};
}

// The crafted files below are made once a test program, whichever cases it runs.

// An Ogg Vorbis stream of 12 KB that decodes to the 4,190,000 frames its last page states (silence
// in blocks of 8,192 samples): 32 MiB of samples as the player holds them (two floats a frame),
// the most a sound effect may hold.
const demogame::Bytes& StatedLongOgg() {
    static const demogame::Bytes file = [] {
        hvn::test::CraftedStream stream;
        stream.blockExponent = 13;
        stream.audioPackets = 1024;
        stream.packetBytes = 8;
        stream.statedFrames = 4'190'000;
        return hvn::test::CraftedVorbis(stream);
    }();
    return file;
}

// `count` sound effects, all naming se/stated.ogg (StatedLongOgg).
MemoryCase SoundsOfAStatedLength(const char* name, std::int32_t count) {
    return {name,
            [count](QD_PROJECT& project) {
                for (std::int32_t i = 0; i < count; ++i) {
                    auto* sound = static_cast<QD_SOUND*>(project.CreateMng(QD_KIND_SOUND));
                    sound->VOLUME = 100;
                    sound->SOUNDNAME = "se/stated.ogg";
                }
            },
            [] { return hvn::test::ArchiveFiles{{"se/stated.ogg", StatedLongOgg()}}; }};
}

// Ogg Vorbis files whose setup header carries, beside the codebook its audio uses, one of 65,536
// entries of 80 dimensions that nothing refers to: 667 KB of file, 42 MB when libvorbis unpacks it.
// Each of its own serial number, so that no two are the same file.
const demogame::Bytes& CostlyHeadersOgg(std::int32_t serial) {
    static std::map<std::int32_t, demogame::Bytes> files;
    demogame::Bytes& file = files[serial];
    if (file.empty()) {
        hvn::test::CraftedStream stream;
        stream.serial = serial;
        stream.books = {hvn::test::CraftedBook{}, hvn::test::CraftedBook{65536, 80, 1}};
        file = hvn::test::CraftedVorbis(stream);
    }
    return file;
}

// `count` sound effects, each naming a file of its own of costly headers (CostlyHeadersOgg).
MemoryCase SoundsOfCostlyHeaders(const char* name, std::int32_t count) {
    return {name,
            [count](QD_PROJECT& project) {
                for (std::int32_t i = 0; i < count; ++i) {
                    auto* sound = static_cast<QD_SOUND*>(project.CreateMng(QD_KIND_SOUND));
                    sound->VOLUME = 100;
                    sound->SOUNDNAME = "se/costly" + std::to_string(i) + ".ogg";
                }
            },
            [count] {
                hvn::test::ArchiveFiles files;
                for (std::int32_t i = 0; i < count; ++i) {
                    files.emplace_back("se/costly" + std::to_string(i) + ".ogg", CostlyHeadersOgg(i + 1));
                }
                return files;
            }};
}

// Pictures of 4096 x 4096 in six banks of the main sheet, more than the limit leaves them, then a
// script on the title that makes the screen and play area the largest (4096 x 2304): targets past
// the room the start reserved, asked once the pictures hold what they may.
MemoryCase LargestScreenAfterPictures(const char* name) {
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> pictures(6, {4096, 4096});
    return {name,
            [pictures](QD_PROJECT& project) {
                auto* sprite = project.FindMngAs<QD_SPRITE>(demogame::guid::SPR_MAIN);
                for (std::size_t i = 0; i < pictures.size(); ++i) {
                    sprite->Bank(2 + static_cast<std::int32_t>(i)).IMAGENAME = "img/big" + std::to_string(i) + ".png";
                }
                constexpr std::int32_t kLargest = 4096 | (2304 << 16);
                constexpr std::int32_t kSizes = 0x00010001; // resolution and region size
                QD_LOGIC halt = hvn::test::ScriptCell(3, 0, {});
                halt.WAIT = 1;
                hvn::test::RunOnTheTitle(project, {hvn::test::ScriptCell(3, 21, {{0, kSizes}, {1, kLargest}, {3, kLargest}})},
                                         halt);
            },
            [pictures] { return hvn::test::BigPictures(pictures); }};
}

// `keys` banks naming `file` (of side `side`), each under a colour key of its own, eight to a sprite
// sheet, each sheet shown by an object on the title from its second frame: a picture a key.
MemoryCase KeyedPictures(const char* name, std::string file, std::uint32_t side, std::int32_t keys,
                         std::function<demogame::Bytes()> make) {
    return {name,
            [file, side, keys](QD_PROJECT& project) {
                for (std::int32_t first = 0; first < keys; first += QD_SPRITE::kBankCount) {
                    auto* sprite = static_cast<QD_SPRITE*>(project.CreateMng(QD_KIND_SPRITE));
                    for (std::int32_t b = 0; b < QD_SPRITE::kBankCount && first + b < keys; ++b) {
                        QD_TEXTURE& bank = sprite->Bank(b);
                        bank.IMAGENAME = file;
                        bank.SIZEX = bank.SIZEY = static_cast<float>(side);
                        bank.COLORKEY = 0xFF000000u + static_cast<std::uint32_t>(first + b + 1);
                    }
                    hvn::test::ShowSpriteCorner(project, *sprite, 32 + first * 4);
                }
            },
            [file, make] { return hvn::test::ArchiveFiles{{file, make()}}; }};
}

// A progressive grey JPEG of 2048 x 2048 in 16 KB (16 MiB decoded).
const demogame::Bytes& ProgressiveJpeg() {
    static const demogame::Bytes file = [] {
        const std::vector<hvn::uint8> jpeg = hvn::test::ProgressiveGreyJpeg(2048, 2048, 12);
        return demogame::Bytes(jpeg.begin(), jpeg.end());
    }();
    return file;
}

// An opaque RGBA PNG of 8192 x 8192 in about 300 KB (256 MiB decoded).
const demogame::Bytes& HugeRgbaPng() {
    static const demogame::Bytes file = hvn::test::GreyRgbaPng(8192, 8192);
    return file;
}

// The largest screen and play area (4096 x 2304, CTRL "Display") from the title's first frame,
// both pools of captions, and a capture of that screen at each of ten frames.
void LargestScreenWithCaptionsAndCaptures(QD_PROJECT& project) {
    hvn::test::CaptionsFillPoolsWithPictures({})(project);
    constexpr std::int32_t kLargest = 4096 | (2304 << 16);
    constexpr std::int32_t kSizes = 0x00010001; // resolution and region size
    QD_LOGIC halt = hvn::test::ScriptCell(3, 0, {});
    halt.WAIT = 1;
    hvn::test::RunOnTheTitle(project, {hvn::test::ScriptCell(3, 21, {{0, kSizes}, {1, kLargest}, {3, kLargest}})}, halt);
    CapturesOn(project, demogame::guid::ST_TITLE, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
}

// A demo file as long as a recording may be (ZT_TRACE::kMaxRecordedSteps) less a few records, a
// step each: a stage marker, then runs of one step of buttons that change at every step (a
// pseudo-random word, so that the container hardly compresses: 26 MB in the archive). In the
// container the player saves it in; it is read whatever the limit.
demogame::Bytes LongestDemo() {
    ZT_TRACE trace;
    trace.SetMode(2);
    trace.PutMarker(0, 1);
    const auto steps = static_cast<std::int32_t>(ZT_TRACE::kMaxRecordedSteps) - 10'000;
    std::int64_t analog = 0;
    std::uint32_t buttons = 1;
    for (std::int32_t step = 0; step < steps; ++step) {
        buttons = buttons * 1664525u + 1013904223u;
        trace.Step(static_cast<std::int32_t>(buttons), 0, analog);
    }
    trace.End();
    QD_NODE root;
    root.WriteInt("PLAYER", 0);
    root.WriteInt("HIGHSCORE", 0);
    trace.Write(root);
    std::vector<std::uint8_t> image(static_cast<std::size_t>(root.GetSize()));
    root.Serialize(image.data());
    const fs::path path = fs::current_path() / "longest_demo.bin";
    if (!WriteCompressedFile(path, image.data(), image.size(), nullptr, {}, COMPRESSED_FILE_FLUSH::Unflushed)) return {};
    const std::string bytes = ReadFile(path);
    fs::remove(path);
    return demogame::Bytes(bytes.begin(), bytes.end());
}

INSTANTIATE_TEST_SUITE_P(
    , PlayerMemory,
    testing::Values(CaptionsAndPictures("captions_and_a_4096_square_picture", {{4096, 4096}}),
                    // 56 MiB of textures held, 64 MiB while the first is made.
                    CaptionsAndPictures("captions_and_pictures_that_fill_the_image_bound",
                                        {{4096, 2048}, {2048, 1024}, {2048, 1024}, {2048, 1024}}),
                    SoundsOfAStatedLength("16_sounds_of_one_stated_length", 16),
                    SoundsOfAStatedLength("200_sounds_of_one_stated_length", 200),
                    SoundsOfCostlyHeaders("15_sounds_of_costly_headers", 15),
                    LargestScreenAfterPictures("largest_screen_after_pictures"),
                    KeyedPictures("progressive_jpeg_under_40_colour_keys", "img/keyed.jpg", 2048, 40, ProgressiveJpeg),
                    KeyedPictures("rgba_png_of_8192_square_under_40_colour_keys", "img/keyed.png", 8192, 40, HugeRgbaPng),
                    MemoryCase{"largest_screen_with_captions_and_captures", LargestScreenWithCaptionsAndCaptures, {}},
                    // The title plays its demo from its first step.
                    MemoryCase{"longest_demo", [](QD_PROJECT& project) { project.AUTOSEC = 0; },
                               [] { return hvn::test::ArchiveFiles{{hvn::test::DemoName(0), LongestDemo()}}; }}),
    [](const testing::TestParamInfo<MemoryCase>& info) { return std::string(info.param.name); });

// ---- Holdings of the screen and of demos -------------------------------------------------------

// The longest demo a file may hold: ZT_TRACE's bound of recorded steps, each a record, as an
// archive entry (its container: zeros compress to a few hundred KB).
demogame::Bytes LongestDemo(const fs::path& scratch) {
    QD_NODE root;
    root.WriteInt("PLAYER", 0);
    root.WriteInt("HIGHSCORE", 0);
    root.WriteInt("VERSION", 2);
    constexpr std::int32_t kRecords = 10 * 60 * 60 * 60;
    root.WriteInt("MAXPOINTER", kRecords);
    std::vector<std::uint8_t> records(std::size_t{kRecords} * 12);
    for (std::size_t i = 0; i < records.size(); i += 12) records[i] = 2; // runs of one step
    root.WriteArray("BUFFER", records.data(), static_cast<std::int32_t>(records.size()));
    std::vector<std::uint8_t> image(static_cast<std::size_t>(root.GetSize()));
    root.Serialize(image.data());
    const fs::path file = scratch / "longest_demo.bin";
    fs::create_directories(scratch);
    EXPECT_TRUE(WriteCompressedFile(file, image.data(), image.size()));
    const std::string bytes = ReadFile(file);
    fs::remove(file);
    return demogame::Bytes(bytes.begin(), bytes.end());
}

// A screen of 4096 x 2304 (its screen and output targets 36 MiB each), both pools of 3,000 objects
// with captions, captures at the first frames of the title and of the stage a demo plays (36 MiB
// each, and the screen's copy they are read through; the pools fill soon after, leaving no object
// to take one) and, in one case, the longest demo a file may hold (26 MB of records), which the
// title loads at once: the player's peak resident memory stays under 512 MB at a limit of 512M,
// the targets charged at their size and the rest refused around them.
struct LargeScreenCase {
    const char* name;
    bool longestDemo;
};

class PlayerOnALargeScreen : public PlayerProgram, public testing::WithParamInterface<LargeScreenCase> {};

// Both pools full of captioned objects on a 4096 x 2304 screen, the title capturing it.
void LargeScreenWithCaptures(QD_PROJECT& project, std::int32_t pool) {
    hvn::test::CaptionsFillPoolsWithPictures({})(project);
    project.MAXNORMAL = pool;
    project.MAXCRITICAL = pool;
    project.SCREENW = 4096;
    project.SCREENH = 2304;
    project.AUTOSEC = 0;
    CapturesOn(project, guid::ST_TITLE, {1, 2});
    CapturesOn(project, guid::ST_STAGE1, {1, 2}); // where the demo plays
}

TEST_P(PlayerOnALargeScreen, StaysUnder512MB) {
    const fs::path folder = Folder(GetParam().name);
    hvn::test::ArchiveFiles files;
    if (GetParam().longestDemo) files.emplace_back("demo00.bin", LongestDemo(Folder("scratch")));
    hvn::test::WriteChangedDemo(folder, [](QD_PROJECT& p) { LargeScreenWithCaptures(p, 3000); }, {}, files);
    const int status = RunPlayerFor(folder, kMemoryFrames, {"-LogNormal"});
    const std::string log = ReadFile(folder / "player.log");
    ASSERT_EQ(status, 0) << log;
    EXPECT_TRUE(fs::exists(folder / "savedata" / "score.bin"));
    // Each capture is taken, or skipped by the ledger with a line (beside the demo's records).
    EXPECT_TRUE(fs::exists(folder / "capture" / "cap000.png") ||
                log.find("A screen capture is skipped: its 36 MiB") != std::string::npos)
        << log;
    if (GetParam().longestDemo) {
        EXPECT_NE(log.find("ZT_TRACE::DemoLoad demo00.bin"), std::string::npos) << log;
    }
    const long peakBytes = LoggedPeakBytes(log);
    RecordProperty("peak_bytes", std::to_string(peakBytes));
    EXPECT_GT(peakBytes, 0) << log;
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(peakBytes, 512'000'000L) << log;
#endif
}

INSTANTIATE_TEST_SUITE_P(, PlayerOnALargeScreen,
                         testing::Values(LargeScreenCase{"large_screen_captures", false},
                                         LargeScreenCase{"large_screen_captures_longest_demo", true}),
                         [](const testing::TestParamInfo<LargeScreenCase>& info) { return std::string(info.param.name); });

// With both pools of 10,000 the same game's fixed holdings (its pools, its targets and the
// player's own) pass 256M, the floor: it does not start, and says so with the limit that holds
// them. It has read and written nothing: the score.bin there before is as it was.
TEST_F(PlayerProgram, FixedHoldingsPastTheLimitEndTheStartWithTheLimitTheyNeed) {
    const fs::path folder = Folder("fixed_holdings_past_the_limit");
    hvn::test::WriteChangedDemo(folder, [](QD_PROJECT& p) { LargeScreenWithCaptures(p, 10000); });
    const fs::path score = folder / "savedata" / "score.bin";
    WriteScoreFile(score, 0);
    const std::string before = ReadFile(score);
    struct stat kept {};
    ASSERT_EQ(stat(score.c_str(), &kept), 0);
    const int status = RunPlayerFor(folder, kMemoryFrames, {"-LogNormal"}, {"HALVERN_MEMORY_LIMIT=256M"});
    const std::string log = ReadFile(folder / "player.log");
    EXPECT_EQ(status, 1) << log;
    const std::size_t error = log.find("[error] The game's fixed holdings");
    ASSERT_NE(error, std::string::npos) << log;
    const std::string line = log.substr(error, log.find('\n', error) - error);
    EXPECT_NE(line.find("past the memory limit of 256 MiB"), std::string::npos) << line;
    EXPECT_NE(line.find("HALVERN_MEMORY_LIMIT=1G"), std::string::npos) << line;
    EXPECT_EQ(log.find("Start\n"), std::string::npos) << "the game started\n" << log;
    struct stat after {};
    ASSERT_EQ(stat(score.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, kept.st_ino);
    EXPECT_EQ(ReadFile(score), before);
}

// Both pools of 10,000 captioned objects and pictures past what is left: the pools are charged
// before the pictures, which are refused around them, and the toolkit's face before both, so the
// memory notice is shown with it. A picture or frame refused is not asked again each draw: the
// ledger's refusals stay a few a frame.
TEST_F(PlayerProgram, ThePoolsFillTheLedgerAndTheMemoryNoticeKeepsItsFace) {
    const fs::path folder = Folder("pools_fill_the_ledger");
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> pictures = {
        {4096, 4096}, {4096, 2048}, {4096, 2048}, {2048, 1024}, {2048, 1024}, {2048, 1024}};
    hvn::test::WriteChangedDemo(folder, hvn::test::CaptionsFillPoolsWithPictures(pictures), {}, hvn::test::BigPictures(pictures));
    // The notice is made once the refusals have been quiet a while.
    const std::int32_t frames = kMemoryFrames + ZT_MEMORY_NOTICE::kQuietFrames + 2;
    const int status = RunPlayerFor(folder, frames, {"-LogNormal"});
    const std::string log = ReadFile(folder / "player.log");
    ASSERT_EQ(status, 0) << log;
    EXPECT_NE(log.find("Memory notice: The game asks for "), std::string::npos) << log;
    EXPECT_EQ(log.find("Built-in font"), std::string::npos) << log;
    EXPECT_EQ(log.find("Font file"), std::string::npos) << log;
    const std::string mark = " refusals; peak resident";
    const std::size_t end = log.rfind(mark);
    ASSERT_NE(end, std::string::npos) << log;
    const long refusals = std::atol(log.c_str() + log.rfind("; ", end - 1) + 2);
    EXPECT_LT(refusals, 100L * frames) << log;
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// A sanitizer's runtime owns operator new: the library cannot stand in for it there.
// Where the game's own data cannot be had (an allocation no holder charges or can refuse, as past
// RLIMIT_AS), the player ends with status 1 and the reason, never on an error's end: in the start
// (the object pools, made as the game starts) the start is refused with its line and score.bin is
// left as it was; in a stage (here the title's draw lists, which the pools size) the game ends
// through its shutdown as at an end signal, saved.
TEST_F(PlayerProgram, TheGamesOwnDataNotHadEndsItWithItsReason) {
    constexpr std::int32_t kNormal = 4999;
    constexpr std::int32_t kCritical = 997;
    const struct {
        const char* name;
        std::size_t failing; // the request of this many bytes fails
        std::vector<const char*> lines; // in this order in the log
    } cases[] = {
        {"start", kNormal * sizeof(ZT_POOL_SLOT),
         {"[error] The memory the game's data needs could not be had from the system: it does not start"}},
        {"stage", (kNormal + kCritical + 100) * sizeof(void*),
         {"[error] Main: The memory the game's data needs could not be had from the system: the game ends; "
          "shutting down",
          "End", "ZT_SCORE::DebugSave", "Game ended", "Loader stopped"}},
    };
    const fs::path library = fs::read_symlink("/proc/self/exe").parent_path() / "libfailing_new.so";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = Folder(std::string("own_data_not_had_") + c.name);
        hvn::test::WriteChangedDemo(folder, [](QD_PROJECT& p) {
            p.MAXNORMAL = kNormal;
            p.MAXCRITICAL = kCritical;
        });
        WriteScoreFile(folder / "savedata" / "score.bin", 0);
        EXPECT_EQ(RunPlayerBriefly(folder, {"-LogMore"},
                                   {"LD_PRELOAD=" + library.string(), "HVN_FAILING_NEW_BYTES=" + std::to_string(c.failing)}),
                  1);
        const std::string log = ReadFile(folder / "player.log");
        std::size_t at = 0;
        for (const char* line : c.lines) {
            const std::size_t found = log.find(line, at);
            ASSERT_NE(found, std::string::npos) << line << " missing or out of order\n" << log;
            at = found + 1;
        }
        EXPECT_EQ(log.find("an error ended the game"), std::string::npos) << log;
        EXPECT_EQ(log.find("could not be saved"), std::string::npos) << log;
        const SavedScore saved = ReadScoreFile(folder / "savedata" / "score.bin");
        EXPECT_EQ(saved.bestScore, 777777); // kept by the start, or read and saved by the shutdown
        EXPECT_EQ(saved.custom0, 4242);
    }
}
#endif

} // namespace zt_player_memory_program_test
