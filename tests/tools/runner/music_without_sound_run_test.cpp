// A crafted copy of the demo whose title starts a music, fades it in with SOUND "Volume" waiting
// until the fade ends, then changes the play size: played by the runner with no device record
// and with one that has no sound, the game goes the same way frame for frame. A music that opens
// makes the script wait; one that is no Ogg Vorbis stream goes on at once in both.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "QD/qd_logic.hpp"
#include "QD/qd_music.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/interpreter/zt_script.hpp"
#include "shell/zt_recording_sink.hpp"
#include "tests/framework/media/test_engine.hpp"
#include "tests/support/hostile_demo.hpp"
#include "tests/support/scratch_subfolder.hpp"
#include "tools/runner/game_runner.hpp"

namespace music_without_sound_run_test {

namespace guid = demogame::guid;

constexpr std::int32_t kFadeFrames = 30;
constexpr std::int32_t kFrames = 60;

// The frame the play size first became 320 x 240 (the cell after the wait ran), -1 when it never did,
// and every frame's line.
struct Outcome {
    std::int32_t resized = -1;
    std::vector<std::string> lines;
};

Outcome Play(const std::filesystem::path& archive, const std::filesystem::path& saves, ZT_RENDER_SINK* sink) {
    runner::RunnerOptions options;
    options.archive = archive.string();
    options.saveFolder = saves.string();
    options.sink = sink;
    runner::GameRunner runner(options);
    Outcome run;
    for (std::int32_t frame = 0; frame < kFrames; ++frame) {
        run.lines.push_back(runner::FormatFrameLine(runner.Frame(0)));
        if (run.resized < 0 && runner.Project().PLAYW == 320 && runner.Project().PLAYH == 240) {
            run.resized = frame;
        }
    }
    return run;
}

struct Case {
    const char* name;
    const char* music; // the stage music's file; empty keeps the demo's
    bool waits;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class MusicWithoutSoundRun : public ::testing::TestWithParam<Case> {
protected:
    hvn::test::TestEngine engine; // the recording sink's textures need an engine
};

TEST_P(MusicWithoutSoundRun, VolumeWaitsTheSameWithAndWithoutADeviceRecord) {
    const Case c = GetParam();
    const hvn::test::ScratchSubfolder dir{"music_without_sound"};
    const auto archive = hvn::test::WriteChangedDemo(dir.path, [&](QD_PROJECT& project) {
        if (*c.music != '\0') project.FindMngAs<QD_MUSIC>(guid::BGM_STAGE)->MUSICNAME = c.music;
        QD_LOGIC volume = hvn::test::ScriptCell(7, 2, {{0, kFadeFrames}, {1, 100}});
        volume.WAIT = ZT_WAIT_COMPLETED;
        QD_LOGIC halt = hvn::test::ScriptCell(3, 0, {});
        halt.WAIT = 2;
        halt.FRAME = 100000;
        hvn::test::RunOnTheTitle(project,
                                 {hvn::test::ScriptCell(7, 1, {{0, guid::BGM_STAGE}, {4, 1}}), volume,
                                  hvn::test::ScriptCell(3, 21, {{0, 0x00010000}, {3, hvn::test::Pack(320, 240)}})},
                                 halt);
    });

    const Outcome headless = Play(archive, dir.path / "saves-a", nullptr);
    ZT_RECORDING_SINK sink;
    const Outcome drawn = Play(archive, dir.path / "saves-b", &sink);

    ASSERT_GE(headless.resized, 0) << "the cell after the wait ran";
    if (c.waits) {
        EXPECT_GE(headless.resized, kFadeFrames) << "the fade is waited for";
    } else {
        EXPECT_LT(headless.resized, 3) << "no music: the script goes on";
    }
    EXPECT_EQ(drawn.resized, headless.resized) << "the device record without sound";
    EXPECT_EQ(drawn.lines, headless.lines);
}

INSTANTIATE_TEST_SUITE_P(Musics, MusicWithoutSoundRun,
                         ::testing::Values(Case{"Ogg", "", true}, Case{"NotOgg", "img/sea.png", false},
                                           Case{"Missing", "bgm/none.ogg", false}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace music_without_sound_run_test
