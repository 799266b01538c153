#pragma once
// The demo game's sound effects and music, synthesised at build time: effects as 16-bit mono
// WAVE files, music as Ogg Vorbis with "LOOPSTART" and "LOOPLENGTH" comments (sample frames), so
// the player loops each piece after its intro. The same build makes the same bytes.
#include <cstdint>
#include <map>
#include <string>

#include "tools/demogame/demo_canvas.hpp"

namespace demogame {

inline constexpr std::int32_t kEffectRate = 22050;
inline constexpr std::int32_t kMusicRate = 44100;

// A piece of music: where its loop starts and how long it runs, in sample frames.
struct MusicLoop {
    std::int32_t start = 0;
    std::int32_t length = 0;
};

// The loop of each music file, by its name in the archive ("bgm/title.ogg", ...).
const std::map<std::string, MusicLoop>& MusicLoops();

// Makes the sound or music file of that archive name ("se/shot.wav", "bgm/stage.ogg", ...);
// false for a name the demo has no sound for.
bool MakeAudioFile(const std::string& name, Bytes& out);

// Sound effect `index` of the large game, `seconds` long: Ogg Vorbis at the music's rate, a sweep
// of its own with some noise, decaying slowly.
Bytes MakeLargeSound(std::int32_t index, double seconds);

} // namespace demogame
