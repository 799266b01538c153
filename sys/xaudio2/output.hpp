#pragma once
// Output drivers of the mixer (internal). Each driver is one bootstrap record; the engine tries
// them in table order, as SDL's audio core walks its bootstrap list.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace hvn::sys::xaudio2 {

// Produces interleaved stereo float frames; called by an output on its own thread.
using MixFunction = void (*)(void* engine, float* interleaved, uint32_t frames);

class Output {
public:
    virtual ~Output() = default; // closes the output; no mix call runs after it returns
    virtual uint32_t sampleRate() const = 0;
    // True when frames are pulled by RenderOffline instead of a device thread.
    virtual bool isOffline() const = 0;
};

struct OutputBootstrap {
    const char* name;
    const char* description;
    // Null when the output cannot open. sampleRate 0: the driver's choice.
    std::unique_ptr<Output> (*open)(uint32_t sampleRate, MixFunction mix, void* engine);
    bool demandOnly; // taken only when named
};

// Limits samples to full scale [-1, 1] for a device, whose integer conversions would wrap beyond
// it; NaN becomes 0, so one bad sample is a click instead of a lost buffer.
void ClampToFullScale(float* samples, std::size_t count);

std::unique_ptr<Output> OpenSDLOutput(uint32_t sampleRate, MixFunction mix, void* engine);
std::unique_ptr<Output> OpenOfflineOutput(uint32_t sampleRate, MixFunction mix, void* engine);

// Opens the output that SetOutputDriver / HVN_AUDIO_OUTPUT select; null when none opens.
std::unique_ptr<Output> OpenOutput(uint32_t sampleRate, MixFunction mix, void* engine);

} // namespace hvn::sys::xaudio2
