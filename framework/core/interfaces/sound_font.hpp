#pragma once
// General MIDI soundfont synthesiser: engine holder slot 16. Not initialised at start-up: it
// prepares itself on first use.

namespace hvn {

class IHalvernSoundFont {
public:
    virtual ~IHalvernSoundFont() = default;
};

} // namespace hvn
