// Barrages, characters, formations, the font and the swoop paths.
#include "QD/qd_danmak.hpp"
#include "QD/qd_font.hpp"
#include "QD/qd_group.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_path.hpp"
#include "tools/demogame/demo_media.hpp"
#include "tools/demogame/demo_assets.hpp"
#include "tools/demogame/demo_game.hpp"

namespace demogame {

using namespace guid;

namespace {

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

} // namespace

void AddBarrages(QD_PROJECT& project) {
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

void AddCharacters(QD_PROJECT& project) {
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

void AddGroups(QD_PROJECT& project) {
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

void AddFont(QD_PROJECT& project) {
    QD_FONT& font = Make<QD_FONT>(project, FONT_MAIN, "FONT_MAIN");
    font.SPRITEGUID = SPR_FONT;
    font.STARTPTN = 1; // the space, code 32
    font.ENDPTN = kGlyphCount;
    font.KERNINGX = 0;
    font.KERNINGY = 0;
}

void AddPaths(QD_PROJECT& project) {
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

} // namespace demogame
