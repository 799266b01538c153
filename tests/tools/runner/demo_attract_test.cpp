// The title's attract mode: after the title's idle time the packed demo (a replay this test
// records itself and packs as "demo00.bin") plays, and a button returns to the title.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "QD/qd_archive_writer.hpp"
#include "tools/demogame/demo_game.hpp"
#include "tools/runner/autopilot.hpp"
#include "tools/runner/game_runner.hpp"
#include "tests/support/replay_file.hpp"

namespace demo_attract_test {

namespace fs = std::filesystem;

// Long enough that the demo cannot end by itself while the test waits for the button's effect.
constexpr std::int32_t kRecordedFrames = 900;

void WriteArchive(const fs::path& folder, const demogame::Bytes* demo) {
    fs::create_directories(folder);
    QD_ARCHIVE_WRITER writer;
    for (const auto& [name, data] : demogame::BuildDemoEntries({})) writer.Add(name, data);
    if (demo != nullptr) writer.Add("demo00.bin", *demo);
    writer.Write((folder / demogame::kArchiveName).string());
}

runner::FrameLine Play(runner::GameRunner& run, std::int32_t frame) {
    ZT_GAME& game = run.Game();
    return run.Frame(runner::AutopilotWord(frame, {game.scene.current, game.stage.frame, game.continueScreen.showing}));
}

// Plays the first stage for a while with the autopilot and saves the recording as replay 0.
demogame::Bytes RecordDemo(const fs::path& folder) {
    WriteArchive(folder, nullptr);
    runner::RunnerOptions options;
    options.archive = (folder / demogame::kArchiveName).string();
    runner::GameRunner run(options);
    std::int32_t frame = 0;
    while (run.Game().scene.current != ZT_SCENE::Stage && frame < 600) Play(run, frame++);
    EXPECT_EQ(run.Game().scene.current, ZT_SCENE::Stage);
    for (std::int32_t i = 0; i < kRecordedFrames; ++i) Play(run, frame++);
    run.Trace().End();
    EXPECT_TRUE(hvn::test::WriteReplayFile(run.Trace(), run.Project(), 0, run.Game().stage.selectedPlayer));
    const fs::path saved = ZT_TRACE::ReplayPath(run.Project(), 0, run.Game().stage.selectedPlayer);
    std::ifstream in(saved, std::ios::binary);
    return demogame::Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(DemoAttract, TitleStartsThePackedDemoAfterItsIdleTimeAndAButtonReturns) {
    const fs::path root = fs::current_path();
    const demogame::Bytes demo = RecordDemo(root / "record");
    ASSERT_FALSE(demo.empty());
    WriteArchive(root / "attract", &demo);
    fs::current_path(root / "attract");
    runner::RunnerOptions options;
    options.archive = demogame::kArchiveName;
    runner::GameRunner run(options);

    // Idle on the title: the demo starts after AUTOSEC seconds of 60 frames, not before.
    run.Frame(0);
    const ZT_SCENE titleScene = run.Game().scene.current;
    std::int32_t frame = 1;
    const std::int32_t idle = run.Project().AUTOSEC * 60;
    while (frame < idle - 10) {
        run.Frame(0);
        ++frame;
        ASSERT_FALSE(run.Game().replay.demo) << "demo started early at frame " << frame;
    }
    while (!run.Game().replay.demo && frame < idle + 200) {
        run.Frame(0);
        ++frame;
    }
    ASSERT_TRUE(run.Game().replay.demo);
    // The demo plays the stage from the recording.
    for (std::int32_t i = 0; i < 120 && run.Game().scene.current != ZT_SCENE::Stage; ++i) run.Frame(0);
    ASSERT_EQ(run.Game().scene.current, ZT_SCENE::Stage);
    EXPECT_TRUE(run.Game().replay.replaying);
    for (std::int32_t i = 0; i < 60; ++i) run.Frame(0);
    EXPECT_TRUE(run.Game().replay.demo);

    // A button press ends it: back to the title.
    run.Frame(1u);
    for (std::int32_t i = 0; i < 240 && run.Game().scene.current != titleScene; ++i) run.Frame(0);
    EXPECT_EQ(run.Game().scene.current, titleScene);
    EXPECT_FALSE(run.Game().replay.demo);
    fs::current_path(root);
}

} // namespace demo_attract_test
