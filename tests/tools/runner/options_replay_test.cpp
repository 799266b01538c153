// A replay chosen in the options window's replay browser plays the demo game back to the hashes
// it was recorded with.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "QD/compressed_file.hpp"
#include "QD/qd_node.hpp"
#include "shell/zt_options_window.hpp"
#include "shell/zt_play_form.hpp"
#include "shell/zt_shell_state.hpp"
#include "tests/ruk/toolkit_fixture.hpp"
#include "tools/demogame/demo_game.hpp"
#include "tools/runner/autopilot.hpp"
#include "tools/runner/game_runner.hpp"
#include "tests/support/scratch_subfolder.hpp"

namespace options_replay_test {

// Plays two games from one demo archive in turn and compares their state hashes. The autopilot
// drives the first, whose stage hashes are kept and whose trace goes to a compressed replay file.
// The second gets only zero input words, so what steers it through the stage has to come from the
// replay picked in the options window. The first runner ends with its block, before the second is
// made, and both use the same save folder.
class OptionsReplay : public ruk::test::ToolkitTest {
protected:
    // The runner is a local of the test body and is gone by now, so the shell's project pointer
    // would be left on a dead object for the next test.
    void TearDown() override {
        ZT_Shell().desktop = nullptr;
        ZT_Shell().project = nullptr;
    }
};

TEST_F(OptionsReplay, AChosenReplayPlaysBackToItsRecordedHashes) {
    hvn::test::ScratchSubfolder dir{"options_replay"};
    runner::RunnerOptions options;
    options.archive = demogame::WriteDemoArchive(dir.path.string(), {.audio = false, .demo = false});
    options.tick = 0x1234u;
    options.saveFolder = (dir.path / "save").string();

    // Record 600 frames of stage play with the autopilot and save them as the recorder does.
    constexpr std::size_t kCompared = 600;
    std::vector<std::uint64_t> recorded;
    const std::filesystem::path replays = dir.path / "replays";
    std::filesystem::create_directory(replays);
    {
        runner::GameRunner run(options);
        // Only frames that leave the game in the stage count; the limit of 5000 ends the loop if
        // the stage is never reached, and the size check below then fails.
        for (std::int32_t f = 0; recorded.size() < kCompared && f < 5000; ++f) {
            const auto word =
                runner::AutopilotWord(f, {run.Game().scene.current, run.Game().stage.frame, run.Game().continueScreen.showing});
            const runner::FrameLine line = run.Frame(word);
            if (run.Game().scene.current == ZT_SCENE::Stage) {
                recorded.push_back(line.hash);
            }
        }
        ASSERT_EQ(recorded.size(), kCompared);
        run.Trace().End();
        QD_NODE root;
        root.WriteInt("PLAYER", run.Game().stage.selectedPlayer);
        root.WriteInt("HIGHSCORE", 0);
        root.WriteInt("STAGESKIP", 1);
        run.Trace().Write(root);
        // The size is taken once the settings and the trace are all in the tree, since the buffer
        // must hold everything Serialize writes.
        std::vector<std::uint8_t> image(static_cast<std::size_t>(root.GetSize()), 0);
        root.Serialize(image.data());
        ASSERT_TRUE(WriteCompressedFile(replays / "replay0001.bin", image.data(), image.size()));
    }
    // The run's saves went to the chosen folder, absolute as it is, not to the current one.
    EXPECT_TRUE(std::filesystem::exists(dir.path / "save" / "score.bin"));
    std::filesystem::copy_file(replays / "replay0001.bin", replays / "corrupt.bin");
    std::filesystem::resize_file(replays / "corrupt.bin", 40);

    // Another tick: the replay's own stage marker seeds the game.
    options.tick = 0x9999u;
    runner::GameRunner run(options);
    for (std::int32_t f = 0; f < 10; ++f) {
        run.Frame(0);
    }
    run.Project().REPLAYPATH = replays.string();
    ZT_Shell().desktop = desktop.get();
    ZT_Shell().project = &run.Project();
    auto* form = new ruk::UEXEC2(desktop.get(), desktop.get(), 60);
    form->OpenOptions();
    ruk::UCONFIG* window = form->OptionsWindow;
    ASSERT_NE(window, nullptr);
    window->ReplayGame = &run.Game();
    window->RefreshReplayList();
    ASSERT_EQ(window->ReplayList.size(), 2u);
    // Rows count from 1, so index 0 gives row 1; the file is looked up by name so that the list's
    // order does not matter. -1 when it is absent.
    const auto rowOf = [&](const char* name) {
        for (std::size_t i = 0; i < window->ReplayList.size(); ++i) {
            if (window->ReplayList[i].path.filename() == name) {
                return static_cast<hvn::int32>(i) + 1;
            }
        }
        return -1;
    };

    window->OnReplayDoubleClick(2, rowOf("corrupt.bin"));
    EXPECT_EQ(form->OptionsWindow, window) << "a corrupt replay is ignored";
    EXPECT_EQ(run.Game().scene.request, ZT_SCENE_REQUEST::None);

    window->OnReplayDoubleClick(2, rowOf("replay0001.bin"));
    EXPECT_EQ(form->OptionsWindow, nullptr) << "a replay closes the window as Decide does";
    // The choice only leaves a request; the frames run below act on it.
    EXPECT_EQ(run.Game().scene.request, ZT_SCENE_REQUEST::ReplayFile);

    std::vector<std::uint64_t> played;
    for (std::int32_t f = 0; played.size() < kCompared && f < 5000; ++f) {
        const runner::FrameLine line = run.Frame(0);
        if (line.scene == ZT_SCENE::Stage) {
            played.push_back(line.hash);
        }
    }
    EXPECT_TRUE(run.Game().replay.replaying);
    // Compares the lengths too: a playback that reached only 599 stage frames within the frame
    // limit fails here.
    EXPECT_EQ(played, recorded);
}

} // namespace options_replay_test
