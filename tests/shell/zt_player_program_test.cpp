// The player program as a child process on the demo game, headless (it ends by itself after two
// seconds of frames, or the few that HALVERN_HEADLESS_FRAMES asks): its exit status, its save file
// and the order of its shutdown; and on crafted copies of the demo whose data once crashed it or
// exhausted memory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <sched.h>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "QD/compressed_file.hpp"
#include "framework/core/base/memory_ledger.hpp"
#include "QD/qd_hash.hpp"
#include "QD/qd_archive_writer.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_script.hpp"
#include "QD/qd_sheet.hpp"
#include "QD/qd_stage.hpp"
#include "shell/zt_address_space.hpp"
#include "shell/zt_headless_frames.hpp"
#include "shell/zt_memory_notice.hpp"
#include "shell/zt_trace.hpp"
#include "tests/framework/platform/x11_close_request.hpp"
#include "tests/support/child_wait.hpp"
#include "tests/support/command_within.hpp"
#include "tests/support/hostile_arith_demo.hpp"
#include "tests/support/hostile_demo.hpp"
#include "tests/support/program_start.hpp"
#include "tests/support/progressive_jpeg.hpp"
#include "tests/support/sparse_file.hpp"
#include "tests/support/vorbis_craft.hpp"
#include "tests/support/x11_server.hpp"
#include "tests/support/x11_window_manager.hpp"
#include "tests/shell/ogg_maker.hpp"
#include "tests/shell/player_program.hpp"
#include "tools/demogame/demo_large.hpp"
#include "tools/demogame/demo_game.hpp"

namespace zt_player_program_test {

namespace fs = std::filesystem;
using namespace player_program;

// The player whose frame 60 never ends (stuck_player/), beside this program.
fs::path StuckPlayerPath() { return fs::read_symlink("/proc/self/exe").parent_path() / "stuck_player"; }

// Polls until the log holds `line`; false after `seconds`.
bool WaitForLine(const fs::path& log, const std::string& line, int seconds) {
    seconds = Scaled(seconds);
    for (int i = 0; i < seconds * 20; ++i) {
        if (ReadFile(log).find(line) != std::string::npos) return true;
        usleep(50'000);
    }
    return false;
}

// Waits up to `seconds` for the player to end, then stops it hard; whether it ended by itself,
// and then its wait status.
bool WaitOrKill(pid_t pid, int seconds, int& status) {
    const std::optional<int> ended = hvn::test::WaitWithin(pid, std::chrono::seconds(Scaled(seconds)));
    if (ended) status = *ended;
    return ended.has_value();
}

// In a home folder whose name is not ASCII (UTF-8, as /home/jos\xC3\xA9), the game's folder below it
// named in kana: the player reads its archive and writes its saves and caches there.
TEST_F(PlayerProgram, PlaysTheDemoHeadlessAndShutsDownInOrder) {
    const fs::path home = Folder("jos\xC3\xA9");
    const fs::path folder = home / "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0";
    hvn::test::WriteChangedDemo(folder, {});
    ASSERT_EQ(RunPlayer(folder, {"-LogNormal", "-fullscreen"},
                        {"HOME=" + home.string(), "XDG_DATA_HOME=" + (home / ".local" / "share").string()}),
              0);
    EXPECT_TRUE(fs::exists(folder / "savedata" / "score.bin"));
    const std::string log = ReadFile(folder / "player.log");
    // An argument that is no option is named, and play goes on.
    EXPECT_NE(log.find("[warning] Unknown command-line argument ignored: -fullscreen\n"), std::string::npos);
    // The toolkit's optional icon sheets and the splash file are not there: nothing to report.
    EXPECT_EQ(log.find("[fail]"), std::string::npos) << log;
    EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
    std::size_t at = 0;
    for (const char* line : {"kortemvalise.DAT", "Start", "End", "Desktop deleted", "Game ended", "Targets deleted",
                             "Archive unmounted", "Loader stopped"}) {
        const std::size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " missing or out of order";
        at = found + 1;
    }
}

// A game the player cannot start: an archive of another program (its name in another case, too),
// none at all, or a game that needs Steam where there is no client. One test a case: each starts
// the whole player, which under ThreadSanitizer takes most of a test's time on a loaded machine.
struct UnstartedGame {
    const char* name;
    std::function<void(QD_PROJECT&)> change; // none: no archive at all
    const char* logLine;
    bool gameStarted; // the game ran (and saved) before the failure
};

void PrintTo(const UnstartedGame& c, std::ostream* os) { *os << c.name; }

class PlayerProgramUnstarted : public PlayerProgram, public testing::WithParamInterface<UnstartedGame> {};

TEST_P(PlayerProgramUnstarted, EndsWithAFailure) {
    const UnstartedGame& c = GetParam();
    const fs::path folder = Folder(c.name);
    fs::create_directories(folder);
    if (c.change) {
        hvn::test::WriteChangedDemo(folder, c.change);
    }
    EXPECT_NE(RunPlayer(folder, {"-LogNormal"}), 0);
    EXPECT_EQ(fs::exists(folder / "savedata"), c.gameStarted);
    const std::string log = ReadFile(folder / "player.log");
    EXPECT_NE(log.find(c.logLine), std::string::npos) << log;
    EXPECT_EQ(log.find("Start\n"), std::string::npos); // the main loop never ran
    if (std::string(c.name) != "steam") {
        EXPECT_TRUE(fs::exists(folder / "halvern_log.html")); // an error was logged
    }
}

INSTANTIATE_TEST_SUITE_P(
    , PlayerProgramUnstarted,
    testing::Values(
        UnstartedGame{"other", [](QD_PROJECT& p) { p.EXENAME = "another"; },
                      "[error] The archive belongs to another program: its project names another.DAT, the player "
                      "reads kortemvalise.DAT",
                      false},
        UnstartedGame{"upper", [](QD_PROJECT& p) { p.EXENAME = "KORTEMVALISE"; },
                      "names KORTEMVALISE.DAT, the player reads", false},
        UnstartedGame{"missing", nullptr, "/missing/kortemvalise.DAT: file not found", false},
        // No Steam client here: a game that needs it cannot start.
        UnstartedGame{"steam", [](QD_PROJECT& p) { p.STEAM = true, p.APPID = 480; }, "Steam Api failed", true}),
    [](const testing::TestParamInfo<UnstartedGame>& info) { return std::string(info.param.name); });

// An archive that is not one: the box keeps its short text, the error line names the file and why.
TEST_F(PlayerProgram, DamagedArchiveIsNamedInTheErrorLog) {
    const fs::path folder = Folder("garbage");
    fs::create_directories(folder);
    // The header's check word (1) differs from its entry count (2).
    std::ofstream(folder / demogame::kArchiveName, std::ios::binary) << std::string("\0\0\0\0\1\0\0\0\2\0\0\0\0\0\0\0", 16);
    EXPECT_EQ(RunPlayer(folder, {}), 1);
    const std::string log = ReadFile(folder / "player.log");
    EXPECT_NE(log.find("[error] FileSystem Initialize failed: " + (folder / demogame::kArchiveName).string() +
                       ": CRC error"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("ERROR: FileSystem Initialize failed\n"), std::string::npos) << log;
    EXPECT_NE(ReadFile(folder / "halvern_log.html").find("CRC error"), std::string::npos);
}

// Refused, and saved nowhere else either (the game's folder once took it): status 1, as when the
// folder cannot be locked. Every spelling, and the runner: game_save_folder_run_test.cpp.
TEST_F(PlayerProgram, SaveFolderOutsideTheGameFolderIsRefused) {
    const fs::path folder = Folder("escape") / "game";
    hvn::test::WriteChangedDemo(folder, [](QD_PROJECT& p) { p.SAVEFOLDER = "../outside"; });
    ASSERT_EQ(RunPlayerBriefly(folder, {}), 1);
    EXPECT_FALSE(fs::exists(folder.parent_path() / "outside"));
    EXPECT_FALSE(fs::exists(folder / "score.bin"));
}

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

void CapturesOn(QD_PROJECT& project, std::int32_t stage, std::initializer_list<std::int32_t> frames);

struct MemoryCase {
    const char* name;
    hvn::test::ProjectChange change;
    std::function<hvn::test::ArchiveFiles()> files; // added to the archive when the case is written
};

void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }

class PlayerMemory : public PlayerProgram, public testing::WithParamInterface<MemoryCase> {};

// The player's peak resident memory as its log's last lines give it (VmHWM, its own since its
// exec); wait4's figure would keep this test program's, which a spawned child inherits until exec.
long LoggedPeakBytes(const std::string& log) {
    const std::string mark = "; peak resident ";
    const std::size_t at = log.rfind(mark);
    return at == std::string::npos ? -1 : std::atol(log.c_str() + at + mark.size());
}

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
                    QD_SPRITE_PATTERN shown;
                    shown.RW = shown.RH = 32.0f;
                    sprite->patterns.push_back(std::move(shown));
                    auto* object = static_cast<QD_OBJECT*>(project.CreateMng(QD_KIND_OBJECT));
                    object->role = QD_OBJKIND_USER;
                    object->ATTRIB = 1u << 7; // never vanishes by itself
                    object->PARAM[QD_OBJPARAM_PATTERN] = 1;
                    object->PARAM[QD_OBJPARAM_LIFE] = 1;
                    object->sprites.Add({sprite->GUID, nullptr});
                    object->STRENABLED = false;
                    object->FONTGUID = 0;
                    hvn::test::PlaceOnTitleAndFirstStage(project, object->GUID, 32 + first * 4, 32);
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
                QD_SPRITE_PATTERN shown;
                shown.RW = shown.RH = 32.0f;
                sprite->patterns.push_back(std::move(shown));
                auto* object = static_cast<QD_OBJECT*>(project.CreateMng(QD_KIND_OBJECT));
                object->role = QD_OBJKIND_USER;
                object->ATTRIB = 1u << 7;
                object->PARAM[QD_OBJPARAM_PATTERN] = 1;
                object->PARAM[QD_OBJPARAM_LIFE] = 1;
                object->sprites.Add({sprite->GUID, nullptr});
                object->STRENABLED = false;
                object->FONTGUID = 0;
                hvn::test::PlaceOnTitleAndFirstStage(project, object->GUID, 32 + first * 4, 32);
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

// ---- Endings: errors, signals and saves ---------------------------------------------------------

namespace guid = demogame::guid;


// VAR "Config" writes local variable 0 into an item; VAR "Math" puts a constant there first.
using hvn::test::SetVar0;
QD_LOGIC WriteConfig(std::int32_t item, std::int32_t n = 0) { return hvn::test::ScriptCell(10, 10, {{0, item}, {1, n}, {2, 0}, {3, 1}}); }
// DRAW "Capture": the screen as capture/cap000.png in the game's folder, written by a frame.
QD_LOGIC Capture() { return hvn::test::ScriptCell(6, 10, {}); }

// The title runs `cells` from its first frame, then halts.
void RunOnTheTitle(QD_PROJECT& project, std::initializer_list<QD_LOGIC> cells) {
    QD_LOGIC halt = hvn::test::ScriptCell(3, 0, {});
    halt.WAIT = 1;
    hvn::test::RunOnTheTitle(project, cells, halt);
}

// score.bin as the player's container holds it (no VERSION: read without the title check), with
// a ranking entry and a custom number to find again.
void WriteScoreFile(const fs::path& path, std::int32_t sizeScale) {
    QD_NODE root;
    QD_NODE& entry = *root.CreateIndexedChild("BUF", 0);
    entry.WriteInt("SCORE", 777777);
    entry.WriteArray("NAME", "KEEPME\0\0\0\0\0\0\0\0\0", 16);
    root.WriteInt("CUSTOM0", 4242);
    root.WriteInt("SIZESCALE", sizeScale);
    std::vector<std::uint8_t> image(static_cast<std::size_t>(root.GetSize()));
    root.Serialize(image.data());
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(WriteCompressedFile(path, image.data(), image.size()));
}

struct SavedScore {
    bool read = false;
    std::int32_t bestScore = 0, custom0 = 0, sizeScale = 0;
};

SavedScore ReadScoreFile(const fs::path& path) {
    SavedScore saved;
    std::optional<QD_BYTES> image = ReadCompressedFile(path, std::size_t{1} << 20);
    if (!image || image->empty()) return saved;
    QD_NODE root{QD_NODE::NoBuffer{}};
    try {
        root.Parse(image->data(), image->size());
    } catch (const QD_NODE_ERROR&) {
        return saved;
    }
    saved.read = true;
    saved.bestScore = QD_ReadInt(*root.FindIndexedChild("BUF", 0), "SCORE", 0);
    saved.custom0 = QD_ReadInt(root, "CUSTOM0", 0);
    saved.sizeScale = QD_ReadInt(root, "SIZESCALE", -1);
    return saved;
}

// Saved by the shutdown: a new file renamed over the one WriteScoreFile wrote (inode before), with
// its rankings and settings.
void ExpectSavedAnew(const fs::path& score, ino_t before) {
    struct stat after {};
    ASSERT_EQ(stat(score.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before);
    const SavedScore saved = ReadScoreFile(score);
    EXPECT_EQ(saved.bestScore, 777777);
    EXPECT_EQ(saved.custom0, 4242);
}

// Screen sizes that game data or score.bin ask for never stop the player: it plays and saves,
// and with a ratio saved or found in score.bin it starts again. Each script ends by writing
// custom number 0, which shows it ran to its end.
struct ScreenCase {
    const char* name;
    std::function<void(QD_PROJECT&)> change;
    std::int32_t storedScale; // SIZESCALE in a score.bin there before, or -1 for none
    std::int32_t savedScale;  // SIZESCALE saved
    std::int32_t savedCustom;
    int runs;
};

void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.name; }

void PlaysAndSaves(const fs::path& folder, const ScreenCase& c) {
    SCOPED_TRACE(c.name);
    hvn::test::WriteChangedDemo(folder, c.change ? c.change : [](QD_PROJECT&) {});
    const fs::path score = folder / "savedata" / "score.bin";
    if (c.storedScale != -1) WriteScoreFile(score, c.storedScale);
    for (int run = 0; run < c.runs; ++run) {
        ASSERT_EQ(RunPlayerBriefly(folder, {"-LogNormal"}), 0) << "run " << run << "\n" << ReadFile(folder / "player.log");
        const SavedScore saved = ReadScoreFile(score);
        ASSERT_TRUE(saved.read);
        EXPECT_EQ(saved.sizeScale, c.savedScale);
        EXPECT_EQ(saved.custom0, c.savedCustom);
        if (run == 0 && c.storedScale != -1) {
            EXPECT_NE(ReadFile(folder / "player.log").find("[warning] ZT_SCORE: SIZESCALE"), std::string::npos);
        }
    }
}

// One player run or two a case, so that each case is a test of its own (slow under sanitizers).
class PlayerScreenSizes : public PlayerProgram, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(PlayerScreenSizes, DoNotStopThePlayer) { PlaysAndSaves(Folder(GetParam().name), GetParam()); }

std::function<void(QD_PROJECT&)> Display(std::int32_t w, std::int32_t h) {
    return [w, h](QD_PROJECT& p) { RunOnTheTitle(p, {hvn::test::ScriptCell(3, 21, {{0, 1}, {1, hvn::test::Pack(w, h)}}), SetVar0(99), WriteConfig(10)}); };
}

INSTANTIATE_TEST_SUITE_P(
    FromGameDataAndScoreBin, PlayerScreenSizes,
    ::testing::Values(
        ScreenCase{"display0x0", Display(0, 0), -1, 0, 99, 1}, ScreenCase{"displayMinus1", Display(-1, -1), -1, 0, 99, 1},
        ScreenCase{"displayWidthOnly", Display(0, 480), -1, 0, 99, 1},
        ScreenCase{"displayHeightOnly", Display(640, 0), -1, 0, 99, 1},
        ScreenCase{"configScale",
                   [](QD_PROJECT& p) {
                       RunOnTheTitle(p, {SetVar0(0x7FFFFFFF), WriteConfig(5), SetVar0(99), WriteConfig(10)});
                   },
                   -1, 8, 99, 2},
        ScreenCase{"scoreScale", nullptr, 0x7FFFFFFF, 0, 4242, 2},
        ScreenCase{"scoreScaleNegative", nullptr, -3, 0, 4242, 1}),
    [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

// An error that ends the game in a frame: the shutdown still runs and saves, the error is logged
// (HTML log too) and shown, and the status says it failed.
TEST_F(PlayerProgram, AnErrorInAFrameStillSavesAndExitsNonZero) {
    const fs::path folder = Folder("error");
    hvn::test::WriteChangedDemo(folder, [](QD_PROJECT& p) {
        p.stages.Clear();
        p.STAGETITLE = {0, nullptr};
    });
    WriteScoreFile(folder / "savedata" / "score.bin", 0);
    EXPECT_EQ(RunPlayerBriefly(folder, {"-LogNormal"}), 1);
    const std::string log = ReadFile(folder / "player.log");
    std::size_t at = 0;
    for (const char* line : {"[error] Main: an error ended the game; shutting down", "End", "Game ended",
                             "Loader stopped", "[error] 🛑 Error:", "Application Error: Error:"}) {
        const std::size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " missing or out of order\n" << log;
        at = found + 1;
    }
    const SavedScore saved = ReadScoreFile(folder / "savedata" / "score.bin");
    EXPECT_EQ(saved.bestScore, 777777); // read at the start and saved by the shutdown
    EXPECT_EQ(saved.custom0, 4242);
    EXPECT_TRUE(fs::exists(folder / "halvern_log.html"));
}

// A score.bin that reads but holds nothing usable is kept beside the new one, byte for byte.
class PlayerDamagedScore : public PlayerProgram, public ::testing::WithParamInterface<const char*> {};

std::string DamagedScoreBytes(const std::string& kind, const fs::path& scratch) {
    WriteScoreFile(scratch, 0);
    const std::string sound = ReadFile(scratch);
    if (kind == "empty") return "";
    if (kind == "cut") return sound.substr(0, sound.size() / 2);
    if (kind == "flipped") {
        std::string flipped = sound;
        for (std::size_t i = 8; i < flipped.size(); i += 3) flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
        return flipped;
    }
    std::string random(300, '\0');
    std::uint32_t state = 12345;
    for (char& byte : random) byte = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
    return random;
}

TEST_P(PlayerDamagedScore, IsKeptBeforeItIsReplaced) {
    const fs::path folder = Folder(std::string("damaged_") + GetParam());
    hvn::test::WriteChangedDemo(folder, {});
    const std::string bytes = DamagedScoreBytes(GetParam(), Folder("made") / "score.bin");
    fs::create_directories(folder / "savedata");
    std::ofstream(folder / "savedata" / "score.bin", std::ios::binary) << bytes;
    ASSERT_EQ(RunPlayerBriefly(folder, {"-LogNormal"}), 0);
    EXPECT_EQ(ReadFile(folder / "savedata" / "score.bin.bad"), bytes);
    EXPECT_TRUE(ReadScoreFile(folder / "savedata" / "score.bin").read);
    const std::string log = ReadFile(folder / "player.log");
    EXPECT_NE(log.find("is damaged: kept as savedata/score.bin.bad"), std::string::npos);
    EXPECT_NE(log.find("Notice: score.bin was damaged: it is kept as score.bin.bad"), std::string::npos);
}

// A second damaged file is kept under the next free name, and the notice names that one.
TEST_F(PlayerProgram, SecondDamagedScoreKeepsTheFirstCopy) {
    const fs::path folder = Folder("damaged_twice");
    hvn::test::WriteChangedDemo(folder, {});
    fs::create_directories(folder / "savedata");
    std::ofstream(folder / "savedata" / "score.bin.bad", std::ios::binary) << "kept before";
    std::ofstream(folder / "savedata" / "score.bin", std::ios::binary) << "damaged again";
    ASSERT_EQ(RunPlayerBriefly(folder, {"-LogNormal"}), 0);
    EXPECT_EQ(ReadFile(folder / "savedata" / "score.bin.bad"), "kept before");
    EXPECT_EQ(ReadFile(folder / "savedata" / "score.bin.bad.1"), "damaged again");
    const std::string log = ReadFile(folder / "player.log");
    EXPECT_NE(log.find("Notice: score.bin was damaged: it is kept as score.bin.bad.1"), std::string::npos);
}

// Every game's save is score.bin, in a folder the game's data names: one of another game (its
// HASH another title's) is kept aside whole under its game's name, and named in the log and a
// notice, before this game's save replaces it. This game's own save, which the other game kept
// aside so when it started there, is taken back and played on, and a notice says so.
TEST_F(PlayerProgram, AnotherGamesScoreIsKeptBeforeItIsReplaced) {
    const fs::path folder = Folder("other_game_score");
    hvn::test::WriteChangedDemo(folder, {});
    QD_NODE root;
    root.WriteInt("VERSION", 3);
    root.WriteInt("HASH", static_cast<std::int32_t>(QD_NameHash("Another Game")));
    root.CreateIndexedChild("BUF", 0)->WriteInt("SCORE", 123456);
    std::vector<std::uint8_t> image(static_cast<std::size_t>(root.GetSize()));
    root.Serialize(image.data());
    const fs::path score = folder / "savedata" / "score.bin";
    fs::create_directories(score.parent_path());
    ASSERT_TRUE(WriteCompressedFile(score, image.data(), image.size()));
    const std::string bytes = ReadFile(score);
    char kept[32];
    std::snprintf(kept, sizeof kept, "score.bin.game-%08x", QD_NameHash("Another Game"));
    char ours[32];
    std::snprintf(ours, sizeof ours, "score.bin.game-%08x", QD_NameHash("DEMO SHOOTER")); // the demo's TITLE
    WriteScoreFile(folder / "savedata" / ours, 0);
    ASSERT_EQ(RunPlayerBriefly(folder, {"-LogNormal"}), 0);
    EXPECT_TRUE(ReadFile(folder / "savedata" / kept) == bytes) << "not kept whole";
    EXPECT_FALSE(fs::exists(folder / "savedata" / ours)) << "not taken back";
    const SavedScore saved = ReadScoreFile(score);
    EXPECT_EQ(saved.bestScore, 777777);
    EXPECT_EQ(saved.custom0, 4242);
    const std::string log = ReadFile(folder / "player.log");
    EXPECT_NE(log.find(std::string("belongs to another game: kept as savedata/") + kept), std::string::npos) << log;
    EXPECT_NE(log.find(std::string("Notice: score.bin was another game's: it is kept as ") + kept), std::string::npos);
    EXPECT_NE(log.find(std::string("this game's save kept as savedata/") + ours + " is taken back as savedata/score.bin"),
              std::string::npos);
    EXPECT_NE(log.find(std::string("Notice: This game's save, kept aside by another game, is in use again: ") + ours),
              std::string::npos);
}

// A stranger's save folder holding a kept save whose name carries a terminal's sequences (OSC 0 sets
// its title, ended by BEL; CSI 2J clears it; CSI 31m turns the rest red; a C1 CSI as UTF-8): the
// log names the file with each control shown escaped, and stderr's bytes hold no control
// character but the line ends.
TEST_F(PlayerProgram, AStrangersFileNameReachesStderrWithItsControlsEscaped) {
    const fs::path folder = Folder("control_name");
    hvn::test::WriteChangedDemo(folder, {});
    fs::create_directories(folder / "savedata");
    const std::string name = "score.bin.game-\x1B]0;PWNED\x07\x1B[2J\x1B[31m\xC2\x9B" "1m\r";
    std::ofstream(folder / "savedata" / name, std::ios::binary) << "not a save";
    ASSERT_EQ(RunPlayerBriefly(folder, {"-LogNormal"}), 0) << ReadFile(folder / "player.log");
    const std::string log = ReadFile(folder / "player.log");
    EXPECT_NE(log.find("score.bin.game-\\x1B]0;PWNED\\x07\\x1B[2J\\x1B[31m\\u009B1m\\r"), std::string::npos)
        << "the name, escaped, not in the log\n" << log;
    for (std::size_t i = 0; i < log.size(); ++i) {
        const auto byte = static_cast<unsigned char>(log[i]);
        const bool c1 = byte == 0xC2 && i + 1 < log.size() && static_cast<unsigned char>(log[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(log[i + 1]) <= 0x9F;
        ASSERT_FALSE((byte < 0x20 && byte != '\n') || byte == 0x7F || c1)
            << "control byte " << static_cast<int>(byte) << " at " << i << ": " << log.substr(i > 80 ? i - 80 : 0, 160);
    }
}

// The font cache as the player meets it: a built-in face cut short (which once failed every start
// with "Loading Font for Print failed") is unpacked again, as is one with a folder in its place
// (which failed every start with status 255), a FIFO in place of an optional face is passed over
// at once, not waited on for ever, and an optional face past the bound of a font file is not read.
TEST_F(PlayerProgram, StartsOverADamagedFontCache) {
    const fs::path folder = Folder("font_cache");
    hvn::test::WriteChangedDemo(folder, {});
    const fs::path fonts = folder / "xdg/Halvern/0.4.3.1/font";
    fs::create_directories(fonts / "mplus/mplus-1p-regular.ttf/inside");
    std::ofstream(fonts / "mplus/mplus-1p-regular.ttf/inside/file", std::ios::binary) << "a file";
    std::ofstream(fonts / "mplus/mplus-1p-medium.ttf", std::ios::binary) << "cut short";
    fs::create_directories(fonts / "fontawesome");
    ASSERT_EQ(mkfifo((fonts / "fontawesome/fontawesome-solid.otf").c_str(), 0600), 0);
    std::ofstream(fonts / "fontawesome/fontawesome-brands.otf", std::ios::binary) << "OTTO";
    fs::resize_file(fonts / "fontawesome/fontawesome-brands.otf", std::uintmax_t{40} << 20);
    const pid_t pid = StartPlayer(folder, {"-LogNormal"}, {"XDG_DATA_HOME=" + (folder / "xdg").string(), kFewFrames});
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_TRUE(WaitOrKill(pid, 90, status)) << "the player waited on its font cache";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_GT(fs::file_size(fonts / "mplus/mplus-1p-medium.ttf"), 100'000u);
    EXPECT_TRUE(fs::is_regular_file(fonts / "mplus/mplus-1p-regular.ttf"));
    const std::string log = ReadFile(folder / "player.log");
    EXPECT_NE(log.find("mplus-1p-medium.ttf\" differs from the built-in one: unpacked again"), std::string::npos) << log;
    EXPECT_NE(log.find("fontawesome-solid.otf\" refused: not a regular file"), std::string::npos) << log;
    EXPECT_NE(log.find("fontawesome-brands.otf\" refused: larger than 32 MiB"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(EmptyCutFlippedOrRandom, PlayerDamagedScore,
                         ::testing::Values("empty", "cut", "flipped", "random"));

// A save folder that cannot be made, so neither locked: the game plays, and says at its start (a
// notice) and at its end (the system box, printed here without a display) that nothing is saved;
// the status is non-zero.
TEST_F(PlayerProgram, ASaveThatFailsIsShownAndExitsNonZero) {
    const fs::path folder = Folder("unwritable");
    hvn::test::WriteChangedDemo(folder, {});
    std::ofstream(folder / "savedata") << "a file where the folder should be";
    EXPECT_EQ(RunPlayerBriefly(folder, {"-LogNormal"}), 1);
    const std::string log = ReadFile(folder / "player.log");
    const std::string saves = (folder / "savedata").string();
    EXPECT_NE(log.find("[error] The save folder " + saves + " cannot be locked (create_directories savedata: "),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Notice: The save folder cannot be locked: nothing is saved in this run. The folder: " + saves),
              std::string::npos);
    EXPECT_NE(log.find("[error] ZT_SCORE::DebugSave savedata/score.bin: not saved, the save folder could not be locked"),
              std::string::npos);
    EXPECT_NE(log.find("ERROR: The rankings and settings could not be saved"), std::string::npos) << log;
    EXPECT_TRUE(fs::exists(folder / "halvern_log.html"));
}

// Folders the system cannot look at, as a stranger's machine and game folder may hold them: with
// $XDG_DATA_HOME a link loop the player starts and plays without the engine cache (it named the
// loop, and read its fonts from its own copies); with the log page's name a link loop, the error
// of a save that fails (a file in place of the save folder) still ends through the shutdown and
// its page (both aborted the player, status 134).
TEST_F(PlayerProgram, FoldersThatCannotBeLookedAtAreNamedAndPassedBy) {
    const fs::path folder = Folder("link_loops");
    hvn::test::WriteChangedDemo(folder, {});
    std::ofstream(folder / "savedata") << "a file where the folder should be";
    fs::create_symlink("xdg", folder / "xdg");
    fs::create_symlink("halvern_log.html", folder / "halvern_log.html");
    EXPECT_EQ(RunPlayerBriefly(folder, {"-LogNormal"}, {"XDG_DATA_HOME=" + (folder / "xdg").string()}), 1);
    const std::string log = ReadFile(folder / "player.log");
    const std::string loop = "cannot be used: \"" + (folder / "xdg").string() + "\" is a link loop; ";
    EXPECT_NE(log.find(loop + "the built-in fonts are read from the player's own copies, in memory"), std::string::npos)
        << log;
    EXPECT_NE(log.find(": Start\n"), std::string::npos) << "the game did not start";
    EXPECT_NE(log.find("ERROR: The rankings and settings could not be saved"), std::string::npos) << log;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / "halvern_log.html")));
    EXPECT_NE(ReadFile(folder / "halvern_log.html").find("is a link loop"), std::string::npos);
}

// A log piped into a program that has ended (as Ctrl+C ends both ends of a pipe): the player's
// writes fail, and it still plays, saves and exits 0 instead of dying at SIGPIPE.
TEST_F(PlayerProgram, ALogPipeWithoutAReaderDoesNotEndThePlayer) {
    const fs::path folder = Folder("pipe");
    hvn::test::WriteChangedDemo(folder, {});
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    const pid_t pid = StartPlayer(folder, {"-LogNormal"}, {kFewFrames}, {.err = ends[1]});
    close(ends[1]);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_TRUE(WaitOrKill(pid, 60, status)) << "the player did not end within a minute";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(fs::exists(folder / "savedata" / "score.bin"));
}

// stdout a pipe that nothing reads, and a damaged score.bin whose LZ4 error was once printed
// there: the line waited in stdio's buffer, and the exit, which writes it, then waited on the
// pipe for good after the engine had ended. The error is logged; the player ends as usual.
TEST_F(PlayerProgram, AStdoutThatNothingReadsDoesNotHoldTheEnd) {
    const fs::path folder = Folder("stdout_full");
    hvn::test::WriteChangedDemo(folder, {});
    fs::create_directories(folder / "savedata");
    std::ofstream(folder / "savedata" / "score.bin", std::ios::binary)
        << DamagedScoreBytes("flipped", Folder("made") / "score.bin");
    FullPipe out;
    const pid_t pid = StartPlayer(folder, {"-LogNormal"}, {kFewFrames}, {.out = out.writeEnd()});
    out.closeWriteEnd();
    ASSERT_GT(pid, 0);
    int status = 0;
    const fs::path log = folder / "player.log";
    ASSERT_TRUE(WaitOrKill(pid, 60, status)) << "still running: its exit waits on stdout\n" << ReadFile(log);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string text = ReadFile(log);
    EXPECT_NE(text.find("[warning] LZ4 frame not decoded: ERROR_frameType_unknown\n"), std::string::npos) << text;
    EXPECT_NE(text.find("is damaged: kept as savedata/score.bin.bad"), std::string::npos) << text;
    EXPECT_TRUE(ReadScoreFile(folder / "savedata" / "score.bin").read);
}

// A player started by prlimit with `limit` (as "--as=N"), its stderr a pipe read to the end (a
// file would be held to a file-size limit too): its wait status and what it wrote.
struct LimitedRun {
    bool ended = false;
    int status = 0;
    std::string err;
};

LimitedRun RunPlayerUnder(const fs::path& folder, const std::string& limit, std::vector<std::string> env) {
    LimitedRun run;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return run;
    env.push_back(kFewFrames);
    const pid_t pid = StartProgram("/usr/bin/prlimit", folder, {limit, PlayerPath().string(), "-LogNormal"}, env,
                                   {.err = ends[1]});
    close(ends[1]);
    const auto deadline = std::chrono::steady_clock::now() + PlayerDeadline();
    char buffer[4096];
    for (;;) {
        pollfd ready{ends[0], POLLIN, 0};
        if (poll(&ready, 1, 100) > 0) {
            const ssize_t got = read(ends[0], buffer, sizeof(buffer));
            if (got <= 0) break;
            run.err.append(buffer, static_cast<std::size_t>(got));
        }
        if (std::chrono::steady_clock::now() > deadline) break;
    }
    close(ends[0]);
    if (pid > 0) run.ended = WaitOrKill(pid, 10, run.status);
    return run;
}

int Processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 1;
}

// Under an address space too small to start (where the graphics driver died of SIGSEGV in its
// shader set-up, or an allocation in the engine's set-up aborted) the start is refused, status 1,
// naming RLIMIT_AS and what the player needs; just above it the player plays on what RLIMIT_AS
// leaves, never a floor past it. Under a file-size limit a write past it fails as on a full disk
// (the save is told as not written, status 1) instead of ending the player at SIGXFSZ.
TEST_F(PlayerProgram, LimitsOfTheAddressSpaceAndFileSizeEndNoStartAtASignal) {
    const fs::path folder = Folder("rlimits");
    hvn::test::WriteChangedDemo(folder, {});
    const std::int64_t needed = ZT_StartAddressSpace(Processors());
    const std::string refused = "the player needs " + hvn::FormatMemorySize(needed) + " to start";
    const struct {
        std::string limit;
        int status;
        std::vector<std::string> said;
    } cases[] = {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        // A sanitizer's shadow maps far more than any of these.
        {"--as=" + std::to_string(std::int64_t{300} << 20), 1, {"RLIMIT_AS (ulimit -v) allows 300 MiB", refused}},
        {"--as=" + std::to_string(std::int64_t{500} << 20), 1, {"RLIMIT_AS (ulimit -v) allows 500 MiB", refused}},
        {"--as=" + std::to_string(needed - (std::int64_t{1} << 20)), 1, {refused}},
        {"--as=" + std::to_string(needed + (std::int64_t{160} << 20)), 0,
         {"(the address space RLIMIT_AS allows of ", "the player maps without holding)"}},
#endif
        {"--fsize=0", 1, {"File too large", "the game's data could not be saved"}},
        {"--fsize=1048576", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        fs::remove_all(folder / "savedata");
        fs::remove_all(folder / "xdg");
        const LimitedRun run = RunPlayerUnder(folder, c.limit, {"HALVERN_MEMORY_LIMIT", "XDG_DATA_HOME=" + (folder / "xdg").string()});
        ASSERT_TRUE(run.ended) << "still running\n" << run.err;
        ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << WTERMSIG(run.status) << "\n" << run.err;
        EXPECT_EQ(WEXITSTATUS(run.status), c.status) << run.err;
        for (const std::string& text : c.said) EXPECT_NE(run.err.find(text), std::string::npos) << text << "\n" << run.err;
        if (c.status == 1 && c.limit.starts_with("--as")) {
            EXPECT_FALSE(fs::exists(folder / "xdg")) << "started before it was refused";
        }
    }
}

// Whether the process ignores SIGPIPE, as the player does from the first line of its main.
bool IgnoresSigpipe(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("SigIgn:")) return ((std::stoull(line.substr(7), nullptr, 16) >> (SIGPIPE - 1)) & 1) != 0;
    }
    return false;
}

// Started with fds 0 to 2 closed (as a launcher or a service manager may start it), the player
// once gave those numbers to its first opens: stdout to a temporary of the object-detection
// cascades, stderr, where the log goes, to the font cache's unpacking, so the log was written
// into the fonts. From main on (before it the system loads the libraries, each on the lowest
// free fd for a moment), fds 0 to 2 are /dev/null whenever they are looked at, no file the
// player writes (the caches, the save) holds a log line, and it ends as usual.
TEST_F(PlayerProgram, StartedWithTheStandardStreamsClosedLogsIntoNoFile) {
    const fs::path folder = Folder("closed_streams");
    hvn::test::WriteChangedDemo(folder, {});
    const pid_t pid = StartPlayer(folder, {"-LogMore"}, {"XDG_DATA_HOME=" + (folder / "xdg").string(), kFewFrames}, {.closed = true});
    ASSERT_GT(pid, 0);
    std::set<std::string> seen[3];
    bool inMain = false;
    bool ended = false;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(Scaled(60));
    while (!(ended = waitpid(pid, &status, WNOHANG) == pid) && std::chrono::steady_clock::now() < deadline) {
        inMain = inMain || IgnoresSigpipe(pid);
        for (int fd = 0; fd <= 2 && inMain; ++fd) {
            std::error_code gone; // closed, or the player has ended
            const fs::path target = fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), gone);
            if (!gone) seen[fd].insert(target.string());
        }
        usleep(2'000);
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(ended) << "still running after a minute";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    for (int fd = 0; fd <= 2; ++fd) EXPECT_EQ(seen[fd], std::set<std::string>{"/dev/null"}) << "fd " << fd;
    EXPECT_TRUE(ReadScoreFile(folder / "savedata" / "score.bin").read);
    EXPECT_TRUE(fs::exists(folder / "xdg/Halvern/0.4.3.1/font")) << "the font cache was not made";
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const std::string text = ReadFile(entry.path());
        for (const char* mark : {"[info] ", "[debug] ", "[trace] "}) {
            EXPECT_EQ(text.find(mark), std::string::npos) << entry.path() << " holds log lines";
        }
    }
}

// An object outside the game, placed on `stage` at each of `frames`, whose script captures the
// screen once, under the number of its frame in the list: capture/cap000.png, cap001.png, ...
void CapturesOn(QD_PROJECT& project, std::int32_t stage, std::initializer_list<std::int32_t> frames) {
    std::int32_t number = 0;
    for (const std::int32_t frame : frames) {
        auto* script = static_cast<QD_SCRIPT*>(project.CreateMng(QD_KIND_SCRIPT));
        QD_LOGIC halt = hvn::test::ScriptCell(3, 0, {});
        halt.WAIT = 1;
        hvn::test::WriteColumn(script->sheets[0], {hvn::test::ScriptCell(6, 10, {{0, number++}}), halt});
        auto* camera = static_cast<QD_OBJECT*>(project.CreateMng(QD_KIND_OBJECT));
        camera->role = 13;
        camera->ATTRIB = 1u << 5 | 1u << 8; // outside the game, not drawn
        camera->scripts.Add(QD_GUIDREF{script->GUID, script});
        auto place = std::make_unique<QD_STAGE_PLACE>();
        place->TIME = frame;
        place->OBJECTGUID = {camera->GUID, nullptr};
        project.FindMngAs<QD_STAGE>(stage)->places.push_back(std::move(place));
    }
}

// With the dummy video driver, which has no GL, the player still plays its headless frames, as
// many as HALVERN_HEADLESS_FRAMES asks: of captures placed at the title's frames 5 and 15, ten
// frames write the first alone.
TEST_F(PlayerProgram, DummyVideoDriverPlaysTheHeadlessFrames) {
    const fs::path folder = Folder("dummy");
    hvn::test::WriteChangedDemo(folder, [](QD_PROJECT& p) { CapturesOn(p, guid::ST_TITLE, {5, 15}); });
    ASSERT_EQ(RunPlayerBriefly(folder, {"-LogNormal"}, {"SDL_VIDEODRIVER=dummy"}), 0) << ReadFile(folder / "player.log");
    EXPECT_TRUE(fs::exists(folder / "savedata" / "score.bin"));
    EXPECT_NE(ReadFile(folder / "player.log").find("Game ended"), std::string::npos);
    EXPECT_TRUE(fs::exists(folder / "capture" / "cap000.png")) << "no frame of the title drawn";
    EXPECT_FALSE(fs::exists(folder / "capture" / "cap001.png")) << "more frames than asked for";
}

// Headless as a machine without a desktop starts it: no video driver named, no display, no
// runtime folder. SDL's probe of its drivers prints nothing (libwayland's "error: XDG_RUNTIME_DIR
// is invalid or not set" once came with it), and a run that ends well says no error.
TEST_F(PlayerProgram, AHeadlessRunWithoutADesktopPrintsNoError) {
    const fs::path folder = Folder("no_desktop");
    hvn::test::WriteChangedDemo(folder, {});
    ASSERT_EQ(RunPlayerBriefly(folder, {}, {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"}), 0)
        << ReadFile(folder / "player.log");
    std::istringstream log(ReadFile(folder / "player.log"));
    for (std::string line; std::getline(log, line);) {
        EXPECT_FALSE(line.starts_with("error:") || line.find("[error]") != std::string::npos) << line;
    }
    EXPECT_TRUE(fs::exists(folder / "savedata" / "score.bin"));
}

// The stuck player on the demo whose title's script writes the custom number 99 and a setting,
// with a score.bin there before, sent SIGTERM once `line` is on its log: its exit status (-1 when
// it did not end within 20 s of the signal, or ended by a signal: the test then fails, saying so)
// and its log.
struct SignalledRun {
    int status = -1;
    std::string log;
    std::chrono::milliseconds signalToEnd{0}; // from SIGTERM until the player was reaped
};

SignalledRun SignalTheStuckPlayer(const fs::path& folder, const std::vector<std::string>& env, const char* line) {
    hvn::test::WriteChangedDemo(folder, [](QD_PROJECT& p) { RunOnTheTitle(p, {SetVar0(99), WriteConfig(10)}); });
    WriteScoreFile(folder / "savedata" / "score.bin", 0);
    SignalledRun run;
    const pid_t pid = StartProgram(StuckPlayerPath(), folder, {"-LogNormal"}, env);
    if (pid <= 0) {
        ADD_FAILURE() << "the stuck player did not start";
        return run;
    }
    const fs::path log = folder / "player.log";
    const bool there = WaitForLine(log, line, 60);
    const auto signalled = std::chrono::steady_clock::now();
    if (there) kill(pid, SIGTERM);
    int status = 0;
    const bool ended = there && WaitOrKill(pid, 20, status);
    run.signalToEnd = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled);
    if (!there) WaitOrKill(pid, 0, status);
    run.log = ReadFile(log);
    if (!there) {
        ADD_FAILURE() << "\"" << line << "\" not logged within " << Scaled(60) << " s\n" << run.log;
    } else if (!ended) {
        ADD_FAILURE() << "still running " << Scaled(20) << " s after the signal\n" << run.log;
    } else if (!WIFEXITED(status)) {
        ADD_FAILURE() << "ended by signal " << WTERMSIG(status);
    } else {
        run.status = WEXITSTATUS(status);
    }
    return run;
}

// A frame that never ends when SIGTERM comes: a step that does not return, or a save of score.bin
// held in its write (the last resort does not wait for it), also with stderr a file whose writes
// take a tenth of a second each (the watch's lines, queued for stderr's writer, go out before the
// end). A second later the last snapshot is saved from the watch, with the rankings read at the
// start and the custom number the title's script wrote since, the log says so, and the status is 1
// without the shutdown.
TEST_F(PlayerProgram, ASignalThatFindsTheGameStuckSavesTheLastRankingsAndSettings) {
    struct Case {
        const char* name;
        std::vector<std::string> env;
        const char* stuckLine;
    };
    const Case cases[] = {
        {"stuck", {}, "stuck_player: this frame does not end"},
        {"save_held", {"STUCK_PLAYER_SAVE_HELD=1"}, "stuck_player: the save does not end"},
        {"stuck_slow_stderr", {"STUCK_PLAYER_STDERR_SLOW=100"}, "stuck_player: stderr slows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = Folder(c.name);
        const fs::path score = folder / "savedata" / "score.bin";
        const SignalledRun run = SignalTheStuckPlayer(folder, c.env, c.stuckLine);
        ASSERT_EQ(run.status, 1);
        const std::string& text = run.log;
        std::size_t at = 0;
        for (const char* line : {"[info] WM_ENDSESSION",
                                 "[error] Main: the game did not reach its shutdown after the request to end: its "
                                 "last rankings and settings are saved",
                                 "[error] 🛑 The application did not end within 1 s of the request to end: the "
                                 "process ends with status 1"}) {
            const std::size_t found = text.find(line, at);
            ASSERT_NE(found, std::string::npos) << line << " missing or out of order\n" << text;
            at = found + 1;
        }
        EXPECT_EQ(text.find("Game ended"), std::string::npos);
        const SavedScore saved = ReadScoreFile(score);
        EXPECT_EQ(saved.bestScore, 777777);
        EXPECT_EQ(saved.custom0, 99);
        EXPECT_NE(ReadFile(folder / "stuck_player_log.html").find("its last rankings and settings are saved"),
                  std::string::npos);
    }
}

// stderr a file whose writes stall when SIGTERM comes (a mount whose server went away; the log's
// writes there never return from then on): the log waits for none of them, so the shutdown saves
// and the player exits 0; a frame that does not end gets the last-resort save and status 1.
TEST_F(PlayerProgram, AStderrWhoseWritesStallHoldsNeitherTheSaveNorTheEnd) {
    struct Case {
        const char* name;
        std::vector<std::string> env;
        const char* line;
        int status;
    };
    const Case cases[] = {
        {"plays_on", {"STUCK_PLAYER_STDERR_STALLS=1", "STUCK_PLAYER_PLAYS_ON=1"}, "stuck_player: playing on", 0},
        {"stuck", {"STUCK_PLAYER_STDERR_STALLS=1"}, "stuck_player: this frame does not end", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = Folder(std::string("stderr_stalls_") + c.name);
        const SignalledRun run = SignalTheStuckPlayer(folder, c.env, c.line);
        ASSERT_EQ(run.status, c.status) << run.log;
        EXPECT_NE(run.log.find("stuck_player: stderr stalls"), std::string::npos) << run.log;
        const SavedScore saved = ReadScoreFile(folder / "savedata" / "score.bin");
        EXPECT_EQ(saved.bestScore, 777777);
        EXPECT_EQ(saved.custom0, 99);
    }
}

// stderr a file whose every write takes 0.4 s (a busy disk, a network mount), under the half second
// after which a write is taken for a stall: no line holds the thread that logs it, so SIGTERM ends
// the game through its shutdown, saved, status 0, within 2 s (the end watch would end a later one
// with status 1; the exit waits for the lines still queued a second at most).
TEST_F(PlayerProgram, AStderrWhoseWritesAreSlowHoldsNeitherTheSaveNorTheEnd) {
    const fs::path folder = Folder("stderr_slow");
    const SignalledRun run =
        SignalTheStuckPlayer(folder, {"STUCK_PLAYER_STDERR_SLOW=400", "STUCK_PLAYER_PLAYS_ON=1"}, "stuck_player: stderr slows");
    ASSERT_EQ(run.status, 0) << run.log;
    // An AddressSanitizer player takes about twice as long over the same steps.
#if defined(__SANITIZE_ADDRESS__)
    constexpr int sanitizer = 2;
#else
    constexpr int sanitizer = 1;
#endif
    EXPECT_LT(run.signalToEnd, std::chrono::seconds(Scaled(2) * sanitizer)) << run.log;
    const SavedScore saved = ReadScoreFile(folder / "savedata" / "score.bin");
    EXPECT_EQ(saved.bestScore, 777777);
    EXPECT_EQ(saved.custom0, 99);
    EXPECT_NE(run.log.find("Game ended"), std::string::npos) << "the shutdown's lines, written at the exit\n" << run.log;
}

// A player whose shutdown saves but whose engine teardown after Main never finishes (a subsystem
// that never goes), asked to end then: the watch ends the process 2 s after the signal, status 1,
// and score.bin is the shutdown's save, whole (no part of a save left beside it).
TEST_F(PlayerProgram, AShutdownThatDoesNotFinishEndsAfterTheGraceWithItsSaveKept) {
    const fs::path folder = Folder("teardown_hangs");
    hvn::test::WriteChangedDemo(folder, [](QD_PROJECT& p) { RunOnTheTitle(p, {SetVar0(99), WriteConfig(10)}); });
    const fs::path score = folder / "savedata" / "score.bin";
    WriteScoreFile(score, 0);
    const pid_t pid = StartProgram(StuckPlayerPath(), folder, {"-LogNormal"}, {"STUCK_PLAYER_TEARDOWN_HANGS=1"});
    ASSERT_GT(pid, 0);
    int status = 0;
    // Far beyond the watch's bounds: only a player the watch did not end gets there.
    const bool ended = WaitOrKill(pid, 60, status);
    const std::string text = ReadFile(folder / "player.log");
    ASSERT_TRUE(ended) << "still running 60 s after its start\n" << text;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::size_t at = 0;
    for (const char* line : {"Game ended", "stuck_player: the teardown does not end",
                             "The engine did not finish its shutdown within 2 s of the request to end: the process "
                             "ends with status 1"}) {
        const std::size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " missing or out of order\n" << text;
        at = found + 1;
    }
    const SavedScore saved = ReadScoreFile(score);
    EXPECT_EQ(saved.bestScore, 777777);
    EXPECT_EQ(saved.custom0, 99);
    for (const fs::directory_entry& entry : fs::directory_iterator(folder / "savedata")) {
        EXPECT_EQ(entry.path().filename().string().find(".part-"), std::string::npos) << entry.path();
    }
}

// A request to end that comes while the game loads: the loading stops between two assets and the
// player ends with status 1 and nothing written: score.bin had not been read, so saving then
// would lose the player's rankings and settings. One there before is left byte for byte.
TEST_F(PlayerProgram, AnEndAskedWhileTheGameLoadsStopsItWithNothingSaved) {
    for (const bool scoreBefore : {false, true}) {
        SCOPED_TRACE(scoreBefore ? "score.bin there before" : "no score.bin before");
        const fs::path folder = Folder(scoreBefore ? "end_while_loading_kept" : "end_while_loading");
        hvn::test::WriteChangedDemo(folder, {});
        const fs::path score = folder / "savedata" / "score.bin";
        if (scoreBefore) WriteScoreFile(score, 0);
        const std::string before = scoreBefore ? ReadFile(score) : "";
        const pid_t pid = StartProgram(StuckPlayerPath(), folder, {"-LogNormal"}, {"STUCK_PLAYER_END_FIRST=1"});
        ASSERT_GT(pid, 0);
        int status = 0;
        const bool ended = WaitOrKill(pid, 60, status);
        const std::string text = ReadFile(folder / "player.log");
        ASSERT_TRUE(ended) << "still running 60 s after the signal\n" << text;
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 1);
        std::size_t at = 0;
        for (const char* line : {"stuck_player: asked to end",
                                 "[error] Main: the request to end came while the game loaded: it ends unsaved, "
                                 "with status 1",
                                 "Loader stopped"}) {
            const std::size_t found = text.find(line, at);
            ASSERT_NE(found, std::string::npos) << line << " missing or out of order\n" << text;
            at = found + 1;
        }
        EXPECT_EQ(text.find("Start\n"), std::string::npos) << "the main loop never ran";
        EXPECT_EQ(text.find("DebugSave"), std::string::npos) << text;
        if (scoreBefore) {
            EXPECT_EQ(ReadFile(score), before);
        } else {
            // The save folder's lock is taken before the game loads: nothing else is there.
            EXPECT_EQ(fs::directory_iterator(folder / "savedata")->path().filename(), "score.bin.lock");
            EXPECT_EQ(std::distance(fs::directory_iterator(folder / "savedata"), fs::directory_iterator()), 1);
        }
    }
}

// The player in a real (virtual) X display's window.
class PlayerOnADisplay : public PlayerProgram {
protected:
    void SetUp() override {
        PlayerProgram::SetUp();
        const char* display = std::getenv("DISPLAY");
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        if (!display || !*display || !driver || std::string(driver) != "x11") {
            GTEST_SKIP() << "needs an X display (run under xvfb-run with SDL_VIDEODRIVER=x11)";
        }
    }

    // Runs an X client (xdotool); one that has not ended within its bound is killed, and fails.
    static void Run(const std::string& command) {
        const hvn::test::CommandRun run = hvn::test::RunWithin(command, std::chrono::seconds(Scaled(30)));
        ASSERT_TRUE(run.ended) << command;
        ASSERT_EQ(run.status, 0) << command;
    }

    // The first X window `xdotool search` finds with the words ("--name 'DEMO SHOOTER'"); 0 for none.
    static unsigned long FoundWindow(const std::string& words) {
        const hvn::test::CommandRun run = hvn::test::RunWithin("xdotool search " + words, std::chrono::seconds(Scaled(30)));
        return std::strtoul(run.out.c_str(), nullptr, 10);
    }
};

// SIGTERM, SIGINT and SIGHUP on a real (virtual) display, where nothing else ends the player: at
// the title and in a game started with the decide key, the game ends through its shutdown without
// the confirmation, saves, and exits 0; a second signal during the shutdown changes nothing.
class PlayerSignals : public PlayerOnADisplay {};

TEST_F(PlayerSignals, EndTheGameWithoutAskingAndSave) {
    enum Where { Title, Game, Confirmation };
    struct Case {
        int signal;
        Where where;
        bool twice;
    };
    const Case cases[] = {{SIGTERM, Title, false}, {SIGINT, Title, false},       {SIGHUP, Title, true},
                          {SIGTERM, Game, true},   {SIGINT, Game, false},        {SIGHUP, Game, false},
                          {SIGTERM, Confirmation, false}};
    const char* const places[] = {"title", "game", "confirmation"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + " at the " + places[c.where]);
        const fs::path folder = Folder("signal_" + std::to_string(c.signal) + "_" + places[c.where]);
        hvn::test::WriteChangedDemo(folder, {});
        const fs::path score = folder / "savedata" / "score.bin";
        WriteScoreFile(score, 0);
        const pid_t pid = StartPlayer(folder, {"-LogNormal"}, {"SDL_VIDEODRIVER=x11"});
        ASSERT_GT(pid, 0);
        const fs::path log = folder / "player.log";
        ASSERT_TRUE(WaitForLine(log, ": Start\n", 30)) << ReadFile(log);
        if (c.where == Game) {
            // --sync waits for the focus to change, for ever when it does not: Run bounds it.
            Run("xdotool search --name 'DEMO SHOOTER' windowfocus --sync");
            // The title takes the key once it has begun; a loaded machine may take a while to
            // get there, and a press may fall between frames: press until the game starts.
            ASSERT_TRUE(WaitForLine(log, "AddTimeline - ST_TITLE", 30)) << ReadFile(log);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (ReadFile(log).find("AddTimeline - ST_STAGE1") == std::string::npos &&
                   std::chrono::steady_clock::now() < deadline) {
                Run("xdotool keydown z && sleep 0.2 && xdotool keyup z");
                WaitForLine(log, "AddTimeline - ST_STAGE1", 2);
            }
            ASSERT_NE(ReadFile(log).find("AddTimeline - ST_STAGE1"), std::string::npos) << "no game started\n" << ReadFile(log);
        } else if (c.where == Confirmation) {
            // The close button opens the confirmation; the signal must not wait for its answer.
            const unsigned long xid = FoundWindow("--name 'DEMO SHOOTER'");
            ASSERT_NE(xid, 0u);
            ASSERT_TRUE(hvn::test::SendCloseRequest(xid));
            ASSERT_TRUE(WaitForLine(log, "CloseButtonClicked` has occurred", 10)) << ReadFile(log);
            usleep(300'000);
        }
        kill(pid, c.signal);
        if (c.twice) {
            WaitForLine(log, ": End\n", 10);
            kill(pid, c.signal);
        }
        // Every wait ends: the player is stopped hard when it does not end by itself.
        int status = 0;
        const bool ended = WaitOrKill(pid, 10, status);
        ASSERT_TRUE(ended) << "still running 10 s after the signal\n" << ReadFile(log);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        const std::string text = ReadFile(log);
        EXPECT_EQ(WEXITSTATUS(status), 0) << text;
        EXPECT_NE(text.find("the process has been asked to end"), std::string::npos);
        EXPECT_NE(text.find("Game ended"), std::string::npos);
        EXPECT_EQ(text.find("Are you sure?"), std::string::npos);
        const SavedScore saved = ReadScoreFile(score);
        EXPECT_EQ(saved.bestScore, 777777); // the rankings there before are saved again
        EXPECT_EQ(saved.custom0, 4242);
    }
}

// A stderr that nothing reads, where nothing else ends the player: a pipe filled before the start
// (a paused pager, a launcher that never reads). No line fits, and none is waited for: the player
// starts and plays (its title writes a capture, the only sign a test can see without its log),
// and SIGTERM then ends it through its shutdown within the end watch's second, saved, status 0.
TEST_F(PlayerSignals, AStderrThatNothingReadsHoldsNeitherThePlayNorTheEnd) {
    const fs::path folder = Folder("stderr_full");
    hvn::test::WriteChangedDemo(folder, [](QD_PROJECT& p) { RunOnTheTitle(p, {Capture()}); });
    const fs::path score = folder / "savedata" / "score.bin";
    WriteScoreFile(score, 0);
    struct stat before {};
    ASSERT_EQ(stat(score.c_str(), &before), 0);
    FullPipe err;
    // LeakSanitizer lists the suppressions it used at the exit of a sanitizer build, on stderr and
    // waiting for it: not the player's writing, which this test is about.
    const char* leakOptions = std::getenv("LSAN_OPTIONS");
    const std::string noList = leakOptions != nullptr && *leakOptions != '\0'
                                   ? std::string("LSAN_OPTIONS=") + leakOptions + ":print_suppressions=0"
                                   : std::string("LSAN_OPTIONS=print_suppressions=0");
    const pid_t pid = StartPlayer(folder, {"-LogNormal"}, {"SDL_VIDEODRIVER=x11", noList}, {.err = err.writeEnd()});
    err.closeWriteEnd();
    ASSERT_GT(pid, 0);
    const fs::path capture = folder / "capture" / "cap000.png";
    bool played = false;
    for (int i = 0; i < Scaled(30) * 20 && !played; ++i) {
        played = fs::exists(capture);
        if (!played) usleep(50'000);
    }
    kill(pid, SIGTERM);
    int status = 0;
    const bool ended = WaitOrKill(pid, 10, status);
    ASSERT_TRUE(ended) << "still running 10 s after the signal";
    ASSERT_TRUE(played) << "the player never got to its title";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ExpectSavedAnew(score, before.st_ino);
}

// A player ended hard when the test is done with it before its end (an assertion that failed, or a
// test that does not look at how it ends).
struct PlayerGuard {
    pid_t pid;
    ~PlayerGuard() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

// The display lost under the player, on an X server of the test's own: another program destroys
// its window (xdotool windowclose), ends its connection (xkill), or the server itself ends (a
// log-out). Xlib's own handlers ended the process at once, unsaved, status 1; the game now ends
// through its shutdown as at SIGHUP: the loss named in the log, the save written, status 0.
class PlayerLosingItsDisplay : public PlayerOnADisplay {};

TEST_F(PlayerLosingItsDisplay, EndsThroughTheShutdownAndSaves) {
    enum class Loss { WindowDestroyed, ClientKilled, ServerEnded };
    struct Case {
        Loss loss;
        const char* name;
        const char* logged;
    };
    const Case cases[] = {
        {Loss::WindowDestroyed, "window_destroyed", "was destroyed by another program (X error Bad"},
        {Loss::ClientKilled, "client_killed", "was lost: the server ended, or ended this program's connection"},
        {Loss::ServerEnded, "server_ended", "was lost: the server ended, or ended this program's connection"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hvn::test::X11Server server(Scaled(10));
        ASSERT_TRUE(server.runs()) << "Xvfb did not start";
        const fs::path folder = Folder(std::string("display_") + c.name);
        hvn::test::WriteChangedDemo(folder, {});
        const fs::path score = folder / "savedata" / "score.bin";
        WriteScoreFile(score, 0);
        struct stat before {};
        ASSERT_EQ(stat(score.c_str(), &before), 0);
        const pid_t pid = StartPlayer(folder, {"-LogNormal"}, {"SDL_VIDEODRIVER=x11", "DISPLAY=" + server.name()});
        ASSERT_GT(pid, 0);
        PlayerGuard guard{pid};
        const fs::path log = folder / "player.log";
        ASSERT_TRUE(WaitForLine(log, ": Start\n", 30)) << ReadFile(log);
        const unsigned long xid = hvn::test::FindX11Window(server.name(), "DEMO SHOOTER");
        ASSERT_NE(xid, 0u) << "no window of the player's on " << server.name();
        switch (c.loss) {
        case Loss::WindowDestroyed: ASSERT_TRUE(hvn::test::DestroyX11Window(server.name(), xid)); break;
        case Loss::ClientKilled: ASSERT_TRUE(hvn::test::KillX11ClientOf(server.name(), xid)); break;
        case Loss::ServerEnded: server.end(); break;
        }
        int status = 0;
        const bool ended = WaitOrKill(pid, 10, status);
        guard.pid = -1;
        const std::string text = ReadFile(log);
        ASSERT_TRUE(ended) << "still running 10 s after the loss\n" << text;
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << text;
        EXPECT_EQ(WEXITSTATUS(status), 0) << text;
        EXPECT_NE(text.find(c.logged), std::string::npos) << text;
        EXPECT_NE(text.find("the process has been asked to end"), std::string::npos) << text;
        EXPECT_NE(text.find("Game ended"), std::string::npos) << text;
        EXPECT_EQ(text.find("Are you sure?"), std::string::npos) << text;
        ExpectSavedAnew(score, before.st_ino);
    }
}

// The demo asks for a 640 x 480 client. A window manager (openbox, started here on the display)
// frames the window some time after each style change (the splash is frameless, the game's
// window is not), and the client used to come out a frame too big or too small when the frame
// arrived between two steps of a resize. Every start gives 640 x 480, and so does a trip
// through full screen (Enter) and back.
class PlayerUnderAWindowManager : public PlayerOnADisplay {
protected:
    using Size = std::pair<int, int>;

    void SetUp() override {
        PlayerOnADisplay::SetUp();
        if (IsSkipped()) return;
        ASSERT_FALSE(hvn::test::X11WindowManagerRuns()) << "the display has a window manager already";
        m_manager.emplace(Scaled(10));
        ASSERT_TRUE(m_manager->runs()) << "openbox does not manage the display (Debian package openbox)";
    }

    // Polls the window's size until it is `wanted`, for up to `seconds`; the last size seen.
    static Size AwaitSize(unsigned long xid, Size wanted, int seconds = 3) {
        Size seen{0, 0};
        for (int i = 0; i < Scaled(seconds) * 20; ++i) {
            seen = hvn::test::X11WindowSize(xid).value_or(Size{0, 0});
            if (seen == wanted) break;
            usleep(50'000);
        }
        return seen;
    }

    // Taps Enter until the window has the size: a tap while the player changes the screen mode
    // may be missed. The last size seen.
    static Size ToggleTo(unsigned long xid, Size wanted) {
        Size seen{0, 0};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(Scaled(30));
        while (seen != wanted && std::chrono::steady_clock::now() < deadline) {
            Run("xdotool key Return");
            seen = AwaitSize(xid, wanted, 1);
        }
        return seen;
    }

    std::optional<hvn::test::X11WindowManager> m_manager;
};

TEST_F(PlayerUnderAWindowManager, GivesTheClientSizeTheGameAsksForAtEveryStart) {
    const fs::path folder = Folder("under_a_window_manager");
    hvn::test::WriteChangedDemo(folder, {});
    const fs::path log = folder / "player.log";
    const Size asked{640, 480};
    for (int start = 1; start <= 12; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        const PlayerGuard player{StartPlayer(folder, {"-LogNormal"}, {"SDL_VIDEODRIVER=x11"})};
        ASSERT_GT(player.pid, 0);
        ASSERT_TRUE(WaitForLine(log, ": Start\n", 30)) << ReadFile(log);
        const unsigned long xid = FoundWindow("--pid " + std::to_string(player.pid));
        ASSERT_NE(xid, 0u);
        EXPECT_EQ(AwaitSize(xid, asked), asked);
        if (start == 1) {
            Run("timeout " + std::to_string(Scaled(10)) + " xdotool windowactivate --sync " + std::to_string(xid));
            EXPECT_EQ(ToggleTo(xid, hvn::test::X11ScreenSize()), hvn::test::X11ScreenSize()) << "in full screen";
            EXPECT_EQ(ToggleTo(xid, asked), asked) << "back from full screen";
        }
    }
}

// The exit confirmation on a real (virtual) display, answered through the keyboard as a user
// would: the close button opens it; NO (Escape) goes back to the game, which plays on and takes
// its keys, nothing saved and the player still running; YES (Enter, or Space on the focused YES
// button) ends the player through its shutdown, saved, status 0. Space already held when the close
// comes skips the box: play goes on without asking.
class PlayerExitConfirmation : public PlayerOnADisplay {
protected:
    static std::size_t Count(const fs::path& log, const std::string& line) {
        const std::string text = ReadFile(log);
        std::size_t n = 0;
        for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size())) ++n;
        return n;
    }
    // Polls until the log holds `line` `n` times; false after `seconds`.
    static bool WaitForCount(const fs::path& log, const std::string& line, std::size_t n, int seconds) {
        for (int i = 0; i < Scaled(seconds) * 20; ++i) {
            if (Count(log, line) >= n) return true;
            usleep(50'000);
        }
        return false;
    }
    // Sends the window a close request and waits for the player's frame loop to see it (the nth).
    static void Close(const fs::path& log, std::size_t nth) {
        const unsigned long xid = FoundWindow("--name 'DEMO SHOOTER'");
        ASSERT_NE(xid, 0u);
        ASSERT_TRUE(hvn::test::SendCloseRequest(xid));
        ASSERT_TRUE(WaitForCount(log, "CloseButtonClicked` has occurred", nth, 10)) << ReadFile(log);
    }
    static ino_t Inode(const fs::path& path) {
        struct stat st {};
        EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
        return st.st_ino;
    }
    // The player still running: waitpid has nothing to report.
    static bool Running(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }
    // Ends the player by YES in the confirmation (`key` answers), and checks it saved and exited 0.
    void AnswerYes(PlayerGuard& player, const fs::path& folder, const std::string& key, std::size_t nth) {
        const fs::path log = folder / "player.log";
        const fs::path score = folder / "savedata" / "score.bin";
        const ino_t before = Inode(score);
        ASSERT_TRUE(WaitForCount(log, "Main: the exit confirmation is open", nth, 10)) << ReadFile(log);
        Run("xdotool key " + key);
        int status = 0;
        const bool ended = WaitOrKill(player.pid, 20, status);
        const std::string text = ReadFile(log);
        ASSERT_TRUE(ended) << "still running 20 s after YES\n" << text;
        player.pid = -1;
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << text;
        EXPECT_EQ(WEXITSTATUS(status), 0) << text;
        EXPECT_NE(text.find("Main: the exit confirmation was answered YES: the game ends"), std::string::npos) << text;
        EXPECT_NE(text.find("System::Exit() has been called"), std::string::npos) << text;
        EXPECT_NE(text.find("Game ended"), std::string::npos) << text;
        ExpectSavedAnew(score, before);
    }
    // A player on the demo, its score.bin written by the test.
    static pid_t Start(const fs::path& folder) {
        hvn::test::WriteChangedDemo(folder, {});
        WriteScoreFile(folder / "savedata" / "score.bin", 0);
        return StartPlayer(folder, {"-LogNormal"}, {"SDL_VIDEODRIVER=x11"});
    }
    // Once the player has started, its window focused for the keys.
    static void AwaitStartAndFocus(const fs::path& folder) {
        const fs::path log = folder / "player.log";
        ASSERT_TRUE(WaitForLine(log, ": Start\n", 30)) << ReadFile(log);
        // --sync waits for the focus to change, for ever when it does not: Run bounds it.
        Run("xdotool search --name 'DEMO SHOOTER' windowfocus --sync");
    }
};

TEST_F(PlayerExitConfirmation, NoPlaysOnAndYesEndsAndSaves) {
    const fs::path folder = Folder("confirm_no_then_yes");
    PlayerGuard player{Start(folder)};
    ASSERT_GT(player.pid, 0);
    ASSERT_NO_FATAL_FAILURE(AwaitStartAndFocus(folder));
    const fs::path log = folder / "player.log";
    const fs::path score = folder / "savedata" / "score.bin";
    const ino_t before = Inode(score);
    Close(log, 1);
    ASSERT_TRUE(WaitForLine(log, "Main: the exit confirmation is open", 10)) << ReadFile(log);
    Run("xdotool key Escape");
    ASSERT_TRUE(WaitForLine(log, "Main: the exit confirmation was answered NO: play goes on", 10)) << ReadFile(log);
    // The game goes on: it takes the decide key (the title starts a game), nothing is saved, and
    // nothing said that the player was asked to end.
    ASSERT_TRUE(WaitForLine(log, "AddTimeline - ST_TITLE", 30)) << ReadFile(log);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(Scaled(30));
    while (ReadFile(log).find("AddTimeline - ST_STAGE1") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        Run("xdotool keydown z && sleep 0.2 && xdotool keyup z");
        WaitForLine(log, "AddTimeline - ST_STAGE1", 2);
    }
    std::string text = ReadFile(log);
    ASSERT_NE(text.find("AddTimeline - ST_STAGE1"), std::string::npos) << "no game started after NO\n" << text;
    EXPECT_TRUE(Running(player.pid)) << text;
    EXPECT_EQ(Inode(score), before) << "saved at NO";
    EXPECT_EQ(text.find("System::Exit() has been called"), std::string::npos) << text;
    EXPECT_EQ(text.find("Game ended"), std::string::npos) << text;
    EXPECT_EQ(text.find(": End\n"), std::string::npos) << text;
    // A second close asks again; YES ends.
    Close(log, 2);
    AnswerYes(player, folder, "Return", 2);
}

TEST_F(PlayerExitConfirmation, SpacePressedInTheBoxAnswersYes) {
    const fs::path folder = Folder("confirm_space_in_box");
    PlayerGuard player{Start(folder)};
    ASSERT_GT(player.pid, 0);
    ASSERT_NO_FATAL_FAILURE(AwaitStartAndFocus(folder));
    Close(folder / "player.log", 1);
    AnswerYes(player, folder, "space", 1);
}

TEST_F(PlayerExitConfirmation, SpaceHeldAtTheCloseSkipsTheBox) {
    const fs::path folder = Folder("confirm_space_held");
    PlayerGuard player{Start(folder)};
    ASSERT_GT(player.pid, 0);
    ASSERT_NO_FATAL_FAILURE(AwaitStartAndFocus(folder));
    const fs::path log = folder / "player.log";
    const fs::path score = folder / "savedata" / "score.bin";
    const ino_t before = Inode(score);
    Run("xdotool keydown space");
    usleep(300'000); // a few frames: the player reads the key's state from its frames
    Close(log, 1);
    usleep(1'000'000);
    Run("xdotool keyup space");
    usleep(300'000);
    const std::string text = ReadFile(log);
    EXPECT_EQ(text.find("Main: the exit confirmation is open"), std::string::npos) << text;
    EXPECT_EQ(text.find("Main: the exit confirmation was answered"), std::string::npos) << text;
    EXPECT_TRUE(Running(player.pid)) << text;
    EXPECT_EQ(Inode(score), before) << "saved at a skipped close";
    // Without Space the next close asks.
    Close(log, 2);
    AnswerYes(player, folder, "Return", 1);
}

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

// ---- The large game -----------------------------------------------------------------------------

// The large game at size factor 1 (tools/demogame/demo_large.hpp): 26 sheets of 1024 and 2048
// pixels shown in part on stage 1, and 150 more sound effects. Changed so that its title goes to
// stage 1 at once, and stage 1 captures the screen (capture/cap000.png) past its 30 frames of
// fade-in, in the player's 44th frame. Every picture and sound is loaded by then, and the player
// ends 16 frames later: the frames after the capture show nothing more.
constexpr std::int32_t kLargeCaptureFrame = 40;
constexpr std::int32_t kLargeFrames = 60;

void StraightToAFirstStageCapture(QD_PROJECT& project) {
    RunOnTheTitle(project, {hvn::test::ScriptCell(3, 18, {{0, 7}})}); // CTRL "Various": to the main stage
    CapturesOn(project, guid::ST_STAGE1, {kLargeCaptureFrame});
}

struct MeasuredRun {
    int status = -1; // the exit status; -1 when it did not exit
    bool saved = false; // savedata/score.bin is there after it
    long peakBytes = 0;
    std::string log;
};

// A headless run of kLargeFrames frames with the debug log (a line for each audio handle made),
// and its peak resident memory.
MeasuredRun RunMeasured(const fs::path& folder, const std::string& memoryLimit) {
    MeasuredRun run;
    run.status = RunPlayerFor(folder, kLargeFrames, {"-LogMore"}, {"HALVERN_MEMORY_LIMIT=" + memoryLimit});
    run.log = ReadFile(folder / "player.log");
    run.peakBytes = LoggedPeakBytes(run.log);
    run.saved = fs::exists(folder / "savedata" / "score.bin");
    return run;
}

MeasuredRun PlayTheLargeGame(const fs::path& folder, const std::string& memoryLimit, std::int32_t factor = 1) {
    hvn::test::WriteChangedLargeDemo(folder, StraightToAFirstStageCapture, factor);
    return RunMeasured(folder, memoryLimit);
}

const demogame::Bytes& LargeEntry(const std::string& name) {
    for (const auto& [entry, data] : hvn::test::LargeDemoEntries()) {
        if (entry == name) return data;
    }
    throw std::runtime_error("the large game has no " + name);
}

// RGBA pixels of a PNG, decoded by libpng alone (not by the player's codec).
struct Rgba {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    const std::uint8_t* At(std::uint32_t x, std::uint32_t y) const { return &pixels[(std::size_t{y} * width + x) * 4]; }
};

Rgba DecodePng(const void* bytes, std::size_t size) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Rgba out;
    if (png_image_begin_read_from_memory(&image, bytes, size) == 0) return out;
    image.format = PNG_FORMAT_RGBA;
    out.pixels.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) == 0) return {};
    out.width = image.width;
    out.height = image.height;
    return out;
}

// The sheets whose shown part (demogame::LargeSheets) is not on the capture pixel for pixel, each
// with its first differing pixel. The play area's top-left corner is at (32, 16) on the screen
// (the demo's main layout).
std::vector<std::string> SheetsNotDrawn(const Rgba& capture) {
    std::vector<std::string> missing;
    for (const demogame::LargeSheet& sheet : demogame::LargeSheets(1)) {
        const demogame::Bytes& file = LargeEntry(sheet.name);
        const Rgba art = DecodePng(file.data(), file.size());
        std::string difference = art.width == 0 ? "does not decode" : "";
        for (std::uint32_t y = 0; y < demogame::kLargeShownSide && difference.empty(); ++y) {
            for (std::uint32_t x = 0; x < demogame::kLargeShownSide && difference.empty(); ++x) {
                const std::uint32_t sx = 32 + static_cast<std::uint32_t>(sheet.playX) + x;
                const std::uint32_t sy = 16 + static_cast<std::uint32_t>(sheet.playY) + y;
                if (sx >= capture.width || sy >= capture.height) {
                    difference = "off the capture";
                } else if (std::memcmp(capture.At(sx, sy), art.At(x, y), 3) != 0) {
                    const std::uint8_t* c = capture.At(sx, sy);
                    difference = "(" + std::to_string(x) + ", " + std::to_string(y) + ") drawn as " +
                                 std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
                }
            }
        }
        if (!difference.empty()) missing.push_back(sheet.name + ": " + difference);
    }
    return missing;
}

std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Where the machine's memory allows it (a limit of 8G here, whatever the machine running the test),
// the whole stage is drawn and every sound decoded: each sheet's shown part is on the capture as
// the file holds it, an audio handle is made for each of the demo's 11 sounds and the 150 added ones,
// and nothing is refused. The peak resident memory stays within the plain demo's peak (played the
// same way) and 1.5 times what the added content decodes to: each sheet's pixels twice, 4 bytes a
// pixel (the decoded picture and the texture made of it, which the software renderer holds in the
// process), and each sound's samples as the player decodes them (two floats a frame).
// The large game's decodes run side by side on worker threads, whose races the image store's and
// the sound decodes' own tests show under ThreadSanitizer: these two, minutes long there, are a
// suite of their own, outside the player-program tests that pass runs.
class PlayerOnTheLargeGame : public PlayerProgram {};

TEST_F(PlayerOnTheLargeGame, DrawsEverySheetAndDecodesEverySound) {
    const fs::path folder = Folder("large_game");
    const MeasuredRun large = PlayTheLargeGame(folder, "8G");
    ASSERT_EQ(large.status, 0) << large.log;
    EXPECT_TRUE(large.saved);

    const std::string capturePath = (folder / "capture" / "cap000.png").string();
    const std::string captureFile = ReadFile(capturePath);
    ASSERT_FALSE(captureFile.empty()) << "stage 1 made no capture\n" << large.log;
    const Rgba capture = DecodePng(captureFile.data(), captureFile.size());
    ASSERT_EQ(capture.width, 640u);
    const std::vector<std::string> missing = SheetsNotDrawn(capture);
    EXPECT_TRUE(missing.empty()) << missing.size() << " of 26 sheets not drawn, the first: " << missing.front()
                                 << "\n(the capture: " << capturePath << ")";

    const std::vector<std::string> sounds = demogame::LargeSoundNames(1);
    EXPECT_EQ(CountOf(large.log, "is not played"), 0u);
    EXPECT_EQ(CountOf(large.log, "is not shown"), 0u);
    EXPECT_EQ(CountOf(large.log, "is not loaded"), 0u);
    EXPECT_GE(CountOf(large.log, "Created Audio["), 11 + sounds.size());

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    const fs::path plainFolder = Folder("plain_game");
    hvn::test::WriteChangedDemo(plainFolder, StraightToAFirstStageCapture);
    const MeasuredRun plain = RunMeasured(plainFolder, "8G");
    ASSERT_EQ(plain.status, 0) << plain.log;
    std::int64_t content = 0;
    for (const demogame::LargeSheet& sheet : demogame::LargeSheets(1)) {
        content += 2 * std::int64_t{sheet.side} * sheet.side * 4;
    }
    for (const std::string& sound : sounds) {
        content += bgm_test::OggFrames(LargeEntry(sound)) * 8;
    }
    RecordProperty("plain_peak_bytes", std::to_string(plain.peakBytes));
    RecordProperty("large_peak_bytes", std::to_string(large.peakBytes));
    EXPECT_GT(plain.peakBytes, 0) << plain.log;
    EXPECT_LE(large.peakBytes, plain.peakBytes + content * 3 / 2)
        << "plain demo " << plain.peakBytes << " bytes, decoded content " << content << " bytes";
#endif
}

// Under a limit of 512M the same game plays with what fits: the rest is refused, each refused
// file named once in the log, and the player ends as usual (status 0, score.bin saved) having
// stayed under 512 MB. The notice's advice then plays it whole.
TEST_F(PlayerOnTheLargeGame, Under512MRefusesWhatDoesNotFitAndNamesItOnce) {
    // Twice the make-up: its pictures alone (352 MiB with their textures) and sounds pass what
    // 512M leaves beside the player and the game's fixed holdings. Its files repeat those of
    // factor 1, whose sizes are what the refusals count.
    const MeasuredRun run = PlayTheLargeGame(Folder("large_game_512M"), "512M", 2);
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_TRUE(run.saved);
    std::vector<std::string> files = demogame::LargeSoundNames(2);
    for (const demogame::LargeSheet& sheet : demogame::LargeSheets(2)) files.push_back(sheet.name);
    std::size_t refused = 0;
    std::istringstream lines(run.log);
    std::map<std::string, int> named;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("[warning]") == std::string::npos) continue;
        for (const std::string& file : files) {
            if (line.find(file + " ") != std::string::npos) ++named[file];
        }
    }
    for (const auto& [file, times] : named) {
        EXPECT_EQ(times, 1) << file << " named " << times << " times";
        ++refused;
    }
    EXPECT_GT(refused, 0u) << "nothing refused: the test no longer asks more than 512M\n" << run.log;
    // The player is told once, in the window, with the limit and how to raise it.
    const std::size_t notice = run.log.find("Memory notice: The game asks for ");
    ASSERT_NE(notice, std::string::npos) << run.log;
    EXPECT_NE(run.log.find("past the limit of 512 MiB", notice), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("Memory notice: To play it whole, start the player with HALVERN_MEMORY_LIMIT="),
              std::string::npos)
        << run.log;
    EXPECT_GT(run.peakBytes, 0) << run.log;
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    EXPECT_LT(run.peakBytes, 512'000'000L) << run.log;
#endif
    // The limit the last notice advises plays the same game with nothing refused.
    const std::string advice = "start the player with HALVERN_MEMORY_LIMIT=";
    const std::size_t advised = run.log.rfind(advice);
    ASSERT_NE(advised, std::string::npos) << run.log;
    const std::string enough = run.log.substr(advised + advice.size(), run.log.find(' ', advised + advice.size()) -
                                                                            (advised + advice.size()));
    const fs::path again = Folder("large_game_as_advised");
    fs::create_directories(again);
    fs::copy_file(Folder("large_game_512M") / "kortemvalise.DAT", again / "kortemvalise.DAT");
    const MeasuredRun whole = RunMeasured(again, enough);
    ASSERT_EQ(whole.status, 0) << whole.log;
    EXPECT_NE(whole.log.find("; 0 refusals; "), std::string::npos) << enough << "\n" << whole.log;
    EXPECT_EQ(whole.log.find("Memory notice"), std::string::npos) << enough << "\n" << whole.log;
}

} // namespace zt_player_program_test
