// The player's start-up checks, command line, screen mode, letterbox, capture names and frame
// pacing (driven by a fake counter).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shell/zt_capture.hpp"
#include "shell/zt_command_line.hpp"
#include "shell/zt_frame_pacer.hpp"
#include "shell/zt_headless_frames.hpp"
#include "shell/zt_play_form.hpp"
#include "shell/zt_screen_mode.hpp"
#include "shell/zt_start_checks.hpp"
#include "tests/framework/media/test_engine.hpp"
#include "tests/support/ledger_room.hpp"

namespace zt_main_parts_test {

TEST(PlayerCommandLine, LaterOptionOfAGroupWinsAndOthersAreIgnoredWithAWarning) {
    struct Case {
        std::vector<std::string> args;
        std::optional<std::int32_t> log;
        std::int32_t input;
        bool dispVer;
        std::vector<std::string> unknown;
    };
    const Case cases[] = {
        {{"halvern"}, std::nullopt, 257, false, {}},
        {{"halvern", "-DINPUT", "-XINPUT"}, std::nullopt, 256, false, {}},
        {{"halvern", "-XINPUT", "-DINPUT"}, std::nullopt, 1, false, {}},
        {{"halvern", "-dinput", "-logmore", "-dispver"}, std::nullopt, 257, false, {"-dinput", "-logmore", "-dispver"}},
        {{"halvern", "-LogMore", "-LogLess"}, 0, 257, false, {}},
        {{"halvern", "-LogNormal", "-DISPVER", "x"}, 1, 257, true, {"x"}},
        {{"-DISPVER"}, std::nullopt, 257, false, {}}, // the program's own name is no option
        {{"halvern", "", "-XINPUT", "-XINPUT "}, std::nullopt, 256, false, {"", "-XINPUT "}},
        // "--" ends the options: what follows is none.
        {{"halvern", "-LogMore", "--", "-LogLess", "--help", "--"}, 2, 257, false, {"-LogLess", "--help", "--"}},
        {{"halvern", "--"}, std::nullopt, 257, false, {}},
    };
    for (const Case& c : cases) {
        const ZT_COMMAND_OPTIONS options = ZT_ParseCommandLine(c.args);
        EXPECT_EQ(options.logLevel, c.log) << c.args.back();
        EXPECT_EQ(options.inputWord, c.input) << c.args.back();
        EXPECT_EQ(options.dispVer, c.dispVer) << c.args.back();
        EXPECT_EQ(options.unknown, c.unknown) << c.args.back();
    }
    EXPECT_EQ(ZT_UnknownArgumentWarning("-fullscreen"), "Unknown command-line argument ignored: -fullscreen");
}

// What the command line asks before any game: the first of --help, --version and another two-dash
// argument decides; the game's options and a single dash's unknown ones ask nothing; the program's
// own name is no argument.
TEST(PlayerCommandLine, TheFirstTwoDashArgumentDecidesWhatThePlayerDoes) {
    using KIND = ZT_PROGRAM_REQUEST::KIND;
    struct Case {
        std::vector<std::string> args;
        KIND kind;
        std::string refused;
    };
    const Case cases[] = {
        {{"halvern"}, KIND::Play, ""},
        {{"halvern", "-LogMore", "-fullscreen", "-", "x"}, KIND::Play, ""},
        {{"--help"}, KIND::Play, ""},
        {{"halvern", "--help"}, KIND::Help, ""},
        {{"halvern", "-DINPUT", "--version"}, KIND::Version, ""},
        {{"halvern", "--help", "--bogus"}, KIND::Help, ""},
        {{"halvern", "--version", "--help"}, KIND::Version, ""},
        {{"halvern", "--bogus", "--help"}, KIND::Refused, "--bogus"},
        {{"halvern", "--"}, KIND::Play, ""},
        {{"halvern", "--", "--help"}, KIND::Play, ""},
        {{"halvern", "--version", "--"}, KIND::Version, ""},
        {{"halvern", "---"}, KIND::Refused, "---"},
        {{"halvern", "--HELP"}, KIND::Refused, "--HELP"},
        {{"halvern", "--help "}, KIND::Refused, "--help "},
        {{"halvern", "-help"}, KIND::Play, ""},
    };
    for (const Case& c : cases) {
        const ZT_PROGRAM_REQUEST request = ZT_ReadProgramRequest(c.args);
        EXPECT_EQ(request.kind, c.kind) << c.args.back();
        EXPECT_EQ(request.refused, c.refused) << c.args.back();
    }
    EXPECT_EQ(ZT_RefusedArgumentText("--fullscreen"), "halvern: unknown option --fullscreen (halvern --help lists the options)");
    EXPECT_EQ(ZT_VersionText(), std::string("halvern ") + ZT_ProgramVersion() + "\n");
    EXPECT_TRUE(ZT_HelpText().ends_with("\n"));
}

// HALVERN_HEADLESS_FRAMES: a whole number of frames from 1 up is taken; anything else leaves the
// 120 frames and is named in a warning.
TEST(PlayerHeadlessFrames, AWholePositiveCountIsTakenAndAnythingElseNamed) {
    struct Case {
        const char* value;
        std::int32_t frames;
        bool warned;
    };
    const Case cases[] = {
        {nullptr, 120, false},      {"12", 12, false},   {"1", 1, false},        {"2147483647", 2147483647, false},
        {"0", 120, true},           {"-5", 120, true},   {"", 120, true},        {"12 ", 120, true},
        {" 12", 120, true},         {"12x", 120, true},  {"2147483648", 120, true}, {"0x10", 120, true},
    };
    for (const Case& c : cases) {
        const char* shown = c.value != nullptr ? c.value : "(not set)";
        const ZT_HEADLESS_FRAMES_CHOICE choice = ZT_ChooseHeadlessFrames(c.value);
        EXPECT_EQ(choice.frames, c.frames) << shown;
        EXPECT_EQ(!choice.warning.empty(), c.warned) << shown;
    }
    EXPECT_EQ(ZT_ChooseHeadlessFrames("lots").warning,
              "HALVERN_HEADLESS_FRAMES=lots is not a number of frames (a whole number from 1 to 2147483647): 120 "
              "are played");
}

TEST(PlayerStartChecks, DataVersionTextSharesBitsBetweenItsFirstTwoNumbers) {
    EXPECT_EQ(ZT_DataVersionText(0x00012003), U"Ver 18.1.3");
    EXPECT_EQ(ZT_DataVersionText(0x1000), U"Ver 1.0.0");
    EXPECT_EQ(ZT_DataVersionText(0), U"Ver 0.0.0");
}

TEST(PlayerStartChecks, ArchiveNameMustMatchExactly) {
    struct Case {
        std::string exeName;
        const char32_t* archive;
        bool matches;
    };
    const Case cases[] = {
        {"kortemvalise", U"kortemvalise.DAT", true},
        {"kortemvalise", U"KORTEMVALISE.DAT", false},
        {"kortemvalise", U"kortemvalise.dat", false},
        {"kortemvalise", U"./kortemvalise.DAT", false},
        {"other", U"kortemvalise.DAT", false},
        {"", U"GAME.DAT", true},
        {"", U"game.DAT", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZT_ArchiveNameMatches(c.exeName, c.archive), c.matches) << c.exeName;
    }
}

TEST(PlayerScreenMode, FitsTheMonitorKeepingTheAspect) {
    struct Case {
        ZT_SCREEN_MODE_INPUT in;
        ZT_SCREEN_MODE out;
    };
    ZT_SCREEN_MODE_INPUT base;
    base.screenW = 640;
    base.screenH = 480;
    base.screenR = 1;
    base.monitorW = 1920;
    base.monitorH = 1080;
    auto with = [&](auto change) {
        ZT_SCREEN_MODE_INPUT in = base;
        change(in);
        return in;
    };
    const Case cases[] = {
        {base, {1280, 960, false}},
        {with([](auto& in) { in.monitorW = 1366, in.monitorH = 768; }), {1024, 768, false}},
        {with([](auto& in) { in.sizeScale = 1; }), {640, 480, false}},
        {with([](auto& in) { in.screenW = 1920, in.screenH = 1080, in.screenR = 0, in.handheld = true,
                             in.fullScreen = true; }),
         {1280, 720, false}},
        {with([](auto& in) { in.screenW = 960, in.screenH = 1280, in.screenR = 0, in.handheld = true; }),
         {600, 800, false}},
        {with([](auto& in) { in.fullScreen = true, in.monitorRes = true, in.monitorW = 2560, in.monitorH = 1440; }),
         {2560, 1440, true}},
        {with([](auto& in) { in.fullScreen = true; }), {1280, 960, true}},
        // Sizes from game data and score.bin: every side stays within what the scene takes,
        // width and height each on their own, with and without a monitor to fit.
        {with([](auto& in) { in.screenW = 0, in.screenH = 0; }), {2, 2, false}},
        {with([](auto& in) { in.screenW = -1; }), {2, 960, false}},
        {with([](auto& in) { in.screenH = -1; }), {1280, 2, false}},
        {with([](auto& in) { in.sizeScale = 0x7FFFFFFF; }), {1440, 1080, false}},
        {with([](auto& in) { in.sizeScale = 0x7FFFFFFF, in.monitorW = 0, in.monitorH = 0; }), {5120, 3840, false}},
        {with([](auto& in) { in.screenR = 0x7FFFFFFF, in.monitorW = 0, in.monitorH = 0; }), {5120, 3840, false}},
        {with([](auto& in) { in.screenW = 32767, in.monitorW = 0, in.monitorH = 0; }), {8192, 960, false}},
        {with([](auto& in) { in.screenH = 32767, in.monitorW = 0, in.monitorH = 0; }), {1280, 8192, false}},
        {with([](auto& in) { in.screenW = 0x7FFFFFFF, in.screenH = 0x7FFFFFFF, in.monitorW = 0, in.monitorH = 0; }),
         {8192, 8192, false}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const ZT_SCREEN_MODE mode = ZT_ComputeScreenMode(cases[i].in);
        EXPECT_EQ(mode.width, cases[i].out.width) << i;
        EXPECT_EQ(mode.height, cases[i].out.height) << i;
        EXPECT_EQ(mode.fullScreen, cases[i].out.fullScreen) << i;
    }
}

TEST(PlayerScreenMode, HugeRatiosAndScreenSizesGiveAWindowNoLargerThanARenderTarget) {
    // Sizes from a stranger's score.bin (SIZESCALE) or project (SCREENR, SCREENW, SCREENH) used to
    // be multiplied in 32 bits: they overflowed into negative or wrapped window sizes.
    ZT_SCREEN_MODE_INPUT huge;
    huge.screenW = 640;
    huge.screenH = 480;
    huge.sizeScale = INT32_MAX;
    const ZT_SCREEN_MODE_INPUT cases[] = {
        huge,
        [&] { auto in = huge; in.sizeScale = 0, in.screenR = INT32_MAX; return in; }(),
        [&] { auto in = huge; in.sizeScale = 3, in.screenW = in.screenH = INT32_MAX; return in; }(),
        [&] { auto in = huge; in.monitorW = 1920, in.monitorH = 1080; return in; }(),
        [&] { auto in = huge; in.handheld = true; return in; }(),
        [&] {
            auto in = huge;
            in.sizeScale = 0, in.screenR = INT32_MIN, in.screenW = in.screenH = INT32_MIN, in.handheld = true;
            return in;
        }(),
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const ZT_SCREEN_MODE mode = ZT_ComputeScreenMode(cases[i]);
        EXPECT_GT(mode.width, 0) << i;
        EXPECT_GT(mode.height, 0) << i;
        EXPECT_LE(mode.width, 8192) << i;
        EXPECT_LE(mode.height, 8192) << i;
    }
    EXPECT_EQ(ZT_ComputeScreenMode(cases[3]).width, 1440) << "fitted to the monitor keeping the aspect";
    EXPECT_EQ(ZT_ComputeScreenMode(cases[3]).height, 1080);
}

TEST(PlayerPlayForm, GameIsLetterboxedIntoTheClientArea) {
    struct Case {
        hvn::Rect client;
        std::int32_t w, h;
        hvn::Rect out;
    };
    const Case cases[] = {
        {{0, 0, 640, 480}, 640, 480, {0, 0, 640, 480}},
        {{0, 0, 800, 600}, 1280, 720, {0, 75, 800, 450}},   // 16:9 in 4:3: bars above and below
        {{0, 0, 1280, 720}, 640, 480, {160, 0, 960, 720}},  // 4:3 in 16:9: bars left and right
        {{10, 20, 1280, 720}, 640, 480, {170, 20, 960, 720}},
        {{0, 0, 0, 480}, 640, 480, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ruk::ZT_LetterboxRect(c.client, c.w, c.h), c.out) << c.client.w << "x" << c.client.h;
    }
}

// A capture still being written when the player ends, and those waiting behind it, are on disk
// before the captures go, which the shutdown does before the engine the writer uses is taken down.
TEST(PlayerCapture, TheCapturesInFlightAreWrittenBeforeTheCapturesGo) {
    std::mutex lock;
    std::condition_variable changed;
    bool queued = false;
    const auto release = [&] {
        std::lock_guard held(lock);
        queued = true;
        changed.notify_all();
    };
    std::vector<std::int32_t> written;
    {
        ZT_CAPTURES captures([&](const ZT_CAPTURE_PARAMS& params, hvn::Image) {
            std::unique_lock held(lock);
            // The first write lasts until the others wait (a minute at most, should they not come).
            changed.wait_for(held, std::chrono::minutes(1), [&] { return queued; });
            written.push_back(params.id);
            return std::string();
        });
        for (const std::int32_t id : {1, 2, 3}) {
            if (!captures.Admit(id, 0)) {
                ADD_FAILURE() << "capture " << id << " refused";
                break;
            }
            captures.Start({id}, hvn::Image());
        }
        release();
    }
    EXPECT_EQ(written, (std::vector<std::int32_t>{1, 2, 3}));
}

// A capture that cannot be written says so once for its file, naming the file and why: here a
// file named "capture" stands where the folder would go. A capture is written as any program's
// file: a new one with 0666 less the umask, a replaced one keeping its mode.
TEST(PlayerCapture, AFailedWriteIsLoggedOnceAndAWrittenFileHasAnOrdinaryMode) {
    namespace fs = std::filesystem;
    const hvn::test::TestEngine engine; // the PNG encoder; the test's working folder is its own
    {
        hvn::test::LogLines log;
        std::ofstream("capture") << "in the way";
        ZT_CAPTURES captures;
        for (const std::int32_t id : {1, 1, 2, 1}) {
            ASSERT_TRUE(captures.Admit(id, ZT_CAPTURES::Bytes(4, 4)));
            captures.Start({id}, hvn::Image(4, 4, hvn::Color(255, 0, 0)));
            captures.Wait();
        }
        std::vector<std::string> lines;
        for (const hvn::String& line : log.lines(hvn::LogKind::Error)) {
            lines.push_back(hvn::Unicode::ToUTF8(line));
        }
        EXPECT_EQ(lines, (std::vector<std::string>{
                             "A screen capture is not saved: capture/cap001.png: cannot create it or its folder: Not a directory",
                             "A screen capture is not saved: capture/cap002.png: cannot create it or its folder: Not a directory"}));
        fs::remove("capture");
    }
    const mode_t mask = ::umask(027);
    EXPECT_TRUE(WriteCapture({1}, hvn::Image(4, 4, hvn::Color(255, 0, 0))).empty());
    EXPECT_EQ(fs::status("capture/cap001.png").permissions(), fs::perms(0640));
    fs::permissions("capture/cap001.png", fs::perms(0604));
    EXPECT_TRUE(WriteCapture({1}, hvn::Image(4, 4, hvn::Color(0, 255, 0))).empty());
    EXPECT_EQ(fs::status("capture/cap001.png").permissions(), fs::perms(0604));
    ::umask(mask);
}

// A "capture" in the game's folder that is a link (a game's archive may bring one) to a folder of
// the user's: the capture is refused with its reason, and nothing there is made or replaced.
TEST(PlayerCapture, ACaptureFolderThatIsALinkIsNotWrittenThrough) {
    namespace fs = std::filesystem;
    const hvn::test::TestEngine engine; // the PNG encoder; the test's working folder is its own
    fs::create_directories("users");
    std::ofstream("users/cap001.png") << "the user's picture";
    fs::create_directory_symlink(fs::absolute("users"), "capture");
    EXPECT_EQ(WriteCapture({1}, hvn::Image(4, 4, hvn::Color(255, 0, 0))), "\"capture\" is a link, which is not followed");
    EXPECT_EQ(WriteCapture({2}, hvn::Image(4, 4, hvn::Color(255, 0, 0))), "\"capture\" is a link, which is not followed");
    std::ifstream in("users/cap001.png");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the user's picture");
    EXPECT_FALSE(fs::exists("users/cap002.png"));
    fs::remove("capture");
    fs::remove_all("users");
}

// A blur makes a copy of the picture beside it, charged to the memory limit while it is made: a
// capture whose copy the limit has no room for is not written, and says why.
TEST(PlayerCapture, ABlurWithoutRoomForItsCopyIsNotWritten) {
    namespace fs = std::filesystem;
    const hvn::test::TestEngine engine; // the PNG encoder; the test's working folder is its own
    const std::size_t bytes = ZT_CAPTURES::Bytes(64, 32);
    {
        hvn::test::LedgerRoom room(static_cast<std::int64_t>(bytes) - 1);
        EXPECT_EQ(WriteCapture({3, 0, 0, 0, 2}, hvn::Image(64, 32, hvn::Color(255, 0, 0))),
                  "its blur's copy of 8 KiB would take the game's memory " + hvn::PastTheMemoryLimit());
        EXPECT_FALSE(fs::exists("capture/cap003.png"));
        room.set(static_cast<std::int64_t>(bytes));
        EXPECT_EQ(WriteCapture({3, 0, 0, 0, 2}, hvn::Image(64, 32, hvn::Color(255, 0, 0))), "");
        EXPECT_TRUE(fs::exists("capture/cap003.png"));
    }
}

// The file is replaced whole: another name of the old file keeps the old bytes, and a reader of
// the capture never meets half a picture.
TEST(PlayerCapture, AFileIsReplacedNotWrittenInPlace) {
    namespace fs = std::filesystem;
    const hvn::test::TestEngine engine; // the PNG encoder
    const fs::path previous = fs::current_path();
    const fs::path folder = fs::absolute("player_capture_replace");
    fs::remove_all(folder);
    fs::create_directories(folder / "capture");
    fs::current_path(folder);
    std::ofstream("capture/cap001.png") << "old";
    fs::create_hard_link("capture/cap001.png", "kept");
    WriteCapture({1}, hvn::Image(4, 4, hvn::Color(255, 0, 0)));
    auto read = [](const char* name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(read("kept"), "old");
    EXPECT_EQ(read("capture/cap001.png").substr(1, 3), "PNG");
    fs::current_path(previous);
}

TEST(PlayerCapture, FileNameIsZeroPaddedToThreeDigits) {
    EXPECT_EQ(ZT_CaptureFileName(5), "capture/cap005.png");
    EXPECT_EQ(ZT_CaptureFileName(7), "capture/cap007.png");
    EXPECT_EQ(ZT_CaptureFileName(1234), "capture/cap1234.png");
}

// A counter in microseconds that moves on each read (the spinning's cost) and on each sleep, by
// the time asked plus how late the wake-up comes; it counts the time spent each way.
class FakeClock final : public ZT_PACE_CLOCK {
public:
    std::int64_t Counter() override {
        spunUs += 3;
        return now += 3;
    }
    std::int64_t Frequency() const override { return 1'000'000; }
    void Sleep(double ms) override {
        const std::int64_t us = static_cast<std::int64_t>(ms * 1000.0) + lateUs;
        sleptUs += us;
        now += us;
    }
    std::int64_t now = 5'000'000;
    std::int64_t lateUs = 0;
    std::int64_t spunUs = 0;
    std::int64_t sleptUs = 0;
};

TEST(PlayerPacing, FramesAndGameStepsOverTwoSecondsFollowTheProjectRate) {
    struct Case {
        std::int32_t fps;
        std::int32_t frames; // paced frames in 2 s
        std::int32_t steps;  // game steps in 2 s
    };
    const Case cases[] = {{30, 120, 60}, {60, 120, 120}, {120, 240, 240}, {500, 720, 720}};
    for (const Case& c : cases) {
        FakeClock clock;
        ZT_FRAME_PACER pacer(clock, ZT_FRAME_PACER::FrameTimeMs(c.fps));
        ZT_STEP_GATE gate(c.fps);
        pacer.Wait(); // the first frame does not wait
        const std::int64_t start = clock.now;
        std::int32_t frames = 0;
        std::int32_t steps = 0;
        while (clock.now - start < 2'000'000) {
            clock.now += 700; // the frame's own work
            steps += gate.Due() ? 1 : 0;
            pacer.Wait();
            ++frames;
        }
        EXPECT_NEAR(frames, c.frames, c.frames * 0.02) << c.fps;
        EXPECT_NEAR(steps, c.steps, c.steps * 0.02) << c.fps;
    }
}

TEST(PlayerPacing, SleepsAllButTheLastMillisecondAndStillEndsOnTime) {
    // However late a wake-up comes within the last millisecond, the frame ends on its deadline;
    // only the end of the frame is spun.
    for (const std::int64_t late : {0, 50, 300, 900}) {
        FakeClock clock;
        clock.lateUs = late;
        ZT_FRAME_PACER pacer(clock, ZT_FRAME_PACER::FrameTimeMs(60));
        pacer.Wait();
        std::int64_t previousEnd = clock.now;
        for (int frame = 0; frame < 30; ++frame) {
            clock.now += 4000; // the frame's own work
            clock.spunUs = clock.sleptUs = 0;
            pacer.Wait();
            EXPECT_GE(clock.now - previousEnd, 16'667) << late;
            EXPECT_LE(clock.now - previousEnd, 16'667 + 6) << late;
            EXPECT_LE(clock.spunUs, 1000 + 15) << late;
            EXPECT_GE(clock.sleptUs, 16'667 - 4000 - 1000 - 20) << late;
            previousEnd = clock.now;
        }
    }
}

TEST(PlayerPacing, AWakeUpPastTheDeadlineEndsTheFrameThere) {
    FakeClock clock;
    clock.lateUs = 2500;
    ZT_FRAME_PACER pacer(clock, ZT_FRAME_PACER::FrameTimeMs(60));
    pacer.Wait();
    const std::int64_t start = clock.now;
    pacer.Wait();
    // One sleep to 1 ms before the end, 2.5 ms late: 1.5 ms over, and not slept again.
    EXPECT_NEAR(clock.now - start, 16'667 + 1500, 10);
    EXPECT_NEAR(clock.sleptUs, 15'667 + 2500, 10);
}

TEST(PlayerPacing, FirstFrameDoesNotWaitAndALongFrameIsNotMadeUp) {
    FakeClock clock;
    ZT_FRAME_PACER pacer(clock, ZT_FRAME_PACER::FrameTimeMs(60));
    const std::int64_t before = clock.now;
    pacer.Wait();
    EXPECT_LT(clock.now - before, 100);
    clock.now += 50'000; // a 50 ms frame
    const std::int64_t late = clock.now;
    pacer.Wait();
    EXPECT_LT(clock.now - late, 100);
    EXPECT_GT(pacer.ElapsedMs(), 16.6);
}

TEST(PlayerPacing, RealClockNeverRunsAheadOfTheRate) {
    // A loose check on the real counter: a loaded machine only makes frames longer.
    ZT_STEADY_CLOCK clock;
    ZT_FRAME_PACER pacer(clock, ZT_FRAME_PACER::FrameTimeMs(360));
    pacer.Wait();
    const std::int64_t start = clock.Counter();
    for (int i = 0; i < 36; ++i) {
        pacer.Wait();
    }
    const double ms = static_cast<double>(clock.Counter() - start) / 1e6;
    EXPECT_GE(ms, 36 * 1000.0 / 360 - 0.5);
}

TEST(PlayerPacing, RealClockSleepsForMilliseconds) {
    // Only a lower bound: a loaded machine wakes the thread later.
    ZT_STEADY_CLOCK clock;
    const std::int64_t start = clock.Counter();
    clock.Sleep(5.0);
    EXPECT_GE(clock.Counter() - start, 5'000'000);
}

} // namespace zt_main_parts_test
