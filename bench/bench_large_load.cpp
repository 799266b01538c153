// Loading the large game's first stage and its sound effects (tools/demogame/demo_large.hpp, size
// factor 1 or 4) as the player does, against decoding the same files with the libraries alone on
// every core. The archive is built into /tmp when the benchmark starts.
//   BM_LargeGameLoad/F, per iteration:
//   (a) the player's way: the archive mounted and its project read (ZT_StartProject), every sound
//       effect's file asked for and finished as the game's start does, their samples decoded side
//       by side (ZT_SE_DECODES over ZT_DecodeSe, as the shell host decodes) and made voices in
//       order, then stage 1 acquired, waited for and finished as a stage start does (its pictures
//       decoded side by side and made textures, headless GL);
//   (b) the same pictures decoded by libpng and the Ogg Vorbis sounds by libvorbisfile into the
//       player's sample format (the WAVE ones converted), one thread a hardware thread.
// Counters: player_s and libraries_s (wall time of each), ratio (player / libraries: the aim is
// 1.5 at most), the player's sounds and stage apart (player_sounds_s, player_stage_s), and the MiB
// of pixels and samples each decoded.
#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "QD/qd_archive.hpp"
#include "QD/qd_archive_writer.hpp"
#include "QD/qd_image_store.hpp"
#include "QD/qd_loader.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_scroll.hpp"
#include "QD/qd_sound.hpp"
#include "QD/qd_sprite.hpp"
#include "QD/qd_stage.hpp"
#include "QD/runtime/zt_load.hpp"
#include "QD/runtime/zt_se_decodes.hpp"
#include "bench/headless_graphics.hpp"
#include "framework/audio/audio_format.hpp"
#include "framework/audio/audio_xaudio2.hpp"
#include "framework/audio/wave.hpp"
#include "framework/core/base/freed_memory.hpp"
#include "shell/zt_project_start.hpp"
#include "shell/zt_se_voice.hpp"
#include "sys/xaudio2/xaudio2.hpp"
#include "tests/framework/audio/ogg_memory_source.hpp"
#include "tools/demogame/demo_game.hpp"

namespace {

// The player's allocator settings (RunEngine's), for both sides, before any thread starts.
const bool s_keptAsThePlayerKeeps = (hvn::KeepFreedMemory(), true);

using Entries = std::vector<std::pair<std::string, demogame::Bytes>>;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// The large game of a factor written to /tmp, and its files kept in memory for (b).
struct LargeGame {
    std::string path;
    Entries entries;

    explicit LargeGame(std::int32_t factor)
        : path("/tmp/bench_large_" + std::to_string(::getpid()) + "_" + std::to_string(factor) + ".DAT") {
        demogame::BuildOptions options;
        options.large = factor;
        entries = demogame::BuildDemoEntries(options);
        QD_ARCHIVE_WRITER writer;
        for (const auto& [name, data] : entries) writer.Add(name, data);
        writer.Write(path);
    }
    ~LargeGame() { std::remove(path.c_str()); }
    LargeGame(const LargeGame&) = delete;
    LargeGame& operator=(const LargeGame&) = delete;
};

// An engine with the picture codecs, headless GL for textures, and the audio codecs and engine (on
// the offline output) for voices; made once for the run.
class Engine {
public:
    Engine() : m_engine(Factories()) {
        m_engine.getImageFormat()->init();
        m_engine.getGraphics()->init();
        m_engine.getAudioFormat()->init();
        m_engine.getAudio()->init();
    }

private:
    static hvn::HalvernEngine::Factories Factories() {
        hvn::sys::xaudio2::SetOutputDriver("offline");
        hvn::HalvernEngine::Factories f = bench::GraphicsFactories();
        f.createAudioFormat = []() -> hvn::IHalvernAudioFormat* { return new hvn::CAudioFormat; };
        f.createAudio = []() -> hvn::IHalvernAudio* { return new hvn::CAudio_X28; };
        return f;
    }

    hvn::HalvernEngine m_engine;
};

struct Decoded {
    double pixelBytes = 0;
    double sampleBytes = 0;
    std::vector<std::string> files; // what (a) decoded, for (b) to decode
    double soundSeconds = 0;        // (a): the sounds loaded and made voices
    double stageSeconds = 0;        // (a): stage 1 loaded and finished
};

// The banks of a sprite or scroll map that hold an image: each must be decoded and a texture.
template <class Asset>
void CheckBanks(const Asset& asset, Decoded& decoded, std::string& error) {
    for (std::int32_t b = 0; b < Asset::kBankCount; ++b) {
        const QD_TEXTURE& bank = asset.Bank(b);
        if (!bank.HasImage() || bank.IMAGENAME.empty()) continue;
        if (!bank.IsDecoded() || bank.GetTexture() == nullptr) error = bank.IMAGENAME + " not made";
        decoded.pixelBytes += static_cast<double>(bank.SIZEX) * bank.SIZEY * 4;
        decoded.files.push_back(bank.IMAGENAME);
    }
}

// (a) The player's way; an error names what was not made.
Decoded LoadAsThePlayerDoes(const LargeGame& game, std::string& error) {
    Decoded decoded;
    if (!QD_ARCHIVE::Mount(game.path.c_str())) {
        error = "the archive does not mount";
        return decoded;
    }
    QD_LOADER::Start();
    {
        QD_PROJECT project;
        std::vector<std::uint32_t> image;
        ZT_StartProject(project, image, {game.path, std::nullopt, {}});
        project.Link();
        std::vector<std::unique_ptr<ZT_SE_VOICE>> voices;
        const Clock::time_point sounds = Clock::now();
        // As the game's start: every file asked for, then each finished, then the samples
        // decoded side by side and the voices made in order.
        std::vector<QD_SOUND*> assets;
        for (QD_MNG* mng : project.managers) {
            if (auto* sound = QD_MngCast<QD_SOUND>(mng)) {
                sound->Acquire();
                assets.push_back(sound);
            }
        }
        std::vector<ZT_SE_FILE> files;
        for (QD_SOUND* sound : assets) {
            ZT_FinishLoad(*sound);
            files.push_back({sound->media.Bytes(), static_cast<std::size_t>(sound->media.Size())});
        }
        {
            ZT_SE_DECODES decodes([](const std::uint8_t* bytes, std::size_t size, std::size_t maxBytes,
                                     std::size_t workBytes) { return ZT_DecodeSe(bytes, size, maxBytes, workBytes); },
                                  ZT_StatedSe, std::move(files), ZT_SE_DECODES::WorkersFor(assets.size()));
            for (std::size_t i = 0; i < assets.size(); ++i) {
                ZT_SE_DECODED result = decodes.Take(i);
                result.log.write();
                assets[i]->media.DropBytes();
                const std::size_t sampleBytes = result.decode.samples != nullptr ? result.decode.samples->Bytes() : 0;
                voices.push_back(result.decode.samples != nullptr ? result.decode.samples->MakeVoice() : nullptr);
                if (voices.back() == nullptr) error = "no voice for " + assets[i]->SOUNDNAME;
                else decoded.sampleBytes += static_cast<double>(sampleBytes);
                decoded.files.push_back(assets[i]->SOUNDNAME);
            }
        }
        decoded.soundSeconds = Seconds(sounds);
        const Clock::time_point stageStart = Clock::now();
        QD_STAGE* stage = project.stages[0].Get<QD_STAGE>();
        stage->PrepareEvents(0, 0, 0);
        stage->CollectObjects();
        stage->Acquire();
        ZT_FinishLoad(*stage);
        decoded.stageSeconds = Seconds(stageStart);
        for (QD_MNG* mng : project.managers) {
            if (const auto* sprite = QD_MngCast<QD_SPRITE>(mng)) CheckBanks(*sprite, decoded, error);
            if (const auto* map = QD_MngCast<QD_SCROLL>(mng)) CheckBanks(*map, decoded, error);
        }
        stage->Release();
        for (QD_MNG* mng : project.managers) {
            if (auto* sound = QD_MngCast<QD_SOUND>(mng)) sound->Release();
        }
    }
    QD_LOADER::Stop();
    QD_ARCHIVE::Unmount(game.path.c_str());
    return decoded;
}

// ---- (b) The libraries alone

bool EndsWith(const std::string& name, const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    return name.size() >= n && name.compare(name.size() - n, n, suffix) == 0;
}

std::size_t DecodePng(const demogame::Bytes& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, file.data(), file.size()) == 0) return 0;
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) return 0;
    benchmark::DoNotOptimize(pixels.data());
    return pixels.size();
}

// Into stereo floats, as the player holds a sound.
std::size_t DecodeVorbis(const demogame::Bytes& file) {
    hvn::test::MemorySource source{file};
    OggVorbis_File vorbis;
    if (ov_open_callbacks(&source, &vorbis, nullptr, 0, hvn::test::MemorySource::Callbacks) != 0) return 0;
    const auto frames = static_cast<std::size_t>(std::max<ogg_int64_t>(0, ov_pcm_total(&vorbis, -1)));
    std::vector<hvn::WaveSample> samples(frames);
    std::size_t at = 0;
    int section = 0;
    float** pcm = nullptr;
    for (long n; at < frames && (n = ov_read_float(&vorbis, &pcm, 4096, &section)) > 0;) {
        const bool mono = ov_info(&vorbis, section)->channels == 1;
        for (long i = 0; i < n && at < frames; ++i, ++at) samples[at] = {pcm[0][i], pcm[mono ? 0 : 1][i]};
    }
    ov_clear(&vorbis);
    benchmark::DoNotOptimize(samples.data());
    return at * sizeof(hvn::WaveSample);
}

// The builder's WAVE files: 16-bit mono PCM after a 44-byte header.
std::size_t ConvertWave(const demogame::Bytes& file) {
    constexpr std::size_t kHeader = 44;
    const std::size_t frames = file.size() > kHeader ? (file.size() - kHeader) / 2 : 0;
    std::vector<hvn::WaveSample> samples(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        std::int16_t s = 0;
        std::memcpy(&s, file.data() + kHeader + 2 * i, 2);
        const float v = static_cast<float>(s) / 32768.0f;
        samples[i] = {v, v};
    }
    benchmark::DoNotOptimize(samples.data());
    return frames * sizeof(hvn::WaveSample);
}

// (b): the files (a) decoded, largest first, one thread a hardware thread.
Decoded DecodeWithTheLibraries(const LargeGame& game, const std::vector<std::string>& names) {
    std::vector<const std::pair<std::string, demogame::Bytes>*> files;
    for (const auto& entry : game.entries) {
        if (std::find(names.begin(), names.end(), entry.first) != names.end()) files.push_back(&entry);
    }
    std::sort(files.begin(), files.end(), [](auto* a, auto* b) { return a->second.size() > b->second.size(); });
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> pixels{0}, samples{0};
    {
        std::vector<std::jthread> threads;
        for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t) {
            threads.emplace_back([&] {
                for (std::size_t i = next++; i < files.size(); i = next++) {
                    const auto& [name, bytes] = *files[i];
                    if (EndsWith(name, ".png")) pixels += DecodePng(bytes);
                    else if (EndsWith(name, ".ogg")) samples += DecodeVorbis(bytes);
                    else samples += ConvertWave(bytes);
                }
            });
        }
    }
    return {static_cast<double>(pixels), static_cast<double>(samples), {}};
}

void BM_LargeGameLoad(benchmark::State& state) {
    static Engine engine;
    const LargeGame game(static_cast<std::int32_t>(state.range(0)));
    double player = 0, libraries = 0, sounds = 0, stage = 0;
    Decoded byPlayer, byLibraries;
    for (auto _ : state) {
        std::string error;
        const Clock::time_point start = Clock::now();
        byPlayer = LoadAsThePlayerDoes(game, error);
        const double a = Seconds(start);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
        const Clock::time_point middle = Clock::now();
        byLibraries = DecodeWithTheLibraries(game, byPlayer.files);
        const double b = Seconds(middle);
        state.SetIterationTime(a);
        player += a;
        libraries += b;
        sounds += byPlayer.soundSeconds;
        stage += byPlayer.stageSeconds;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["player_s"] = player / n;
    state.counters["player_sounds_s"] = sounds / n;
    state.counters["player_stage_s"] = stage / n;
    state.counters["libraries_s"] = libraries / n;
    state.counters["ratio"] = player / libraries;
    state.counters["player_pixel_MiB"] = byPlayer.pixelBytes / (1 << 20);
    state.counters["player_sample_MiB"] = byPlayer.sampleBytes / (1 << 20);
    state.counters["libraries_pixel_MiB"] = byLibraries.pixelBytes / (1 << 20);
    state.counters["libraries_sample_MiB"] = byLibraries.sampleBytes / (1 << 20);
    state.counters["threads"] = std::max(1u, std::thread::hardware_concurrency());
}

} // namespace

BENCHMARK(BM_LargeGameLoad)->Arg(1)->Arg(4)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
