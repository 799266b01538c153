// Arbitrary bytes as a game's sound-effect file: made into a voice the way the runtime makes its
// sound effects (decoded, the silent tail appended), then played once and looped on the audio
// engine while its offline output mixes.
#include "fuzz_engine.hpp"
#include "shell/zt_se_voice.hpp"

namespace {

// A tenth of a second a pass, about what a few display frames pull.
constexpr std::uint32_t kPass = 4410;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzEngine engine;
    const std::unique_ptr<ZT_SE_VOICE> voice = ZT_MakeSeVoice(data, size);
    if (voice == nullptr) {
        return 0;
    }
    voice->SetVolume(1.0);
    voice->Play();
    engine.Render(kPass);
    voice->Stop();
    voice->SetLoop(true);
    voice->Play();
    engine.Render(kPass);
    voice->Stop();
    return 0;
}
