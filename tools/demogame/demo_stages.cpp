// The five stages: title, the two play stages, ranking and ending.
#include <memory>

#include "QD/qd_stage.hpp"
#include "tools/demogame/demo_assets.hpp"
#include "tools/demogame/demo_game.hpp"

namespace demogame {

using namespace guid;

namespace {

// Only kind 0 takes `map` and `speed`; for other kinds they are ignored and the scroll fields keep
// their defaults. Layers are listed in call order.
void AddLayer(QD_STAGE& stage, std::int32_t id, std::int32_t kind, std::int32_t map = 0, std::int32_t speed = 0) {
    auto layer = std::make_unique<QD_STAGE_PRIO>();
    layer->ID = id;
    layer->KIND = kind;
    if (kind == 0) {
        layer->SCROLLGUID = {map, nullptr};
        // 1600 + 448 = 2048, the map height this start counts on: a map of another height needs
        // another start.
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
    // A position in the layer list, counted from 0, not an ID: the map is the third layer added,
    // so 2, though its ID is 1. Adding or reordering layers means changing this too.
    stage.MAINPRIO = 2;
}

void MenuLayers(QD_STAGE& stage) {
    stage.layers.clear();
    AddLayer(stage, 0, 3);
    AddLayer(stage, 1, 0, MAP_SEA, 50);
    stage.MAINPRIO = 1;
}

// A `layout` of 0 means none, as the play stages pass. AddStages finishes with each returned stage
// before it makes the next.
QD_STAGE& NewStage(QD_PROJECT& project, std::int32_t id, const char* title, std::int32_t layout, std::int32_t bgm) {
    QD_STAGE& stage = Make<QD_STAGE>(project, id, title);
    stage.LAYOUT = {layout, nullptr};
    stage.MAINBGM = {bgm, nullptr};
    stage.SHADOWED = false;
    stage.STAGEDIR = 0;
    return stage;
}

// Each table row sets one of `group` and `object` and leaves the other 0.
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
    // The group wins if both are set. {60, GR_SWOOP, 0, 32, 0, CH_ITEM_P} gives MODE 1, {420, 0,
    // CH_FIGHTER, 96} gives MODE 0.
    place->MODE = p.group != 0 ? 1 : 0;
    place->GROUPGUID = {p.group, nullptr};
    place->OBJECTGUID = {p.object, nullptr};
    place->POSX = p.x;
    place->PARAMA = p.paramA;
    place->ITEMGUID = {p.item, nullptr};
    stage.places.push_back(std::move(place));
}

// Set by map position rather than by time: TIME, PARAMA and ITEMGUID keep their defaults, and only
// a single character can be placed.
void PlaceOnMap(QD_STAGE& stage, std::int32_t object, std::int32_t x, std::int32_t y) {
    auto place = std::make_unique<QD_STAGE_PLACE>();
    place->TYPE = 1;
    place->MODE = 0;
    place->OBJECTGUID = {object, nullptr};
    place->POSX = x;
    place->POSY = y;
    stage.places.push_back(std::move(place));
}

} // namespace

void AddStages(QD_PROJECT& project) {
    QD_STAGE& title = NewStage(project, ST_TITLE, "ST_TITLE", LY_TITLE, BGM_TITLE);
    MenuLayers(title);
    title.PLAYER = true;
    title.PAUSE = true;

    QD_STAGE& one = NewStage(project, ST_STAGE1, "ST_STAGE1", 0, BGM_STAGE);
    PlayLayers(one, MAP_SEA);
    one.TOTALTIME = 2700;
    // Rows run in time order. Swoops mirror about x 192: those from 32 pass paramA 0, those from
    // 352 pass 1. The last row, at 2400, leaves 300 before TOTALTIME.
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
    // x and y, going up the map in steps of 120. Each y is below 1600, where PlayLayers starts the
    // map, so the first turret is 100 pixels beyond the opening view.
    const std::int32_t turrets[][2] = {{64, 1500}, {320, 1380}, {64, 1260}, {320, 1140}, {192, 1020}, {64, 900}};
    for (const auto& t : turrets) {
        PlaceOnMap(two, CH_TURRET, t[0], t[1]);
    }
    // The boss comes last, at 1500, which leaves 5700 of the 7200 for the fight.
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
    // The title and ranking stages set no TOTALTIME; of the three menu stages only this one does.
    ending.TOTALTIME = 300;
    ending.PAUSE = true;
    ending.PLAYER = true;
}

} // namespace demogame
