#pragma once
// The large game: the demo with one more stage's worth of art, the size of an ordinary commercial
// game's stage, to load and measure. At size factor 1 its first stage uses 20 sprite sheets of
// 1024 x 1024 and 6 of 2048 x 2048 (176 MiB of pixels), each shown in part on the screen from the
// stage's first frame, and the project holds 150 more sound effects of 0.5 to 1.9 s (three minutes,
// 61 MiB as the player decodes them: stereo floats at 44100 Hz), of which the stage plays some. A
// factor of 2 or 4 multiplies the sheets and the sounds.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/demogame/demo_canvas.hpp"

class QD_PROJECT;

namespace demogame {

// Per unit of the size factor.
inline constexpr std::int32_t kLargeSmallSheets = 20;
inline constexpr std::int32_t kLargeBigSheets = 6;
inline constexpr std::int32_t kLargeSounds = 150;
inline constexpr std::int32_t kLargeSmallSide = 1024;
inline constexpr std::int32_t kLargeBigSide = 2048;
// The part of each sheet the stage shows, at 1:1 from its top-left corner, in a grid over the play
// area from its top-left corner.
inline constexpr std::int32_t kLargeShownSide = 32;
inline constexpr std::int32_t kLargeGridColumns = 12;
// Sound effects the first stage plays, one every few frames from its start.
inline constexpr std::int32_t kLargePlayedSounds = 12;

// Whether the builder makes a large game of that factor (1, 2 or 4).
bool IsLargeFactor(std::int32_t factor);

struct LargeSheet {
    std::string name; // in the archive
    std::int32_t side;
    // Where the stage shows its part: the top-left corner in the play area, pixels.
    std::int32_t playX, playY;
};

// The sheets of the factor's game, in the order the stage places them.
std::vector<LargeSheet> LargeSheets(std::int32_t factor);
// The file names of the factor's added sound effects.
std::vector<std::string> LargeSoundNames(std::int32_t factor);

// Adds the large game's assets to a built demo project: a sprite and a character per sheet placed
// on stage 1, the sound effects, and a character on stage 1 whose script plays some of them.
void AddLargeArt(QD_PROJECT& project, std::int32_t factor);

// The sheets' PNG files and, with `audio`, the sounds' Ogg Vorbis files by archive name, made on
// all cores.
std::vector<std::pair<std::string, Bytes>> MakeLargeFiles(std::int32_t factor, bool audio);

} // namespace demogame
