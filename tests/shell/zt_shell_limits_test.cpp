// What the shell makes of game data that asks for too much: the screen and play targets, the
// captures a script asks for every frame, and the demo files a title looks for every frame.
// Each row builds its input in code and checks what the shell does at the limit.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "QD/qd_memory_refusal.hpp"
#include "QD/qd_project.hpp"
#include "shell/zt_capture.hpp"
#include "shell/zt_recording_sink.hpp"
#include "shell/zt_save_file.hpp"
#include "shell/zt_shell_device.hpp"
#include "shell/zt_trace.hpp"
#include "tests/framework/media/test_engine.hpp"
#include "tests/shell/fake_input.hpp"
#include "tests/support/ledger_room.hpp"
#include "tests/support/replay_file.hpp"

namespace zt_shell_limits_test {

namespace fs = std::filesystem;

// A capture writer that holds each write until released. It notes each capture's number and the
// sepia word, which the tests use to tell requests apart.
class HeldWriter {
public:
    ZT_CAPTURES::WRITER Writer() {
        return [this](const ZT_CAPTURE_PARAMS& params, hvn::Image) {
            std::unique_lock lock(m_lock);
            written.push_back(params.id);
            tags.push_back(params.sepia);
            m_changed.notify_all();
            if (!m_changed.wait_for(lock, std::chrono::minutes(1), [&] { return m_open; })) {
                ADD_FAILURE() << "capture " << params.id << "'s write was held a minute: nothing opened the writer";
            }
            return std::string();
        };
    }
    void Open() {
        std::lock_guard lock(m_lock);
        m_open = true;
        m_changed.notify_all();
    }
    // Waits until n writes have begun; false when they have not within a minute.
    bool WaitFor(std::size_t n) {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::minutes(1), [&] { return written.size() >= n; });
    }
    std::vector<std::int32_t> written;
    std::vector<std::int16_t> tags;

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = false;
};

// Opens the writer when a row ends, however it ends: declared after the captures, so that they do
// not wait at their end for a write that is still held.
struct OpenAtEnd {
    HeldWriter& held;
    ~OpenAtEnd() { held.Open(); }
};

// Waits for the writer's thread to end its writes (a minute at most).
void Settle(const ZT_CAPTURES& captures) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (captures.Busy()) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the capture writer did not finish";
            return;
        }
        std::this_thread::yield();
    }
}

using hvn::test::Containing;

TEST(ShellLimits, EachCraftedInputStaysWithinItsLimit) {
    const hvn::test::TestEngine engine;
    const struct {
        const char* name;
        std::function<void()> check;
    } rows[] = {
        {"screen and play targets asked at 8192 x 8192 and 65535 x 65535",
         [] {
             QD_PROJECT project;
             project.SCREENW = 8192; // past the load's bound: the shell bounds its own targets
             project.SCREENH = 8192;
             FakeInput input;
             ZT_RECORDING_SINK sink;
             ZT_SHELL_DEVICE device{project, input, sink};
             device.CreateScreenTargets();
             device.PlayTarget = device.CreateGameTarget(65535, 65535);
             ASSERT_EQ(sink.created.size(), 3u);
             for (const auto& t : sink.created) {
                 EXPECT_EQ(t.width, 8192);
                 EXPECT_LE(std::int64_t{t.width} * t.height, std::int64_t{4096} * 2304);
             }
             device.PlayTarget = device.CreateGameTarget(384, 448);
             EXPECT_EQ(sink.created.back().width, 384) << "an ordinary size is made as asked";
             EXPECT_EQ(sink.created.back().height, 448);
             device.OutputTarget = device.CreateOutputTarget(5120, 2880);
             EXPECT_EQ(sink.created.back().height, 2880) << "the window's target keeps its own limit";
         }},
        {"DRAW Capture with a new number every frame",
         [] {
             hvn::test::LogLines log;
             std::vector<std::int32_t> written;
             ZT_CAPTURES captures([&](const ZT_CAPTURE_PARAMS& params, hvn::Image) {
                 written.push_back(params.id);
                 return std::string();
             });
             for (std::int32_t frame = 0; frame < 1500; ++frame) {
                 if (captures.Admit(frame, 0)) {
                     captures.Start({frame}, hvn::Image());
                     Settle(captures);
                 }
             }
             ASSERT_EQ(written.size(), 1000u) << "every number the command takes (0-999)";
             EXPECT_EQ(written.front(), 0);
             EXPECT_EQ(written.back(), 999);
             ASSERT_TRUE(captures.Admit(5, 0)) << "a number written before may be written again";
             captures.Start({5}, hvn::Image());
             Settle(captures);
             EXPECT_EQ(written.back(), 5);
             EXPECT_EQ(Containing(log.lines(hvn::LogKind::Warning), U"capture numbers"), 1u) << "warned once";
         }},
        {"DRAW Capture every frame while a file is written",
         [] {
             hvn::test::LogLines log;
             HeldWriter held;
             ZT_CAPTURES captures(held.Writer());
             const OpenAtEnd open{held};
             ASSERT_TRUE(captures.Admit(1, 0));
             captures.Start({1}, hvn::Image());
             ASSERT_TRUE(held.WaitFor(1));
             // Numbers 2 and 3 in turn: each waits, and a later request for a waiting number takes
             // its place.
             for (std::int16_t frame = 1; frame <= 60; ++frame) {
                 const std::int32_t id = 2 + frame % 2;
                 ASSERT_TRUE(captures.Admit(id, ZT_CAPTURES::Bytes(64, 36))) << frame;
                 captures.Start({id, frame}, hvn::Image(64, 36));
             }
             EXPECT_EQ(captures.Waiting(), 2u);
             EXPECT_EQ(captures.WaitingBytes(), 2 * ZT_CAPTURES::Bytes(64, 36));
             held.Open();
             Settle(captures);
             EXPECT_EQ(held.written, (std::vector<std::int32_t>{1, 3, 2})) << "in the order first asked";
             EXPECT_EQ(held.tags, (std::vector<std::int16_t>{0, 59, 60})) << "each the latest asked";
             EXPECT_EQ(captures.WaitingBytes(), 0u);
             EXPECT_EQ(Containing(log.lines(), U"A screen capture is skipped"), 0u);
         }},
        {"captures waiting past what the memory ledger has room for",
         [] {
             hvn::test::LogLines log;
             HeldWriter held;
             ZT_CAPTURES captures(held.Writer());
             const OpenAtEnd open{held};
             const std::size_t largest = ZT_CAPTURES::Bytes(4096, 2304);
             const std::size_t small = ZT_CAPTURES::Bytes(640, 480);
             const hvn::MemoryLedger& ledger = hvn::MemoryLedger::Process();
             const std::int64_t before = ledger.held();
             const hvn::test::LedgerRoom room(static_cast<std::int64_t>(3 * largest + small));
             ASSERT_TRUE(captures.Admit(1, largest));
             captures.Start({1}, hvn::Image(4096, 2304));
             ASSERT_TRUE(held.WaitFor(1));
             ASSERT_TRUE(captures.Admit(2, largest));
             captures.Start({2}, hvn::Image(4096, 2304));
             ASSERT_TRUE(captures.Admit(3, ZT_CAPTURES::Bytes(2304, 4096)));
             captures.Start({3}, hvn::Image(2304, 4096));
             EXPECT_EQ(captures.WaitingBytes(), 2 * largest);
             EXPECT_EQ(ledger.held() - before, static_cast<std::int64_t>(3 * largest)) << "the one being written too";
             EXPECT_FALSE(captures.Admit(4, small + 4)) << "one pixel past the room";
             EXPECT_FALSE(captures.Admit(4, largest));
             EXPECT_FALSE(captures.Admit(2, largest)) << "a waiting number's new picture is held beside the old until read";
             // A smaller picture in place of number 3 gives back the difference once read.
             ASSERT_TRUE(captures.Admit(3, small));
             captures.Start({3, 7}, hvn::Image(640, 480));
             EXPECT_EQ(captures.WaitingBytes(), largest + small);
             EXPECT_FALSE(captures.Admit(5, largest + 4));
             ASSERT_TRUE(captures.Admit(5, largest));
             captures.Start({5}, hvn::Image(4096, 2304));
             EXPECT_EQ(ledger.held() - before, static_cast<std::int64_t>(3 * largest + small));
             held.Open();
             Settle(captures);
             EXPECT_EQ(held.written, (std::vector<std::int32_t>{1, 2, 3, 5}));
             EXPECT_EQ(held.tags.at(2), 7);
             EXPECT_EQ(ledger.held(), before) << "each picture given back once written";
             const hvn::Array<hvn::String> warnings = log.lines(hvn::LogKind::Warning);
             EXPECT_EQ(Containing(warnings, U"A screen capture is skipped"), 1u) << "warned once";
             EXPECT_EQ(Containing(warnings, U"would take the game's memory past its limit of "), 1u);
             EXPECT_EQ(Containing(warnings, U"(HALVERN_MEMORY_LIMIT sets it)"), 1u);
             EXPECT_TRUE(captures.Admit(4, largest)) << "room again once written";
         }},
        {"a title without demo files, three frames of 100 retries",
         [] {
             const fs::path previous = fs::current_path();
             const fs::path folder = fs::absolute("zt_shell_limits_demos");
             fs::remove_all(folder);
             fs::create_directories(folder);
             fs::current_path(folder);
             hvn::test::LogLines log;
             ZT_TRACE trace;
             std::int32_t player = 0, high = 0;
             for (std::int32_t frame = 0; frame < 3; ++frame) {
                 for (std::int32_t demo = 0; demo < 100; ++demo) {
                     EXPECT_FALSE(trace.DemoLoad(demo, player, high));
                 }
             }
             const hvn::Array<hvn::String> lines = log.lines();
             EXPECT_EQ(Containing(lines, U"ZT_TRACE::DemoLoad demo00.bin to demo99.bin: 100 demos not found"), 1u)
                 << "the missing names once, together";
             EXPECT_EQ(lines.size(), 1u) << "nothing else logged per retry";
             // The retries go on: a demo that appears later is loaded.
             QD_PROJECT here;
             here.SAVEFOLDER.clear();
             ZT_TRACE recorder;
             recorder.SetMode(2);
             std::int64_t analog = 0;
             recorder.Step(1, 0, analog);
             recorder.End();
             ASSERT_TRUE(hvn::test::WriteReplayFile(recorder, here, 0, 4));
             fs::rename("replay0400.bin", "demo07.bin");
             EXPECT_TRUE(trace.DemoLoad(7, player, high));
             EXPECT_EQ(player, 4);
             fs::current_path(previous);
             fs::remove_all(folder);
         }},
        {"a save or replay tree of empty nodes, at and one past the most a save may have",
         [] {
             // A root of n empty children of 16 bytes: the smallest image for that many nodes.
             const auto tree = [](std::int32_t children) {
                 QD_BYTES image(16 * (static_cast<std::size_t>(children) + 1), 0);
                 const std::int32_t header[4] = {0, static_cast<std::int32_t>(image.size()), children, 0};
                 std::memcpy(image.data(), header, sizeof header);
                 for (std::size_t at = 16; at < image.size(); at += 16) {
                     image[at + 4] = 16;
                 }
                 return image;
             };
             hvn::test::LogLines log;
             const std::unique_ptr<ZT_LOADED_TREE> most = ZT_ParseTree(tree(ZT_MAX_SAVE_NODES - 1), "most.bin");
             ASSERT_NE(most, nullptr);
             EXPECT_EQ(most->root.Children().Count(), ZT_MAX_SAVE_NODES - 1);
             EXPECT_EQ(ZT_ParseTree(tree(ZT_MAX_SAVE_NODES), "past.bin"), nullptr);
             EXPECT_EQ(Containing(log.lines(hvn::LogKind::Warning),
                                  U"damaged file past.bin: QD_NODE::Parse(): the image holds more nodes than the 65536 a "
                                  U"tree may have"),
                       1u);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.check();
    }
}

// Each target is charged at its size, 4 bytes a pixel: those a game starts with are reserved as
// the device is made (before the game's pictures), and the targets made come out of that room;
// a larger one is charged past it. The copy the screen is read through is asked of the ledger
// before the first capture of each screen target: refused, it is named once and not asked again
// for that target, however many captures ask.
TEST(ShellLimits, TargetsAreChargedAtTheirSize) {
    const hvn::test::TestEngine engine;
    hvn::test::LogLines log;
    const hvn::MemoryLedger& ledger = hvn::MemoryLedger::Process();
    const std::int64_t before = ledger.held();
    QD_PROJECT project;
    project.SCREENW = 4096;
    project.SCREENH = 2304;
    project.PLAYW = 384;
    project.PLAYH = 448;
    constexpr std::int64_t kScreen = std::int64_t{4096} * 2304 * 4;
    constexpr std::int64_t kPlay = std::int64_t{384} * 448 * 4;
    {
        FakeInput input;
        ZT_RECORDING_SINK sink;
        ZT_SHELL_DEVICE device{project, input, sink};
        const std::int64_t reserved = 3 * kScreen + 2 * kPlay;
        EXPECT_EQ(ZT_SHELL_DEVICE::StartTargetBytes(project), reserved);
        EXPECT_EQ(ledger.held() - before, reserved) << "reserved as the device is made";
        device.CreateScreenTargets();
        device.PlayTarget = device.CreateGameTarget(384, 448);
        device.PlayTarget2 = device.CreateGameTarget(384, 448);
        device.OutputTarget = device.CreateOutputTarget(4096, 2304);
        EXPECT_EQ(ledger.held() - before, reserved) << "the targets made come out of the room";
        device.OutputTarget.reset();
        device.OutputTarget = device.CreateOutputTarget(5120, 2880);
        const std::int64_t made = 2 * kScreen + 2 * kPlay + std::int64_t{5120} * 2880 * 4;
        EXPECT_EQ(ledger.held() - before, made) << "a larger window's target past the room";
        {
            // Past the room a target is asked of the ledger like any holder: refused, it is empty,
            // as one the device cannot make, named once a size and counted once a slot.
            const hvn::test::LedgerRoom room(kPlay); // and the play targets' own, once let go
            const std::int64_t refusals = ledger.refusals();
            const std::int64_t counted = QD_RefusedFileBytes();
            const std::size_t created = sink.created.size();
            for (int remake = 0; remake < 3; ++remake) {
                device.PlayTarget.reset();
                device.PlayTarget2.reset();
                device.PlayTarget = device.CreateGameTarget(4096, 2304);
                device.PlayTarget2 = device.CreateGameTarget(4096, 2304, ZT_SHELL_DEVICE::SLOT::Play2);
                EXPECT_TRUE(device.PlayTarget->isEmpty()) << remake;
                EXPECT_TRUE(device.PlayTarget2->isEmpty()) << remake;
            }
            EXPECT_EQ(sink.created.size(), created) << "never made";
            EXPECT_LE(ledger.held(), ledger.limit());
            EXPECT_EQ(ledger.refusals() - refusals, 6);
            EXPECT_EQ(QD_RefusedFileBytes() - counted, 2 * kScreen) << "each slot once";
            EXPECT_EQ(Containing(log.lines(hvn::LogKind::Warning),
                                 U"A render target of 4096 x 2304 is not made: its 36 MiB would take the game's memory "
                                 U"past its limit of "),
                      1u);
            device.PlayTarget = device.CreateGameTarget(384, 448);
            device.PlayTarget2 = device.CreateGameTarget(384, 448, ZT_SHELL_DEVICE::SLOT::Play2);
            EXPECT_FALSE(device.PlayTarget->isEmpty()) << "a smaller one the ledger has room for is made";
        }

        {
            const hvn::test::LedgerRoom room(kScreen - 1);
            const std::int64_t refusals = ledger.refusals();
            for (int capture = 0; capture < 3; ++capture) EXPECT_FALSE(device.HoldScreenReadCopy());
            EXPECT_EQ(ledger.refusals() - refusals, 1) << "asked once for the target";
            EXPECT_EQ(Containing(log.lines(hvn::LogKind::Warning), U"A screen capture is skipped: the copy of 36 MiB"), 1u);
        }
        device.CreateScreenTargets(); // new targets: their copy is asked for again
        EXPECT_TRUE(device.HoldScreenReadCopy());
        EXPECT_TRUE(device.HoldScreenReadCopy());
        EXPECT_EQ(ledger.held() - before, made + kScreen);
        device.DeleteTargets();
        EXPECT_EQ(ledger.held() - before, reserved) << "the room stays while the device does";
    }
    EXPECT_EQ(ledger.held(), before);
}

} // namespace zt_shell_limits_test
