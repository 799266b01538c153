// Arbitrary bytes as a game's sound-effect file: made into a voice the way the runtime makes its
// sound effects (decoded, the silent tail appended), then played once and looped on the audio
// engine while its offline output mixes. Whatever the file holds, the mix stays finite and within
// the mixer's headroom, and it does not drown the other sounds: played at a low volume beside an
// ordinary effect, the mix stays within -1 to 1 and less the file's voice alone is that ordinary
// effect. Making the voice counts every allocation against the player's limits (CountedVoice).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include "framework/audio/audio_format_wave.hpp"
#include "framework/audio/vorbis_setup_cost.hpp"
#include "framework/audio/wave.hpp"
#include "framework/core/io/memory_writer.hpp"
#include "fuzz_engine.hpp"
#include "QD/runtime/zt_se_decodes.hpp"
#include "fuzz_player_limits.hpp"
#include "shell/zt_se_voice.hpp"

namespace {

// A tenth of a second a pass, about what a few display frames pull.
constexpr std::uint32_t kPass = 4410;
// The mixer takes a voice's samples within a headroom of -8 to 8 (a hot sound keeps its shape
// through its volume) and any sample beyond it as silence.
constexpr float kHeadroom = 8.0f;
// At this volume the file adds at most 0.25 to the ordinary effect's 0.5, so the mix stays below
// 1: the two add without clipping, and the ordinary one is heard in full.
constexpr double kFuzzedVolume = 1.0 / 32;
// What of the ordinary effect's energy may be missing from the mix: rounding only.
constexpr double kLostEnergy = 0.01;

// The ordinary effect: a 441 Hz tone at half scale, 16-bit, at the output's rate.
const hvn::ByteArray& OrdinaryEffect() {
    static const hvn::ByteArray bytes = [] {
        hvn::Wave wave(kPass, hvn::Arg::samplingRate = 44100);
        for (std::uint32_t i = 0; i < kPass; ++i) {
            const float s = 0.5f * std::sin(static_cast<float>(i) * 2.0f * 3.14159265f / 100.0f);
            wave[i] = {s, s};
        }
        hvn::MemoryWriter writer;
        if (!hvn::AudioFormat_WAVE().encode(wave, writer, hvn::WAVESampleFormat::Signed16)) {
            std::abort();
        }
        return writer.takeByteArray();
    }();
    return bytes;
}

std::unique_ptr<ZT_SE_VOICE> OrdinaryVoice() {
    const hvn::ByteArray& bytes = OrdinaryEffect();
    std::unique_ptr<ZT_SE_VOICE> voice = ZT_MakeSeVoice(static_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    if (voice == nullptr) {
        std::abort();
    }
    voice->SetVolume(1.0);
    return voice;
}

[[noreturn]] void Fail(const char* what, double value);

// The voice of the file made as the runtime makes a sound effect's (ZT_SE_DECODES on a worker:
// the length its headers state read ahead and charged, then the decode within that charge, the
// voice of its samples), within the player's limits (fuzz_player_limits.hpp): every allocation
// counted, against the frames a sound effect may take (three times over while the Wave grows and
// its tail is added), what its Ogg Vorbis headers may cost, the decoder's buffers, the copy of the
// file the decode reads and the pages an Ogg Vorbis file's check and decoder read (four times the
// file at most). A length it states is what it decodes to: the samples stay within the charge.
std::unique_ptr<ZT_SE_VOICE> CountedVoice(const std::uint8_t* data, std::size_t size) {
    const std::size_t bound = hvn::kMaxVorbisSetupBytes + 3 * ZT_MAX_SE_BYTES + (std::size_t{8} << 20) + 5 * size;
    std::unique_ptr<ZT_SE_VOICE> voice;
    fuzz_player::WithPlayerLimits(bound, [&] {
        ZT_SE_DECODES decodes(ZT_DecodeSe, ZT_StatedSe, {ZT_SE_FILE{data, size}}, 1);
        ZT_SE_DECODED decoded = decodes.Take(0);
        if (decoded.error) {
            std::rethrow_exception(decoded.error); // a decode throws nothing but a failed allocation
        }
        if (decoded.decode.samples == nullptr) {
            return;
        }
        if (decoded.stated.known && decoded.decode.samples->Bytes() > decoded.stated.samplesBytes) {
            Fail("the samples hold more than the file's headers state", static_cast<double>(decoded.decode.samples->Bytes()));
        }
        voice = decoded.decode.samples->MakeVoice();
    });
    return voice;
}

[[noreturn]] void Fail(const char* what, double value) {
    std::fprintf(stderr, "==mix== %s (%g)\n", what, value);
    std::abort();
}

void CheckBounded(std::span<const float> mix, float bound) {
    for (const float s : mix) {
        if (!std::isfinite(s) || std::fabs(s) > bound) {
            Fail("a mixed sample is not finite or outside its bound", s);
        }
    }
}

// Renders a pass with the given voices playing from their start; the mix, before the device's
// clamp, is checked against bound and returned.
std::vector<float> Pass(FuzzEngine& engine, std::initializer_list<ZT_SE_VOICE*> voices, float bound = 1.0f) {
    for (ZT_SE_VOICE* voice : voices) {
        voice->Play();
    }
    engine.Render(kPass);
    for (ZT_SE_VOICE* voice : voices) {
        voice->Stop();
    }
    CheckBounded(engine.Mix(), bound);
    return engine.Mix();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzEngine engine;
    static const std::vector<float> ordinary = [] {
        const std::unique_ptr<ZT_SE_VOICE> voice = OrdinaryVoice();
        return Pass(engine, {voice.get()});
    }();
    std::unique_ptr<ZT_SE_VOICE> voice = CountedVoice(data, size);
    if (voice == nullptr) {
        return 0;
    }
    voice->SetVolume(kFuzzedVolume);
    const std::vector<float> alone = Pass(engine, {voice.get()});
    // The same file again from its start, now beside the ordinary effect.
    voice = CountedVoice(data, size);
    if (voice == nullptr) {
        Fail("the file made a voice once and not again", 0.0);
    }
    voice->SetVolume(kFuzzedVolume);
    const std::unique_ptr<ZT_SE_VOICE> other = OrdinaryVoice();
    const std::vector<float> both = Pass(engine, {voice.get(), other.get()});
    double energy = 0.0, lost = 0.0;
    for (std::size_t i = 0; i < ordinary.size(); ++i) {
        const double heard = static_cast<double>(both[i]) - alone[i];
        energy += static_cast<double>(ordinary[i]) * ordinary[i];
        lost += (heard - ordinary[i]) * (heard - ordinary[i]);
    }
    if (lost > kLostEnergy * energy) {
        Fail("the ordinary effect is not heard beside the file: share of its energy lost", lost / energy);
    }
    // Looped at full volume: the file's own samples, within the headroom.
    voice->SetVolume(1.0);
    voice->SetLoop(true);
    (void)Pass(engine, {voice.get()}, kHeadroom);
    return 0;
}
