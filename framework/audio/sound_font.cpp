#include "framework/audio/sound_font.hpp"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/audio/wave.hpp"
#include "framework/core/api/logger.hpp"
#include "framework/core/engine/dll.hpp"
#include "framework/core/io/engine_cache.hpp"
#include "framework/core/io/file_system.hpp"
#include "framework/core/io/zstd.hpp"

namespace hvn {

namespace {

constexpr uint32 FallbackRate = 44100;

// FluidSynth and the many libraries it needs (sound servers, sample-file codecs) are loaded on the
// first note, not at start-up: only its headers are used here.
struct FluidSynthApi {
#define HVN_FLUID_FUNCTIONS(X)                                                                                       \
    X(fluid_set_log_function) X(new_fluid_settings) X(delete_fluid_settings) X(fluid_settings_setnum)                \
    X(fluid_settings_setint) X(new_fluid_synth) X(delete_fluid_synth) X(fluid_synth_sfload)                          \
    X(fluid_synth_get_sfont_by_id) X(fluid_sfont_iteration_start) X(fluid_sfont_iteration_next)                      \
    X(fluid_preset_get_banknum) X(fluid_preset_get_num) X(fluid_synth_program_select) X(fluid_synth_noteon)          \
    X(fluid_synth_noteoff) X(fluid_synth_write_float) X(fluid_synth_system_reset)
#define HVN_FLUID_POINTER(name) decltype(&::name) name = nullptr;
    HVN_FLUID_FUNCTIONS(HVN_FLUID_POINTER)
#undef HVN_FLUID_POINTER
};

// The loaded library's functions, with its logging silenced (loading failures would be printed);
// null when it cannot be loaded. Loaded once and kept.
const FluidSynthApi* LoadFluidSynth() {
    static const FluidSynthApi* const api = []() -> const FluidSynthApi* {
        const DLL::Module library = DLL::LoadSystemLibrary(u"libfluidsynth.so.3");
        if (!library) {
            Logger.write(LogKind::Fail, U"❌ CSoundFont: libfluidsynth.so.3 cannot be loaded");
            return nullptr;
        }
        static FluidSynthApi fluid;
        bool complete = true;
#define HVN_FLUID_LOOKUP(name)                                                                  \
    fluid.name = reinterpret_cast<decltype(&::name)>(DLL::GetFunctionNoThrow(library, #name)); \
    complete = complete && fluid.name;
        HVN_FLUID_FUNCTIONS(HVN_FLUID_LOOKUP)
#undef HVN_FLUID_LOOKUP
        if (!complete) {
            Logger.write(LogKind::Fail, U"❌ CSoundFont: libfluidsynth.so.3 lacks a function");
            return nullptr;
        }
        for (const int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
            fluid.fluid_set_log_function(level, nullptr, nullptr);
        }
        return &fluid;
    }();
    return api;
}

} // namespace

struct CSoundFont::Synth {
    struct Preset {
        int bank;
        int program;
    };

    const FluidSynthApi& fluid;
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    int fontId = -1;
    uint32 samplingRate = 0;
    // By index: ascending bank, then program, then order in the file.
    std::vector<Preset> presets;

    explicit Synth(const FluidSynthApi& api) : fluid(api) {}
    ~Synth() {
        if (synth) fluid.delete_fluid_synth(synth);
        if (settings) fluid.delete_fluid_settings(settings);
    }

    // Renders count frames into interleaved stereo floats, overwriting them.
    void write(WaveSample* frames, size_t count) {
        auto* out = reinterpret_cast<float*>(frames);
        for (size_t done = 0; done < count;) {
            const int n = static_cast<int>(std::min<size_t>(count - done, 1 << 20));
            fluid.fluid_synth_write_float(synth, n, out + done * 2, 0, 2, out + done * 2, 1, 2);
            done += static_cast<size_t>(n);
        }
    }
};

CSoundFont::CSoundFont(std::string systemSoundFont) : m_systemSoundFont(std::move(systemSoundFont)) {}

CSoundFont::~CSoundFont() = default;

std::unique_ptr<CSoundFont::Synth> CSoundFont::load(uint32 samplingRate) const {
    const FluidSynthApi* api = LoadFluidSynth();
    if (!api) return nullptr;
    const FluidSynthApi& fluid = *api;
    auto s = std::make_unique<Synth>(fluid);
    s->samplingRate = samplingRate;
    s->settings = fluid.new_fluid_settings();
    if (!s->settings) return nullptr;
    // Rates FluidSynth cannot run at fail here rather than render at a wrong pitch.
    if (fluid.fluid_settings_setnum(s->settings, "synth.sample-rate", samplingRate) != FLUID_OK) return nullptr;
    // A single note at 0 dB, dry: no reverb or chorus, samples loaded for the presets played.
    fluid.fluid_settings_setnum(s->settings, "synth.gain", 1.0);
    fluid.fluid_settings_setint(s->settings, "synth.reverb.active", 0);
    fluid.fluid_settings_setint(s->settings, "synth.chorus.active", 0);
    fluid.fluid_settings_setint(s->settings, "synth.dynamic-sample-loading", 1);
    s->synth = fluid.new_fluid_synth(s->settings);
    if (!s->synth) return nullptr;
    s->fontId = fluid.fluid_synth_sfload(s->synth, m_path.c_str(), 1);
    if (s->fontId == FLUID_FAILED) return nullptr;
    fluid_sfont_t* font = fluid.fluid_synth_get_sfont_by_id(s->synth, s->fontId);
    if (!font) return nullptr;
    fluid.fluid_sfont_iteration_start(font);
    while (fluid_preset_t* preset = fluid.fluid_sfont_iteration_next(font)) {
        s->presets.push_back({fluid.fluid_preset_get_banknum(preset), fluid.fluid_preset_get_num(preset)});
    }
    std::stable_sort(s->presets.begin(), s->presets.end(), [](const Synth::Preset& a, const Synth::Preset& b) {
        return a.bank != b.bank ? a.bank < b.bank : a.program < b.program;
    });
    return s;
}

bool CSoundFont::init() {
    detail::LogInitStarted(U"CSoundFont");
    if (m_synth) return true;
    if (m_failed) return false;

    const FilePath cache = EngineCacheDirectory() + U"soundfont/GMGSx.sf2";
    const String packed = Resource(U"engine/soundfont/GMGSx.sf2.zstdcmp");
    CachedFile cached = FindCachedFile(cache, U"the system's sound font is used");
    if (cached == CachedFile::Absent && FileSystem::IsResource(packed)) {
        if (Zstd::DecompressFile(packed, cache)) {
            cached = CachedFile::Present;
        } else {
            Logger.write(LogKind::Fail, U"❌ Failed to decompress standard soundfont");
        }
    }
    m_path = cached == CachedFile::Present ? cache.narrow() : m_systemSoundFont;
    if (!m_path.empty()) m_synth = load(FallbackRate);
    if (!m_synth) {
        m_failed = true;
        return false;
    }
    detail::LogInitialized(U"CSoundFont");
    return true;
}

void CSoundFont::render(Wave& wave, size_t noteSamples, uint32 samplingRate, uint8 instrument, uint8 key,
                        double velocity) {
    if (wave.empty()) return;
    if (!m_synth && !init()) return;
    const uint32 rate = samplingRate < 1 ? FallbackRate : samplingRate;
    if (m_synth->samplingRate != rate) {
        // FluidSynth takes its rate at creation: a new rate loads the soundfont again.
        auto synth = load(rate);
        if (!synth) return;
        m_synth = std::move(synth);
    }
    Synth& s = *m_synth;
    // A preset index beyond the list, a velocity of 0 or below or a key beyond MIDI's range
    // starts no voice; the frames are still rendered, and stay silent.
    const int midiVelocity = std::clamp(static_cast<int>(std::lround(velocity * 127.0)), 1, 127);
    if (instrument < s.presets.size() && velocity > 0.0) {
        const Synth::Preset& preset = s.presets[instrument];
        if (s.fluid.fluid_synth_program_select(s.synth, 0, s.fontId, preset.bank, preset.program) == FLUID_OK) {
            s.fluid.fluid_synth_noteon(s.synth, 0, key, midiVelocity);
        }
    }
    const size_t held = std::min(noteSamples, wave.size());
    std::fill(wave.begin(), wave.end(), WaveSample{});
    s.write(wave.data(), held);
    s.fluid.fluid_synth_noteoff(s.synth, 0, key);
    if (held < wave.size()) s.write(wave.data() + held, wave.size() - held);
    s.fluid.fluid_synth_system_reset(s.synth);
}

} // namespace hvn
