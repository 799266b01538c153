#pragma once
// The demo game's pictures, drawn at build time: the main sprite sheet's two banks, the two tile
// banks of the scroll maps and the font sheet, each encoded as PNG. The pattern table says where
// each sprite pattern lies, so the sprite asset and the pictures agree.
#include <array>
#include <cstdint>
#include <string>

#include "tools/demogame/demo_canvas.hpp"

namespace demogame {

// One pattern of the main sprite sheet: its bank and rectangle, pixels.
struct PatternCell {
    std::int32_t bank;
    std::int32_t x, y, w, h;
};

// Patterns 1 to 17 of the main sheet (index 0 is pattern 1).
inline constexpr std::int32_t kMainPatterns = 17;
extern const std::array<PatternCell, kMainPatterns> kMainPatternCells;

inline constexpr std::int32_t kBankSide = 256;     // both banks of the main sheet
inline constexpr std::int32_t kTileSide = 32;      // scroll map tips, pixels
inline constexpr std::int32_t kTileColumns = 8;    // tile bank: 8 x 2 tiles
inline constexpr std::int32_t kTileRows = 2;
inline constexpr std::int32_t kGlyphWidth = 8;     // font cells
inline constexpr std::int32_t kGlyphHeight = 16;
inline constexpr std::int32_t kGlyphCount = 96;    // codes 32 to 127
inline constexpr std::int32_t kFontSheetWidth = 256;
inline constexpr std::int32_t kFontSheetHeight = 48;

// Tiles of the two tile banks, numbered row by row (tile t is column t % 8, row t / 8).
enum SeaTile : std::int32_t { kWater = 0, kShore = 4, kIsland = 10 }; // 4 water, 6 shore, 6 island
enum FortTile : std::int32_t { kPanel = 0, kPipe = 6, kVent = 11 };   // 6 panels, 5 pipes, 5 vents

Bytes DrawMainBank0();
Bytes DrawMainBank1();
Bytes DrawSeaTiles();
Bytes DrawFortTiles();
// The 256 x 48 sheet of 96 glyphs of 8 x 16, code 32 + i at column i % 32, row i / 32.
hvn::Image DrawFontSheet();

} // namespace demogame
