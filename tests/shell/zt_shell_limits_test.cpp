// What the shell makes of game data that asks for too much: the screen and play targets, the
// captures a script asks for every frame, and the demo files a title looks for every frame.
// Each row builds its input in code and checks what the shell does at the limit.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

#include "QD/qd_project.hpp"
#include "shell/zt_capture.hpp"
#include "shell/zt_recording_sink.hpp"
#include "shell/zt_save_file.hpp"
#include "shell/zt_shell_device.hpp"
#include "shell/zt_trace.hpp"
#include "tests/framework/media/test_engine.hpp"
#include "tests/shell/fake_input.hpp"

namespace zt_shell_limits_test {

namespace fs = std::filesystem;

// A capture writer that holds each write until released.
class HeldWriter {
public:
    ZT_CAPTURES::WRITER Writer() {
        return [this](const ZT_CAPTURE_PARAMS& params, hvn::Image) {
            std::unique_lock lock(m_lock);
            written.push_back(params.id);
            m_changed.notify_all();
            m_changed.wait(lock, [&] { return m_open; });
        };
    }
    void Open() {
        std::lock_guard lock(m_lock);
        m_open = true;
        m_changed.notify_all();
    }
    // Waits until n writes have begun.
    void WaitFor(std::size_t n) {
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [&] { return written.size() >= n; });
    }
    std::vector<std::int32_t> written;

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = false;
};

// Waits for the writer's thread to end its write.
void Settle(const ZT_CAPTURES& captures) {
    while (captures.Busy()) {
        std::this_thread::yield();
    }
}

std::size_t Containing(const hvn::Array<hvn::String>& lines, const std::u32string& text) {
    std::size_t n = 0;
    for (const hvn::String& line : lines) {
        n += line.find(text) != hvn::String::npos ? 1 : 0;
    }
    return n;
}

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
             ZT_CAPTURES captures([&](const ZT_CAPTURE_PARAMS& params, hvn::Image) { written.push_back(params.id); });
             for (std::int32_t frame = 0; frame < 300; ++frame) {
                 if (captures.Admit(frame)) {
                     captures.Start({frame}, hvn::Image());
                     Settle(captures);
                 }
             }
             EXPECT_EQ(written.size(), ZT_CAPTURES::kMaxNumbers);
             ASSERT_TRUE(captures.Admit(5)) << "a number written before may be written again";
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
             ASSERT_TRUE(captures.Admit(1));
             captures.Start({1}, hvn::Image());
             held.WaitFor(1);
             for (std::int32_t frame = 0; frame < 60; ++frame) {
                 EXPECT_FALSE(captures.Admit(1)) << "one capture in flight";
             }
             held.Open();
             Settle(captures);
             ASSERT_TRUE(captures.Admit(2));
             captures.Start({2}, hvn::Image());
             Settle(captures);
             EXPECT_EQ(held.written, (std::vector<std::int32_t>{1, 2}));
             EXPECT_EQ(Containing(log.lines(hvn::LogKind::Warning), U"still being written"), 1u) << "warned once";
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
             EXPECT_EQ(Containing(lines, U"ZT_TRACE::DemoLoad"), 100u) << "each missing name once";
             EXPECT_EQ(Containing(lines, U"ZT_TRACE::DemoLoad demo07.bin"), 1u);
             EXPECT_LE(lines.size(), 100u) << "nothing else logged per retry";
             // The retries go on: a demo that appears later is loaded.
             QD_PROJECT here;
             here.SAVEFOLDER.clear();
             ZT_TRACE recorder;
             recorder.SetMode(2);
             std::int64_t analog = 0;
             recorder.Step(1, 0, analog);
             recorder.End();
             ASSERT_TRUE(recorder.DebugSave(here, 0, 4));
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

} // namespace zt_shell_limits_test
