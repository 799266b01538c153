#pragma once
// hvn::CSoundFont: General MIDI instrument notes rendered by FluidSynth from a SoundFont 2 file.
// The soundfont is the engine cache's "soundfont/GMGSx.sf2" (unpacked from the embedded packed
// copy when there is one), else the system's General MIDI soundfont. Application thread only.
#include <memory>
#include <string>

#include "framework/core/engine/subsystem_log.hpp"
#include "framework/core/interfaces/sound_font.hpp"

namespace hvn {

class CSoundFont final : public IHalvernSoundFont {
public:
    // Debian's General MIDI soundfont (package fluid-soundfont-gm).
    static constexpr const char* SystemSoundFont = "/usr/share/sounds/sf2/default-GM.sf2";

    // systemSoundFont: the file taken when the cache copy is missing; empty for none.
    explicit CSoundFont(std::string systemSoundFont = SystemSoundFont);
    ~CSoundFont() override;

    bool init() override;
    void render(Wave& wave, size_t noteSamples, uint32 samplingRate, uint8 instrument, uint8 key,
                double velocity) override;

private:
    struct Synth;

    // A synthesiser at the rate with the soundfont loaded; null when it cannot be made.
    std::unique_ptr<Synth> load(uint32 samplingRate) const;

    detail::SubsystemLog m_log{U"CSoundFont"};
    std::string m_systemSoundFont;
    std::string m_path; // the soundfont file once found
    std::unique_ptr<Synth> m_synth;
    bool m_failed = false;
};

} // namespace hvn
