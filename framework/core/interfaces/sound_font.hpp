#pragma once
// General MIDI soundfont synthesiser: engine holder slot 16. Not initialised at start-up: it
// prepares itself on first use.
#include <cstddef>

#include "framework/core/base/types.hpp"

namespace hvn {

class Wave;

class IHalvernSoundFont {
public:
    virtual ~IHalvernSoundFont() = default;
    // Loads the soundfont unless loaded; false when it cannot be (then and for good).
    virtual bool init() = 0;
    // Renders one note into wave (sized and silent): the key is held for noteSamples frames,
    // the rest is its release. instrument is the preset index (General MIDI program n in bank
    // 0 is index n); velocity is 0 to 1. Without a soundfont the Wave stays silent.
    virtual void render(Wave& wave, size_t noteSamples, uint32 samplingRate, uint8 instrument, uint8 key,
                        double velocity) = 0;
};

} // namespace hvn
