// A game's start with N short sound effects: ZT_DRIVER::Start loading every sound's file from
// the archive through the loader thread and decoding each into a voice of the framework's audio
// (the engine's Ogg Vorbis codec and its XAudio2 back-end on the offline output), then End.
//   BM_StartWithOggSounds/N: N Ogg Vorbis sounds of 0.5 to 1.9 s (44,100 Hz stereo), written to
//   an archive in /tmp when the benchmark starts. Each start loads the files afresh.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "QD/qd_archive.hpp"
#include "QD/qd_archive_writer.hpp"
#include "QD/qd_loader.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_sound.hpp"
#include "QD/qd_stage.hpp"
#include "QD/runtime/zt_driver.hpp"
#include "shell/zt_score.hpp"
#include "shell/zt_shell_host.hpp"
#include "shell/zt_trace.hpp"
#include "tests/framework/audio/audio_test_engine.hpp"
#include "tests/shell/ogg_maker.hpp"

namespace {

constexpr long kRate = 44100;

// The sounds' archive, written once for the largest count asked.
struct SoundArchive {
    std::string path = "/tmp/bench_sound_start_" + std::to_string(::getpid()) + ".dat";
    std::vector<std::string> names;

    explicit SoundArchive(int count) {
        QD_ARCHIVE_WRITER writer;
        for (int i = 0; i < count; ++i) {
            // 0.5 s to 1.9 s, spread evenly.
            const auto frames = static_cast<std::uint32_t>(kRate / 2 + (i * 7 % 15) * kRate / 10);
            names.push_back("se/" + std::to_string(i) + ".ogg");
            writer.Add(names.back(), bgm_test::MakeOgg(frames, kRate, {}, static_cast<std::uint32_t>(i + 1)));
        }
        writer.Write(path);
        QD_ARCHIVE::Mount(path.c_str());
    }
    ~SoundArchive() {
        QD_ARCHIVE::Unmount(path.c_str());
        std::remove(path.c_str());
    }
};

void BM_StartWithOggSounds(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    hvn::test::AudioTestEngine engine;
    static const SoundArchive archive(600);
    QD_LOADER::Start();
    QD_PROJECT project;
    project.TITLE = "Bench";
    project.MAXNORMAL = 50;
    project.MAXCRITICAL = 10;
    // score.bin is read and written there, not in the working folder.
    const std::filesystem::path saves = "/tmp/bench_sound_start_save_" + std::to_string(::getpid());
    std::filesystem::create_directories(saves);
    project.trustedSaveFolder = saves.string();
    auto* stage = static_cast<QD_STAGE*>(project.CreateMng(QD_KIND_STAGE));
    project.stages.Add(QD_MNG_REF{stage->GUID, stage});
    std::vector<QD_SOUND*> sounds;
    for (int i = 0; i < count; ++i) {
        sounds.push_back(static_cast<QD_SOUND*>(project.CreateMng(QD_KIND_SOUND)));
        sounds.back()->SOUNDNAME = archive.names[static_cast<std::size_t>(i)];
    }
    ZT_PLAYER_SETTINGS settings;
    ZT_GLOBAL_FLAGS flags{};
    ZT_TRACE trace;
    ZT_SCORE score(project, settings, flags);
    ZT_SHELL_HOST host(project, trace, score);
    std::int64_t voices = 0;
    for (auto _ : state) {
        ZT_DRIVER driver;
        if (!driver.Start(project, host)) {
            state.SkipWithError("the game did not start");
            break;
        }
        state.PauseTiming();
        voices = 0;
        for (QD_SOUND* sound : sounds) {
            voices += sound->player != nullptr ? 1 : 0;
        }
        driver.End();
        // The next start reads the files again.
        for (QD_SOUND* sound : sounds) {
            sound->media.Reset();
        }
        state.ResumeTiming();
    }
    QD_LOADER::Stop();
    std::filesystem::remove_all(saves);
    if (voices != count) {
        state.SkipWithError("not every sound got a voice");
    }
    state.counters["voices"] = static_cast<double>(voices);
}
BENCHMARK(BM_StartWithOggSounds)->Arg(150)->Arg(600)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
