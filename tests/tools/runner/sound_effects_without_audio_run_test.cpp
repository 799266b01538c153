// The demo played by the runner with no audio, and with the framework's audio decoding every sound
// effect into a voice: whether a sound has a voice changes what is heard only, so both play the
// same game frame for frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "QD/qd_sound.hpp"
#include "QD/runtime/zt_game.hpp"
#include "tests/framework/audio/audio_test_engine.hpp"
#include "tests/support/scratch_subfolder.hpp"
#include "tools/demogame/demo_game.hpp"
#include "tools/runner/autopilot.hpp"
#include "tools/runner/game_runner.hpp"

namespace sound_effects_without_audio_run_test {

constexpr std::int32_t kFrames = 240; // the title, then stage 1 with the vulcan firing

struct Outcome {
    std::vector<std::string> lines;
    std::size_t voices = 0;
    std::int64_t seStarts = 0; // the most voice starts one step asked for
};

Outcome Play(const std::string& archive) {
    runner::RunnerOptions options;
    options.archive = archive;
    options.tick = 0x1234u;
    runner::GameRunner run(options);
    Outcome outcome;
    for (const QD_SOUND* sound : run.Game().sound.sounds) {
        outcome.voices += sound->player != nullptr ? 1 : 0;
    }
    for (std::int32_t f = 0; f < kFrames; ++f) {
        const ZT_GAME& game = run.Game();
        const std::uint32_t word =
            runner::AutopilotWord(f, {game.scene.current, game.stage.frame, game.continueScreen.showing});
        outcome.lines.push_back(runner::FormatFrameLine(run.Frame(word)));
    }
    outcome.seStarts = run.Game().deferred.most.seStarts;
    return outcome;
}

TEST(SoundEffectsWithoutAudioRun, TheDemoPlaysTheSameWithAndWithoutVoices) {
    const hvn::test::ScratchSubfolder dir{"se_without_audio"};
    const std::string archive = demogame::WriteDemoArchive(dir.path.string(), {});
    const Outcome silent = Play(archive);
    EXPECT_EQ(silent.voices, 0u);
    Outcome heard;
    {
        hvn::test::AudioTestEngine engine;
        heard = Play(archive);
    }
    EXPECT_GT(heard.voices, 0u) << "the sounds were decoded into voices";
    EXPECT_GT(heard.seStarts, 0) << "and played";
    EXPECT_EQ(heard.lines, silent.lines);
}

} // namespace sound_effects_without_audio_run_test
