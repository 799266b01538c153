// The demo's media assets: the two sprite sheets, the sounds and music, the two scroll maps.
#include "QD/qd_music.hpp"
#include "QD/qd_scroll.hpp"
#include "QD/qd_sound.hpp"
#include "QD/qd_sprite.hpp"
#include "tools/demogame/demo_media.hpp"
#include "tools/demogame/demo_assets.hpp"
#include "tools/demogame/demo_game.hpp"

namespace demogame {

using namespace guid;

namespace {

// Lets a braced list stand as a value in the table of hits. A box is x, y, width and height from
// the pattern's centre: {-12, -12, 24, 24} covers -12 to 12 both ways.
QD_SPRITE_BOXES Boxes(std::initializer_list<QD_SPRITE_BOX> boxes) { return boxes; }

// The map shows 12 columns but stores 16 to a row; columns 12 to 15 keep their default tips.
constexpr std::int32_t kMapWidth = 12, kMapHeight = 64, kMapStorageWidth = 16;

// A present tip showing a tile of bank 0; no hit shape (the demo has no wall collisions).
std::uint32_t TipWord(std::int32_t tile) {
    const auto col = static_cast<std::uint32_t>(tile % kTileColumns);
    const auto row = static_cast<std::uint32_t>(tile / kTileColumns);
    // Bit 0 marks the tip as present, the column starts at bit 13 and the row at bit 19. Tile 10
    // is column 2, row 1: 1 + 0x4000 + 0x80000 = 0x84001.
    return 1u | (col << 13) | (row << 19);
}

// Makes an empty map whose first bank has the size of the picture TileBank draws, 256 x 64. The
// tip array gets its full 16 * 64 = 1024 entries here, which SetTile relies on.
QD_SCROLL& Map(QD_PROJECT& project, std::int32_t id, const char* title, const char* image) {
    QD_SCROLL& map = Make<QD_SCROLL>(project, id, title);
    map.TIPSIZEX = map.TIPSIZEY = kTileSide;
    map.SIZEX = kMapWidth;
    map.SIZEY = kMapHeight;
    map.ALLSIZEX = kMapStorageWidth;
    map.ALLSIZEY = kMapHeight;
    map.tips.assign(static_cast<std::size_t>(kMapStorageWidth) * kMapHeight, QD_SCROLL_TIP{});
    for (std::int32_t b = 0; b < QD_SCROLL::kBankCount; ++b) {
        map.Bank(b).COLORKEY = 0;
    }
    QD_TEXTURE& bank = map.Bank(0);
    bank.IMAGENAME = image;
    bank.SIZEX = static_cast<float>(kTileColumns * kTileSide);
    bank.SIZEY = static_cast<float>(kTileRows * kTileSide);
    return map;
}

// The index uses the stored width of 16, not the 12 shown; with 12, the rows after the first would
// land in the wrong place. `x` and `y` must lie within the map, as nothing checks them here.
void SetTile(QD_SCROLL& map, std::int32_t x, std::int32_t y, std::int32_t tile) {
    map.tips[static_cast<std::size_t>(QD_SCROLL::TipIndex(map.ALLSIZEX, x, y))].bits = TipWord(tile);
}

} // namespace

// Joins three things by index: the two pictures' names, the cells of kMainPatternCells and the hit
// boxes below. Pattern n is pushed as element n - 1, the numbering objects, layouts and the
// animation use.
void AddMainSprite(QD_PROJECT& project) {
    QD_SPRITE& sprite = Make<QD_SPRITE>(project, SPR_MAIN, "SPR_MAIN");
    sprite.AutoDivide = true;
    const char* names[2] = {"img/main.png", "img/main1.png"};
    for (std::int32_t b = 0; b < 2; ++b) {
        QD_TEXTURE& bank = sprite.Bank(b);
        bank.IMAGENAME = names[b];
        bank.SIZEX = bank.SIZEY = static_cast<float>(kBankSide);
        bank.COLORKEY = 0; // the pictures carry alpha
    }
    // The unused banks get the same setting, so no bank of the sprite has a colour key.
    for (std::int32_t b = 2; b < QD_SPRITE::kBankCount; ++b) {
        sprite.Bank(b).COLORKEY = 0;
    }
    const QD_SPRITE_BOXES ship = Boxes({{-12, -12, 24, 24}});
    // The ship's `def` box is just 4 x 4 at its centre, against 24 x 24 for `att`, and the banked
    // frames share both, so leaning does not change them.
    const QD_SPRITE_BOXES shipCore = Boxes({{-2, -2, 4, 4}});
    struct Hit {
        QD_SPRITE_BOXES att, def;
    };
    // One row per pattern, in the order of kMainPatternCells; a missing row would shift the boxes
    // of all that follow and leave the last pattern without any. Empty braces mean no boxes, as
    // for the explosion. The large bullet's 8 x 8 box is half its picture each way, while the
    // bomb's covers its whole 160-pixel cell.
    const Hit hits[kMainPatterns] = {
        {ship, shipCore},                                   // 1 ship
        {ship, shipCore},                                   // 2
        {ship, shipCore},                                   // 3
        {Boxes({{-3, -8, 6, 16}}), {}},                     // 4 shot
        {Boxes({{-8, -8, 16, 16}}), Boxes({{-10, -10, 20, 20}})}, // 5 popcorn
        {Boxes({{-10, -10, 20, 20}}), Boxes({{-14, -14, 28, 28}})}, // 6 fighter
        {{}, Boxes({{-14, -14, 28, 28}})},                  // 7 turret
        {Boxes({{-2, -2, 4, 4}}), Boxes({{-2, -2, 4, 4}})}, // 8 small bullet
        {Boxes({{-4, -4, 8, 8}}), Boxes({{-4, -4, 8, 8}})}, // 9 large bullet
        {{}, Boxes({{-8, -8, 16, 16}})},                    // 10 item P
        {{}, Boxes({{-8, -8, 16, 16}})},                    // 11 item B
        {}, {}, {}, {},                                     // 12-15 explosion
        {Boxes({{-80, -80, 160, 160}}), {}},                // 16 bomb
        {Boxes({{-40, -24, 80, 48}}), Boxes({{-48, -32, 96, 56}})}, // 17 boss
    };
    for (std::int32_t i = 0; i < kMainPatterns; ++i) {
        const PatternCell& cell = kMainPatternCells[static_cast<std::size_t>(i)];
        QD_SPRITE_PATTERN p;
        p.BANK = cell.bank;
        p.RX = static_cast<float>(cell.x);
        p.RY = static_cast<float>(cell.y);
        p.RW = static_cast<float>(cell.w);
        p.RH = static_cast<float>(cell.h);
        // Half the cell each way, so the boxes, which are measured from the centre, lie over the
        // picture. For the boss that is (64, 48).
        p.CX = p.RW / 2.0f;
        p.CY = p.RH / 2.0f;
        p.att = hits[i].att;
        p.def = hits[i].def;
        sprite.patterns.push_back(std::move(p));
    }
    QD_SPRITE_ANIM explode;
    explode.LOOP = 1;
    // These are pattern numbers, counted from 1: the four explosion cells at table indices 11 to
    // 14.
    for (std::int32_t k = 12; k <= 15; ++k) {
        explode.frames.push_back({k, 4});
    }
    sprite.animations.push_back(std::move(explode));
}

// The sheet is embedded in the project, unlike the main sprite's pictures, which are given by file
// name. `sheetPng` must have the layout DrawFontSheet uses, since the cells below are worked out
// from the same constants.
void AddFontSprite(QD_PROJECT& project, const Bytes& sheetPng) {
    QD_SPRITE& sprite = Make<QD_SPRITE>(project, SPR_FONT, "SPR_FONT");
    sprite.BUILDIN = true;
    sprite.AutoDivide = true;
    for (std::int32_t b = 0; b < QD_SPRITE::kBankCount; ++b) {
        sprite.Bank(b).COLORKEY = 0;
    }
    QD_TEXTURE& bank = sprite.Bank(0);
    bank.Embed(sheetPng);
    bank.SIZEX = static_cast<float>(kFontSheetWidth);
    bank.SIZEY = static_cast<float>(kFontSheetHeight);
    // 256 / 8 = 32 glyphs to a row, so 96 glyphs fill the three rows of the 48-pixel sheet.
    constexpr std::int32_t perRow = kFontSheetWidth / kGlyphWidth;
    // Glyph i is character code 32 + i. For 'A', code 65, i is 33: column 1, row 1, at pixel (8,
    // 16), and it becomes pattern 34.
    for (std::int32_t i = 0; i < kGlyphCount; ++i) {
        QD_SPRITE_PATTERN p;
        p.RX = static_cast<float>((i % perRow) * kGlyphWidth);
        p.RY = static_cast<float>((i / perRow) * kGlyphHeight);
        p.RW = kGlyphWidth;
        p.RH = kGlyphHeight;
        p.CX = kGlyphWidth / 2.0f;
        p.CY = kGlyphHeight / 2.0f;
        sprite.patterns.push_back(std::move(p));
    }
}

// Stores file names, not sound data, so the files must be in the archive under exactly these
// names. Effects and music share the row type S but need two loops, as they are different asset
// classes with different name fields.
void AddSounds(QD_PROJECT& project) {
    struct S {
        std::int32_t id;
        const char* title;
        const char* file;
    };
    const S sounds[] = {{SE_SHOT, "SE_SHOT", "se/shot.wav"},       {SE_ESHOT, "SE_ESHOT", "se/eshot.wav"},
                        {SE_EXPL, "SE_EXPL", "se/expl.wav"},       {SE_BIGEXPL, "SE_BIGEXPL", "se/bigexpl.wav"},
                        {SE_ITEM, "SE_ITEM", "se/item.wav"},       {SE_BOMB, "SE_BOMB", "se/bomb.wav"},
                        {SE_PAUSE, "SE_PAUSE", "se/pause.wav"},    {SE_CURSOR, "SE_CURSOR", "se/cursor.wav"},
                        {SE_OK, "SE_OK", "se/ok.wav"},             {SE_CANCEL, "SE_CANCEL", "se/cancel.wav"},
                        {SE_DEATH, "SE_DEATH", "se/death.wav"}};
    for (const S& s : sounds) {
        QD_SOUND& sound = Make<QD_SOUND>(project, s.id, s.title);
        sound.VOLUME = 100;
        sound.SOUNDNAME = s.file;
    }
    const S music[] = {{BGM_TITLE, "BGM_TITLE", "bgm/title.ogg"},
                       {BGM_STAGE, "BGM_STAGE", "bgm/stage.ogg"},
                       {BGM_BOSS, "BGM_BOSS", "bgm/boss.ogg"}};
    for (const S& m : music) {
        QD_MUSIC& bgm = Make<QD_MUSIC>(project, m.id, m.title);
        bgm.VOLUME = 100;
        bgm.MUSICNAME = m.file;
    }
}

// Fixed seeds give the same two maps on each run.
void AddScrollMaps(QD_PROJECT& project) {
    QD_SCROLL& sea = Map(project, MAP_SEA, "MAP_SEA", "img/sea.png");
    Lcg seaRandom(0x5EA5EAu);
    for (std::int32_t y = 0; y < kMapHeight; ++y) {
        for (std::int32_t x = 0; x < kMapWidth; ++x) {
            // Noise over the whole grid changes slowly from cell to cell, so high values gather
            // into islands with shore around them instead of scattered tiles.
            const double land = ValueNoise(x, y, 4.0, 64, 0xA11Du);
            // This draw is made for every cell, even when the tile is replaced below, and land
            // cells draw once more. Changing a threshold therefore also changes the random tiles
            // in the cells after it.
            std::int32_t tile = kWater + static_cast<std::int32_t>(seaRandom.Next() >> 30); // 4 water tiles
            // The higher threshold has to be tested first, or the shore branch would take the
            // islands too. A value of 0.70 is shore, 0.75 island.
            if (land > 0.72) {
                tile = kIsland + static_cast<std::int32_t>(seaRandom.Next() % 6);
            } else if (land > 0.62) {
                tile = kShore + static_cast<std::int32_t>(seaRandom.Next() % 6);
            }
            SetTile(sea, x, y, tile);
        }
    }
    QD_SCROLL& fort = Map(project, MAP_FORT, "MAP_FORT", "img/fort.png");
    Lcg fortRandom(0xF0127u);
    for (std::int32_t y = 0; y < kMapHeight; ++y) {
        for (std::int32_t x = 0; x < kMapWidth; ++x) {
            std::int32_t tile = kPanel + static_cast<std::int32_t>(fortRandom.Next() % 6);
            // Two unbroken columns of pipes run the length of the map; y % 5 goes through the five
            // pipe tiles, 6 to 10, in turn.
            if (x == 3 || x == 8) {
                tile = kPipe + (y % 5);
            } else if (y % 8 == 4 && x % 4 == 1) {
                // Vents stand at x 1, 5 and 9 in rows 4, 12 and so on to 60, 24 in all. None of
                // these columns is a pipe column, so the two rules do not compete.
                tile = kVent + static_cast<std::int32_t>(fortRandom.Next() % 5);
            }
            SetTile(fort, x, y, tile);
        }
    }
}

} // namespace demogame
