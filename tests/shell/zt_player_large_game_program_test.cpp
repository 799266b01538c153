// The player program on the large game (tools/demogame/demo_large.hpp): every sheet drawn and every
// sound decoded where memory allows it, and under 512M what does not fit refused and named once.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "QD/qd_project.hpp"
#include "tests/shell/ogg_maker.hpp"
#include "tests/shell/player_program.hpp"
#include "tests/support/hostile_demo.hpp"
#include "tools/demogame/demo_game.hpp"
#include "tools/demogame/demo_large.hpp"

namespace zt_player_large_game_program_test {

namespace fs = std::filesystem;
namespace guid = demogame::guid;
using namespace player_program;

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
class PlayerOnTheLargeGame : public PlayerProgram {
protected:
    // The limit the last notice of `run` advises plays the same game (the archive in `played`),
    // in `again`, with nothing refused and no notice.
    void ExpectTheAdvicePlaysWhole(const MeasuredRun& run, const fs::path& played, const fs::path& again) {
        const std::string advice = "start the player with HALVERN_MEMORY_LIMIT=";
        const std::size_t advised = run.log.rfind(advice);
        ASSERT_NE(advised, std::string::npos) << run.log;
        const std::string enough = run.log.substr(advised + advice.size(), run.log.find(' ', advised + advice.size()) -
                                                                                (advised + advice.size()));
        fs::create_directories(again);
        fs::copy_file(played / "kortemvalise.DAT", again / "kortemvalise.DAT", fs::copy_options::overwrite_existing);
        const MeasuredRun whole = RunMeasured(again, enough);
        ASSERT_EQ(whole.status, 0) << whole.log;
        EXPECT_NE(whole.log.find("; 0 refusals; "), std::string::npos) << enough << "\n" << whole.log;
        EXPECT_EQ(whole.log.find("Memory notice"), std::string::npos) << enough << "\n" << whole.log;
    }
};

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
    // The limit holds the process's resident memory: 512 MiB, the player's own (its program thread's
    // allocator arena among it) with what the ledger counts.
    EXPECT_LT(run.peakBytes, std::int64_t{512} << 20) << run.log;
#endif
    ExpectTheAdvicePlaysWhole(run, Folder("large_game_512M"), Folder("large_game_as_advised"));
}

// Below 1 GiB the advice is in MiB, with no rounding to spare: it holds the game at its peak (a
// sheet's pixels beside its texture as it is made, the files still held, the player's growth), not
// only its pictures and sounds. Played again at it nothing is refused, six at once on a loaded
// machine too: what the allocator kept of the buffers the decode ahead freed (resident, so held as
// the player's growth) is given back before a picture in its turn would be refused.
TEST_F(PlayerOnTheLargeGame, TheAdviceBelowAGibPlaysItWhole) {
    const MeasuredRun run = PlayTheLargeGame(Folder("large_game_400M"), "400M");
    ASSERT_EQ(run.status, 0) << run.log;
    ASSERT_NE(run.log.find("Memory notice: The game asks for "), std::string::npos) << run.log;
    ExpectTheAdvicePlaysWhole(run, Folder("large_game_400M"), Folder("large_game_as_advised_400M"));
}

} // namespace zt_player_large_game_program_test
