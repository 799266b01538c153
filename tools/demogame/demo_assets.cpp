// The demo's assets: each made by the project's factory, filled in memory, its GUID overwritten.
#include <memory>
#include <string>

#include "QD/qd_danmak.hpp"
#include "QD/qd_font.hpp"
#include "QD/qd_group.hpp"
#include "QD/qd_layout.hpp"
#include "QD/qd_layout_ranking.hpp"
#include "QD/qd_layout_sprite.hpp"
#include "QD/qd_layout_text.hpp"
#include "QD/qd_music.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_path.hpp"
#include "QD/qd_player.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_scroll.hpp"
#include "QD/qd_sound.hpp"
#include "QD/qd_sprite.hpp"
#include "QD/qd_stage.hpp"
#include "framework/core/error.hpp"
#include "tools/demogame/demo_assets.hpp"
#include "tools/demogame/demo_game.hpp"
#include "tools/demogame/demo_media.hpp"

namespace demogame {

namespace {

using namespace guid;

template <class T>
T& Make(QD_PROJECT& project, std::int32_t id, const char* title) {
    auto* mng = QD_MngCast<T>(project.CreateMng(T::KIND));
    if (mng == nullptr) {
        throw hvn::Error(U"demogame: the factory made no asset of a known kind");
    }
    mng->GUID = id;
    mng->TITLE = title;
    return *mng;
}

QD_SPRITE_BOXES Boxes(std::initializer_list<QD_SPRITE_BOX> boxes) { return boxes; }

// ---- sprites -------------------------------------------------------------------------------

void MainSprite(QD_PROJECT& project) {
    QD_SPRITE& sprite = Make<QD_SPRITE>(project, SPR_MAIN, "SPR_MAIN");
    sprite.AutoDivide = true;
    const char* names[2] = {"img/main.png", "img/main1.png"};
    for (std::int32_t b = 0; b < 2; ++b) {
        QD_TEXTURE& bank = sprite.Bank(b);
        bank.IMAGENAME = names[b];
        bank.SIZEX = bank.SIZEY = static_cast<float>(kBankSide);
        bank.COLORKEY = 0; // the pictures carry alpha
    }
    for (std::int32_t b = 2; b < QD_SPRITE::kBankCount; ++b) {
        sprite.Bank(b).COLORKEY = 0;
    }
    const QD_SPRITE_BOXES ship = Boxes({{-12, -12, 24, 24}});
    const QD_SPRITE_BOXES shipCore = Boxes({{-2, -2, 4, 4}});
    struct Hit {
        QD_SPRITE_BOXES att, def;
    };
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
        p.CX = p.RW / 2.0f;
        p.CY = p.RH / 2.0f;
        p.att = hits[i].att;
        p.def = hits[i].def;
        sprite.patterns.push_back(std::move(p));
    }
    QD_SPRITE_ANIM explode;
    explode.LOOP = 1;
    for (std::int32_t k = 12; k <= 15; ++k) {
        explode.frames.push_back({k, 4});
    }
    sprite.animations.push_back(std::move(explode));
}

void FontSprite(QD_PROJECT& project, const Bytes& sheetPng) {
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
    constexpr std::int32_t perRow = kFontSheetWidth / kGlyphWidth;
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

// ---- sounds and music ----------------------------------------------------------------------

void Sounds(QD_PROJECT& project) {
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

// ---- the player ship -----------------------------------------------------------------------

QD_PLAYER_SHOT& AddShot(QD_PLAYER_WEAPON& weapon, std::int32_t object, std::int32_t sound) {
    auto shot = std::make_unique<QD_PLAYER_SHOT>();
    shot->OBJGUID = {object, nullptr};
    shot->SNDGUID = {sound, nullptr};
    shot->DELAY = 1;
    weapon.shots.push_back(std::move(shot));
    return *weapon.shots.back();
}

void Player(QD_PROJECT& project) {
    QD_PLAYER& ship = Make<QD_PLAYER>(project, PL_FIGHTER, "PL_FIGHTER");
    ship.OBJGUID = {CH_SHIP, nullptr};
    ship.POWERUPTYPE = 0;
    ship.MAXPOWER = 2;
    ship.MAXSPEED = 0;
    ship.speeds[0] = {200, 400, 400};
    for (std::int32_t d = 0; d < QD_PLAYER::kDirections; ++d) {
        ship.SPDRATIO[static_cast<std::size_t>(d)] = d <= 4 ? 100 : 71; // diagonals: 1 / sqrt(2)
    }
    ship.PATTERN = {1, 2, 3, 1, 1, 2, 3, 2, 3};
    ship.BUTTON = {};
    ship.BUTTON[0] = 1; // fire: Z
    ship.BUTTON[2] = 2; // bomb: X
    ship.BUTTON[3] = 9; // slow: Shift
    ship.BOMBMUTEK = 180;
    ship.DEADMUTEK = 120;
    ship.MAXOPTION = 0;
    ship.DISABLE90 = true;

    auto vulcan = std::make_unique<QD_PLAYER_WEAPON>();
    vulcan->NAME = "VULCAN";
    vulcan->KIND = 0;
    vulcan->MAXPOWER = 2;
    struct Bullet {
        std::int32_t level, ox, oy, vx, vy;
    };
    const Bullet bullets[] = {{0, 0, -16, 0, -1200},  {1, -6, -16, 0, -1200},    {1, 6, -16, 0, -1200},
                              {2, 0, -16, 0, -1200},  {2, -8, -12, -150, -1180}, {2, 8, -12, 150, -1180}};
    for (const Bullet& b : bullets) {
        QD_PLAYER_SHOT& shot = AddShot(*vulcan, CH_PSHOT, SE_SHOT);
        shot.LEVEL = b.level;
        shot.REPEAT = 4;
        shot.PTNNO = 4;
        shot.POWER = 2;
        shot.OFFSETX = b.ox;
        shot.OFFSETY = b.oy;
        shot.SPEEDX = b.vx;
        shot.SPEEDY = b.vy;
    }
    ship.weapons.push_back(std::move(vulcan));

    auto bomb = std::make_unique<QD_PLAYER_WEAPON>();
    bomb->NAME = "BOMB";
    bomb->KIND = 2;
    bomb->MAXPOWER = 0; // power-ups raise every row; the bomb stays at level 0
    QD_PLAYER_SHOT& blast = AddShot(*bomb, CH_BOMB, SE_BOMB);
    blast.LEVEL = 0;
    blast.REPEAT = -1;
    blast.PTNNO = 16;
    blast.OFFSETX = 0;
    blast.OFFSETY = -112;
    blast.POWER = 2;
    ship.weapons.push_back(std::move(bomb));

    QD_PLAYER_GAUGE& power = ship.gauges[0];
    power.ENABLED = true;
    power.TITLE = "POWER";
    power.MAX = 100;
    power.INCREMENT[4] = 10; // per kill
    power.EFFECT[0] = true;  // a bomb
    power.EFFECT[1] = true;  // clears the gauge
    for (std::size_t g = 1; g < ship.gauges.size(); ++g) {
        ship.gauges[g].ENABLED = false;
        ship.gauges[g].MAX = 100;
    }
}

// ---- scroll maps ---------------------------------------------------------------------------

constexpr std::int32_t kMapWidth = 12, kMapHeight = 64, kMapStorageWidth = 16;

std::uint32_t TipWord(std::int32_t tile) {
    const auto col = static_cast<std::uint32_t>(tile % kTileColumns);
    const auto row = static_cast<std::uint32_t>(tile / kTileColumns);
    return 1u | (0u << 9) | (col << 13) | (row << 19);
}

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

void SetTile(QD_SCROLL& map, std::int32_t x, std::int32_t y, std::int32_t tile) {
    map.tips[static_cast<std::size_t>(QD_SCROLL::TipIndex(map.ALLSIZEX, x, y))].bits = TipWord(tile);
}

void ScrollMaps(QD_PROJECT& project) {
    QD_SCROLL& sea = Map(project, MAP_SEA, "MAP_SEA", "img/sea.png");
    Lcg seaRandom(0x5EA5EAu);
    for (std::int32_t y = 0; y < kMapHeight; ++y) {
        for (std::int32_t x = 0; x < kMapWidth; ++x) {
            const double land = ValueNoise(x, y, 4.0, 64, 0xA11Du);
            std::int32_t tile = kWater + static_cast<std::int32_t>(seaRandom.Next() >> 30); // 4 water tiles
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
            if (x == 3 || x == 8) {
                tile = kPipe + (y % 5);
            } else if (y % 8 == 4 && x % 4 == 1) {
                tile = kVent + static_cast<std::int32_t>(fortRandom.Next() % 5);
            }
            SetTile(fort, x, y, tile);
        }
    }
}

// ---- stages --------------------------------------------------------------------------------

void AddLayer(QD_STAGE& stage, std::int32_t id, std::int32_t kind, std::int32_t map = 0, std::int32_t speed = 0) {
    auto layer = std::make_unique<QD_STAGE_PRIO>();
    layer->ID = id;
    layer->KIND = kind;
    if (kind == 0) {
        layer->SCROLLGUID = {map, nullptr};
        layer->INITPOSY = 1600; // the map's last 448 pixels fill the play area
        layer->SCROLLSPDY = speed;
        layer->WRAPAROUND = true;
    }
    layer->DRAWCOLOR = 0xFFFFFFFFu;
    layer->POWER = 1;
    stage.layers.push_back(std::move(layer));
}

// Front to back: objects, ground objects, the scroll map (the main layer).
void PlayLayers(QD_STAGE& stage, std::int32_t map) {
    stage.layers.clear();
    AddLayer(stage, 0, 3);
    AddLayer(stage, 2, 7);
    AddLayer(stage, 1, 0, map, 100);
    stage.MAINPRIO = 2;
}

void MenuLayers(QD_STAGE& stage) {
    stage.layers.clear();
    AddLayer(stage, 0, 3);
    AddLayer(stage, 1, 0, MAP_SEA, 50);
    stage.MAINPRIO = 1;
}

QD_STAGE& NewStage(QD_PROJECT& project, std::int32_t id, const char* title, std::int32_t layout, std::int32_t bgm) {
    QD_STAGE& stage = Make<QD_STAGE>(project, id, title);
    stage.LAYOUT = {layout, nullptr};
    stage.MAINBGM = {bgm, nullptr};
    stage.SHADOWED = false;
    stage.STAGEDIR = 0;
    return stage;
}

struct Placement {
    std::int32_t time;
    std::int32_t group;  // a formation, or 0
    std::int32_t object; // a single character, or 0
    std::int32_t x;
    std::int32_t paramA = 0;
    std::int32_t item = 0;
};

void Place(QD_STAGE& stage, const Placement& p) {
    auto place = std::make_unique<QD_STAGE_PLACE>();
    place->TYPE = 0;
    place->TIME = p.time;
    place->MODE = p.group != 0 ? 1 : 0;
    place->GROUPGUID = {p.group, nullptr};
    place->OBJECTGUID = {p.object, nullptr};
    place->POSX = p.x;
    place->PARAMA = p.paramA;
    place->ITEMGUID = {p.item, nullptr};
    stage.places.push_back(std::move(place));
}

void PlaceOnMap(QD_STAGE& stage, std::int32_t object, std::int32_t x, std::int32_t y) {
    auto place = std::make_unique<QD_STAGE_PLACE>();
    place->TYPE = 1;
    place->MODE = 0;
    place->OBJECTGUID = {object, nullptr};
    place->POSX = x;
    place->POSY = y;
    stage.places.push_back(std::move(place));
}

void Stages(QD_PROJECT& project) {
    QD_STAGE& title = NewStage(project, ST_TITLE, "ST_TITLE", LY_TITLE, BGM_TITLE);
    MenuLayers(title);
    title.PLAYER = true;
    title.PAUSE = true;

    QD_STAGE& one = NewStage(project, ST_STAGE1, "ST_STAGE1", 0, BGM_STAGE);
    PlayLayers(one, MAP_SEA);
    one.TOTALTIME = 2700;
    const Placement wave1[] = {
        {60, GR_SWOOP, 0, 32, 0, CH_ITEM_P},  {240, GR_SWOOP, 0, 352, 1, CH_ITEM_B}, {420, 0, CH_FIGHTER, 96},
        {450, 0, CH_FIGHTER, 288, 0, CH_ITEM_B}, {600, GR_SWOOP, 0, 32, 0},        {660, GR_SWOOP, 0, 352, 1},
        {900, GR_LINE, 0, 72, 0, CH_ITEM_P},  {1200, GR_SWOOP, 0, 32, 0},           {1260, GR_SWOOP, 0, 352, 1},
        {1500, 0, CH_FIGHTER, 64},            {1530, 0, CH_FIGHTER, 192},            {1560, 0, CH_FIGHTER, 320},
        {1800, GR_LINE, 0, 72},               {2100, GR_SWOOP, 0, 32, 0},           {2100, GR_SWOOP, 0, 352, 1},
        {2400, 0, CH_FIGHTER, 192, 0, CH_ITEM_P},
    };
    for (const Placement& p : wave1) {
        Place(one, p);
    }

    QD_STAGE& two = NewStage(project, ST_STAGE2, "ST_STAGE2", 0, BGM_STAGE);
    PlayLayers(two, MAP_FORT);
    two.TOTALTIME = 7200;
    const std::int32_t turrets[][2] = {{64, 1500}, {320, 1380}, {64, 1260}, {320, 1140}, {192, 1020}, {64, 900}};
    for (const auto& t : turrets) {
        PlaceOnMap(two, CH_TURRET, t[0], t[1]);
    }
    const Placement wave2[] = {{200, GR_SWOOP, 0, 32, 0},
                               {420, 0, CH_FIGHTER, 192, 0, CH_ITEM_P},
                               {700, GR_SWOOP, 0, 352, 1},
                               {1000, GR_LINE, 0, 72, 0, CH_ITEM_B},
                               {1500, 0, CH_BOSS, 192}};
    for (const Placement& p : wave2) {
        Place(two, p);
    }

    QD_STAGE& ranking = NewStage(project, ST_RANKING, "ST_RANKING", LY_RANKING, BGM_TITLE);
    MenuLayers(ranking);
    ranking.PAUSE = true;
    ranking.PLAYER = true;
    Place(ranking, {0, 0, CH_RANKCTL, 0});

    QD_STAGE& ending = NewStage(project, ST_ENDING, "ST_ENDING", LY_ENDING, BGM_TITLE);
    MenuLayers(ending);
    ending.TOTALTIME = 300;
    ending.PAUSE = true;
    ending.PLAYER = true;
}

// ---- barrages ------------------------------------------------------------------------------

void Barrages(QD_PROJECT& project) {
    QD_DANMAK& fan = Make<QD_DANMAK>(project, DM_FAN3, "DM_FAN3");
    fan.SHOOTNUM = {0, 3, 3};
    fan.ANGLE = {0, -15, -15};
    fan.ADDANGLE = 15;
    fan.SPEED = {0, 220, 280};
    fan.INTERVAL = {0, 20, 20};
    fan.TARGETMODE = 0;
    fan.LIFEFRAME = 60;
    fan.LOCK = false;

    QD_DANMAK& ring = Make<QD_DANMAK>(project, DM_RING12, "DM_RING12");
    ring.SHOOTNUM = {0, 12, 12};
    ring.ANGLE = {0, 0, 0};
    ring.ADDANGLE = 30;
    ring.SPEED = {0, 200, 200};
    ring.INTERVAL = {0, 30, 30};
    ring.TARGETMODE = 2;
    ring.LIFEFRAME = 90;

    QD_DANMAK& spiral = Make<QD_DANMAK>(project, DM_SPIRAL, "DM_SPIRAL");
    spiral.SHOOTNUM = {0, 4, 4};
    spiral.ADDANGLE = 90;
    spiral.ANGLE = {1, 0, 360};
    spiral.SPEED = {0, 180, 180};
    spiral.INTERVAL = {0, 4, 4};
    spiral.TARGETMODE = 2;
    spiral.LIFEFRAME = 120;
}

// ---- characters ----------------------------------------------------------------------------

// ATTRIB from bit numbers: 0 attack, 1 defend, 2 moves with the background, 5 outside the game,
// 7 no automatic vanishing, 8 not drawn, 9 invincible, 10 player control, 14 life gauge,
// 21 critical pool.
std::uint32_t Bits(std::initializer_list<std::int32_t> bits) {
    std::uint32_t value = 0;
    for (const std::int32_t bit : bits) {
        value |= 1u << bit;
    }
    return value;
}

struct CharacterDef {
    std::int32_t id;
    const char* title;
    std::int32_t kind;
    std::uint32_t attrib;
    std::int32_t pattern, life, attack, score;
    std::int32_t script;
    bool sprite = true;
};

QD_OBJECT& Character(QD_PROJECT& project, const CharacterDef& def) {
    QD_OBJECT& c = Make<QD_OBJECT>(project, def.id, def.title);
    c.role = def.kind;
    c.ATTRIB = def.attrib;
    c.PARAM[0] = def.pattern;
    c.PARAM[1] = def.life;
    c.PARAM[2] = def.attack;
    c.PARAM[4] = def.score;
    if (def.sprite) {
        c.sprites.Add({SPR_MAIN, nullptr});
    }
    c.scripts.Add({def.script, nullptr});
    c.STRENABLED = false;
    c.FONTGUID = 0;
    return c;
}

void Characters(QD_PROJECT& project) {
    const CharacterDef defs[] = {
        {CH_SHIP, "CH_SHIP", QD_OBJKIND_PLAYER, Bits({0, 1, 10}), 1, 1, 0, 0, SC_SHIP},
        {CH_PSHOT, "CH_PSHOT", QD_OBJKIND_ATTACK_BOTH, Bits({0}), 4, 1, 2, 0, SC_PSHOT},
        {CH_BOMB, "CH_BOMB", QD_OBJKIND_BOMB, Bits({0}), 16, 1, 2, 0, SC_BOMB},
        {CH_EBUL_S, "CH_EBUL_S", QD_OBJKIND_BULLET, Bits({0, 1}), 8, 1, 1, 0, SC_EBULLET},
        {CH_EBUL_L, "CH_EBUL_L", QD_OBJKIND_BULLET, Bits({0, 1}), 9, 1, 1, 0, SC_EBULLET},
        {CH_POPCORN, "CH_POPCORN", QD_OBJKIND_ENEMY_AIR, Bits({0, 1}), 5, 2, 1, 100, SC_POPCORN},
        {CH_FIGHTER, "CH_FIGHTER", QD_OBJKIND_ENEMY_AIR, Bits({0, 1}), 6, 8, 1, 300, SC_FIGHTER},
        {CH_TURRET, "CH_TURRET", QD_OBJKIND_ENEMY_GROUND, Bits({0, 1, 2}), 7, 6, 0, 200, SC_TURRET},
        {CH_BOSS, "CH_BOSS", QD_OBJKIND_ENEMY_AIR, Bits({0, 1, 7, 9, 14, 21}), 17, 600, 1, 20000, SC_BOSS},
        {CH_ITEM_P, "CH_ITEM_P", QD_OBJKIND_ITEM, Bits({1}), 10, 1, 0, 0, SC_ITEM},
        {CH_ITEM_B, "CH_ITEM_B", QD_OBJKIND_ITEM, Bits({1}), 11, 1, 0, 0, SC_ITEM},
        {CH_RANKCTL, "CH_RANKCTL", 13, Bits({5, 8}), 0, 1, 0, 0, SC_RANKCTL, false},
    };
    for (const CharacterDef& def : defs) {
        QD_OBJECT& c = Character(project, def);
        if (def.id == CH_ITEM_P) {
            c.items[7] = {true, 1};   // weapon experience
            c.items[0] = {true, 500}; // score
        } else if (def.id == CH_ITEM_B) {
            c.items[3] = {true, 1};   // a bomb
        }
        if (def.kind == QD_OBJKIND_ITEM) {
            c.ASPILRANGE0 = 48;
            c.ASPILSPEED = 4;
        }
    }
}

// ---- formations, font, paths ---------------------------------------------------------------

void Groups(QD_PROJECT& project) {
    QD_GROUP& swoop = Make<QD_GROUP>(project, GR_SWOOP, "GR_SWOOP");
    swoop.SCORE = 1000;
    for (std::int32_t i = 0; i < 5; ++i) {
        QD_GROUP_FORM form;
        form.DELAY = 10;
        form.OBJECTGUID = CH_POPCORN;
        form.SCRIPTGUID = SC_POPCORN;
        swoop.members.push_back(form);
    }
    QD_GROUP& line = Make<QD_GROUP>(project, GR_LINE, "GR_LINE");
    line.SCORE = 2000;
    for (std::int32_t i = 0; i < 4; ++i) {
        QD_GROUP_FORM form;
        form.OFFSETX = 80 * i;
        form.DELAY = 1;
        form.OBJECTGUID = CH_FIGHTER;
        form.SCRIPTGUID = SC_FIGHTER;
        line.members.push_back(form);
    }
}

void Font(QD_PROJECT& project) {
    QD_FONT& font = Make<QD_FONT>(project, FONT_MAIN, "FONT_MAIN");
    font.SPRITEGUID = SPR_FONT;
    font.STARTPTN = 1; // the space, code 32
    font.ENDPTN = kGlyphCount;
    font.KERNINGX = 0;
    font.KERNINGY = 0;
}

void Paths(QD_PROJECT& project) {
    struct Point {
        float x, y;
        std::int32_t frames;
    };
    const Point points[] = {{0, 0, 40}, {60, 140, 40}, {200, 200, 40}, {330, 120, 40}, {430, -80, 0}};
    for (const float side : {1.0f, -1.0f}) {
        QD_PATH& path = side > 0 ? Make<QD_PATH>(project, PATH_SWOOP_L, "PATH_SWOOP_L")
                                 : Make<QD_PATH>(project, PATH_SWOOP_R, "PATH_SWOOP_R");
        path.COMPMODE = QD_PATH::kSpline;
        path.TENSION = 0.5f;
        for (const Point& p : points) {
            QD_PATH_POINT point;
            point.POSX = p.x * side;
            point.POSY = p.y;
            point.NEXTFRAME = p.frames;
            point.SCLX = 1.0f;
            point.SCLUSE = 0;
            point.VECUSE = 0;
            point.STOPFRAME = 0;
            path.points.Add(point);
        }
    }
}

// ---- layouts -------------------------------------------------------------------------------

template <class T>
T& AddPart(QD_LAYOUT& layout, std::int32_t x, std::int32_t y, std::int32_t w = -1, std::int32_t h = -1) {
    auto part = std::make_unique<T>();
    part->RECTX = x;
    part->RECTY = y;
    if (w >= 0) {
        part->RECTW = w;
        part->RECTH = h;
    }
    T& ref = *part;
    layout.AddPart(std::move(part));
    return ref;
}

void Text(QD_LAYOUT& layout, const char* text, std::int32_t x, std::int32_t y) {
    QD_LAYOUT_TEXT& part = AddPart<QD_LAYOUT_TEXT>(layout, x, y);
    part.STRING = text;
    part.font = {FONT_MAIN, nullptr};
}

template <class T>
void Counter(QD_LAYOUT& layout, std::int32_t x, std::int32_t y) {
    AddPart<T>(layout, x, y).font = {FONT_MAIN, nullptr};
}

void Gauge(QD_LAYOUT& layout, std::int32_t gauge, std::int32_t y, std::uint32_t colour) {
    QD_LAYOUT_GAUGE& part = AddPart<QD_LAYOUT_GAUGE>(layout, 440, y, 160, 8);
    part.GAUGENO = gauge;
    part.COLOR = colour;
    part.DIR = 0;
}

// The full screen and the play area; parts draw last to first, so these close every layout.
void Frame(QD_LAYOUT& layout, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    AddPart<QD_LAYOUT_SCREEN>(layout, 0, 0, 640, 480);
    AddPart<QD_LAYOUT_MAIN>(layout, x, y, w, h);
}

QD_LAYOUT& NewLayout(QD_PROJECT& project, std::int32_t id, const char* title) {
    QD_LAYOUT& layout = Make<QD_LAYOUT>(project, id, title);
    layout.ClearParts();
    return layout;
}

void Layouts(QD_PROJECT& project) {
    QD_LAYOUT& hud = NewLayout(project, LY_MAIN, "LY_MAIN");
    Text(hud, "SCORE", 440, 40);
    Counter<QD_LAYOUT_SCORE>(hud, 440, 60);
    Text(hud, "PLAYER", 440, 100);
    Counter<QD_LAYOUT_LEFT>(hud, 528, 100);
    Text(hud, "BOMB", 440, 124);
    Counter<QD_LAYOUT_BOMB>(hud, 528, 124);
    Text(hud, "POWER", 440, 160);
    Gauge(hud, 0, 180, 0xFF40C0FFu);
    Text(hud, "BOSS", 440, 220);
    Gauge(hud, 3, 240, 0xFFFF4040u);
    QD_LAYOUT_SPRITE& icon = AddPart<QD_LAYOUT_SPRITE>(hud, 600, 108);
    icon.PTNNO = 1;
    icon.sprite = {SPR_MAIN, nullptr};
    icon.ANGLE = 0;
    icon.ZOOM = 100;
    Frame(hud, 32, 16, 384, 448);

    QD_LAYOUT& title = NewLayout(project, LY_TITLE, "LY_TITLE");
    Text(title, "DEMO SHOOTER", 272, 180);
    Text(title, "PUSH Z KEY", 280, 300);
    Text(title, "C RANKING", 284, 330);
    Frame(title, 0, 0, 640, 480);

    QD_LAYOUT& ranking = NewLayout(project, LY_RANKING, "LY_RANKING");
    Text(ranking, "RANKING", 292, 48);
    QD_LAYOUT_RANKING& table = AddPart<QD_LAYOUT_RANKING>(ranking, 80, 96, 480, 260);
    table.font = {FONT_MAIN, nullptr};
    table.cursorSound = {SE_CURSOR, nullptr};
    table.okSound = {SE_OK, nullptr};
    table.cancelSound = {SE_CANCEL, nullptr};
    table.DISPNUM = 10;
    table.ALLNUM = 10;
    table.LINESPACE = 24;
    table.NAMESIZE = 8;
    for (QD_LAYOUT_RANKING_COLUMN& column : table.columns) {
        column.ENABLE = false;
    }
    const std::pair<std::int32_t, std::pair<std::int32_t, const char*>> columns[] = {
        {QD_LAYOUT_RANKING::RANK, {0, "%02d"}},    {QD_LAYOUT_RANKING::SCORE, {32, "%08d"}},
        {QD_LAYOUT_RANKING::NAME, {112, "%8s"}},   {QD_LAYOUT_RANKING::STAGE, {200, "%02d"}},
        {QD_LAYOUT_RANKING::REPLAY, {248, "%02d"}}};
    for (const auto& [index, column] : columns) {
        QD_LAYOUT_RANKING_COLUMN& c = table.columns[static_cast<std::size_t>(index)];
        c.ENABLE = true;
        c.POSX = column.first;
        c.POSY = 0;
        c.FORMAT = column.second;
        c.COLOR = 0xFFFFFFFFu;
    }
    Frame(ranking, 0, 0, 640, 480);

    QD_LAYOUT& ending = NewLayout(project, LY_ENDING, "LY_ENDING");
    Text(ending, "CONGRATULATIONS", 260, 200);
    Text(ending, "THANK YOU FOR PLAYING", 236, 240);
    Frame(ending, 0, 0, 640, 480);
}

// ---- the project's own settings ------------------------------------------------------------

void Settings(QD_PROJECT& p) {
    p.TITLE = "DEMO SHOOTER";
    p.EXENAME = kExeName;
    p.SAVEFOLDER = "savedata";
    p.GAMEOVER = "GAME OVER";
    p.CONTINUE = "CONTINUE? %d";
    p.COUNTDOWN = "%02d";
    p.PAUSE = "PAUSE";
    p.MAXNORMAL = 2000;
    p.MAXCRITICAL = 32;
    p.OGGBUFFER = 32768;
    p.OUTOFBORDER = 16;
    p.SHOOTBORDER = -16;
    p.PLAYW = 384;
    p.PLAYH = 448;
    p.SCREENW = 640;
    p.SCREENH = 480;
    p.SCREENR = 0;
    p.FPS = 60;
    p.SCOREDEFAULT = 1000;
    p.RANKINGMETHOD = 0;
    p.RANKINGDEFAULT = "NONAME";
    p.MOUSECLIP = 0;
    p.VELOCITYIT = 6;
    p.POSITIONIT = 2;
    p.AUTOSEC = 10;
    p.DEMOSEC = 30;
    p.LANG = 0;
    p.VOLBGM = 60;
    p.VOLSE = 60;
    p.BTNNUM = 10;
    p.VERSION = "1.0.0";
    p.SYSTEMFONT = {FONT_MAIN, nullptr};
    p.MAINLAYOUT = {LY_MAIN, nullptr};
    p.DEFSEEXP = {SE_EXPL, nullptr};
    p.SEPAUSE = {SE_PAUSE, nullptr};
    p.OVERBGM = {};
    p.DEFSCRIPT = {};
    p.NAMEINPUT = p.EXECREPLAY = p.AUTODEMO = p.NODEMOSOUND = p.VSYNC = true;
    p.FULLSCREEN = p.CRTEFFECT = p.SCRCENTER = p.NOFADEIN = p.STEAM = false;
    p.AUTORESO = false;
    p.GRAVITYX = 0.0f;
    p.GRAVITYY = 0.0f;

    p.STAGETITLE = {ST_TITLE, nullptr};
    p.STAGERANKING = {ST_RANKING, nullptr};
    p.STAGEED = {ST_ENDING, nullptr};
    p.STAGEPLAYER = {};
    p.STAGEOP = {};
    p.STAGEOVER = {};
    p.stages.Clear();
    p.stages.Add({ST_STAGE1, nullptr});
    p.stages.Add({ST_STAGE2, nullptr});
    // Preloaded by the game start: the font first, so its glyphs stay acquired.
    p.sprites.Clear();
    p.sprites.Add({SPR_FONT, nullptr});
    p.sprites.Add({SPR_MAIN, nullptr});
    p.players.Clear();
    p.players.Add({PL_FIGHTER, nullptr});
    p.PARAM = {2, 3, 2, 99999999}; // lives, bombs, continues, score cap
    p.BUTTON = {7, 0, 0, 0, 1, 2, 8, 3}; // pause Space, decide Z, cancel X, ranking C
}

} // namespace

void BuildDemoProject(QD_PROJECT& project) {
    Settings(project);
    MainSprite(project);
    FontSprite(project, EncodePng(DrawFontSheet()));
    Sounds(project);
    Player(project);
    ScrollMaps(project);
    Stages(project);
    Barrages(project);
    BuildDemoScripts(project);
    Characters(project);
    Groups(project);
    Font(project);
    Layouts(project);
    Paths(project);
    project.GUIDCOUNTER = kGuidCounter;
}

} // namespace demogame
