// The demo's task scripts. Each used sheet is a grid of cells filled row by row; cells not listed
// stay empty (they pass control down). The task starts at the gate (0, 0); walking off the bottom
// or the right edge returns to the gate, so every loop holds a waiting cell. Parameter words that
// the link pass overwrites with references are left 0.
#include <initializer_list>

#include "QD/qd_project.hpp"
#include "QD/qd_script.hpp"
#include "framework/core/base/error.hpp"
#include "tools/demogame/demo_assets.hpp"
#include "tools/demogame/demo_game.hpp"

namespace demogame {

namespace {

using namespace guid;

// One cell at (x, y) of a sheet, built up by chained setters.
struct C {
    C(std::int32_t x_, std::int32_t y_, std::int32_t group, std::int32_t index) : x(x_), y(y_) {
        cell.GROUP = static_cast<std::int8_t>(group);
        cell.INDEX = static_cast<std::int8_t>(index);
    }
    C& P(std::int32_t n, std::int32_t value) {
        cell.PARAM[n] = value;
        return *this;
    }
    // Wait 1: until the command completes; 2: `frames` frames.
    C& W(std::int32_t wait, std::int32_t frames = 0) {
        cell.WAIT = static_cast<std::int8_t>(wait);
        cell.FRAME = frames;
        return *this;
    }

    std::int32_t x, y;
    QD_LOGIC cell;
};

constexpr std::int32_t Pack(std::int32_t low, std::int32_t high) { return (low & 0xFFFF) | (high << 16); }

// Frequent cells.
C Nop(std::int32_t x, std::int32_t y, std::int32_t frames) { return C(x, y, 3, 0).W(2, frames); }
C Halt(std::int32_t x, std::int32_t y) { return C(x, y, 3, 0).W(1); } // waits until the runtime restarts the task
C Destroy(std::int32_t x, std::int32_t y) { return C(x, y, 3, 1); }
C Se(std::int32_t x, std::int32_t y, std::int32_t sound) { return C(x, y, 7, 0).P(0, sound); }
C MoveXY(std::int32_t x, std::int32_t y) { return C(x, y, 4, 0); }
C Barrage(std::int32_t x, std::int32_t y, std::int32_t pattern) {
    return C(x, y, 5, 1).P(0, pattern).P(2, CH_EBUL_S).P(4, SE_ESHOT);
}
// "Shot" in its second form (PARAM015 1): P7 number | clearance, P8 interval | count,
// P9 angle | speed, P10 x | y.
C Shot(std::int32_t x, std::int32_t y, std::int32_t bullet, std::int32_t number, std::int32_t interval,
       std::int32_t speed, std::int32_t angle = 0, std::int32_t offsetY = 0) {
    return C(x, y, 5, 0)
        .P(1, 0) // aimed
        .P(2, bullet)
        .P(4, SE_ESHOT)
        .P(7, number)
        .P(8, interval)
        .P(9, Pack(angle, speed))
        .P(10, Pack(0, offsetY))
        .P(15, 1);
}

QD_SCRIPT& NewScript(QD_PROJECT& project, std::int32_t id, const char* title) {
    QD_SCRIPT& script = Make<QD_SCRIPT>(project, id, title);
    script.INHERITANCE = 0;
    return script;
}

// Fills sheet n as a width x height grid with its gate at (0, 0).
void Sheet(QD_SCRIPT& script, std::int32_t n, std::int32_t width, std::int32_t height, const char* caption,
           std::initializer_list<C> cells) {
    QD_SHEET& sheet = script.sheets[static_cast<std::size_t>(n)];
    sheet.Reset(width, height);
    sheet.GATEX = 0;
    sheet.GATEY = 0;
    sheet.CAPTION = caption;
    for (const C& c : cells) {
        QD_LOGIC* cell = sheet.Cell(c.x, c.y);
        if (cell == nullptr) {
            throw hvn::Error(U"demogame: a script cell lies outside its sheet");
        }
        *cell = c.cell;
    }
}

// Task 11, the destruction: the object stops, plays the explosion sound and animation, then goes.
void BaseScript(QD_PROJECT& project) {
    QD_SCRIPT& s = NewScript(project, SC_BASE, "SC_BASE");
    Sheet(s, 11, 1, 7, "explode",
          {C(0, 0, 3, 7).P(0, 0), C(0, 1, 5, 2), C(0, 2, 4, 7).P(0, 1).P(1, 1).P(6, 1).P(7, 1),
           Se(0, 3, QD_GUID_DEFSEEXP), C(0, 4, 6, 1).P(2, -1), Nop(0, 5, 15), Destroy(0, 6)});
}

void ShipScripts(QD_PROJECT& project) {
    // Death: defence back on (the hit cleared it), the death sound; the ship itself stays.
    QD_SCRIPT& ship = NewScript(project, SC_SHIP, "SC_SHIP");
    Sheet(ship, 11, 1, 3, "death", {C(0, 0, 3, 5).P(0, 1).P(1, 1), Se(0, 1, SE_DEATH), Halt(0, 2)});

    QD_SCRIPT& shot = NewScript(project, SC_PSHOT, "SC_PSHOT");
    Sheet(shot, 9, 1, 1, "hit", {Destroy(0, 0)});

    QD_SCRIPT& bomb = NewScript(project, SC_BOMB, "SC_BOMB");
    Sheet(bomb, 0, 1, 3, "blast", {C(0, 0, 6, 3).P(3, 2).P(4, 1), Nop(0, 1, 60), Destroy(0, 2)});

    QD_SCRIPT& bullet = NewScript(project, SC_EBULLET, "SC_EBULLET");
    Sheet(bullet, 9, 1, 1, "hit", {Destroy(0, 0)});
    Sheet(bullet, 11, 1, 1, "bombed", {Destroy(0, 0)});
}

void EnemyScripts(QD_PROJECT& project) {
    // PARAMA 0 swoops along the left path, 1 along the right one; one aimed shot each.
    QD_SCRIPT& popcorn = NewScript(project, SC_POPCORN, "SC_POPCORN");
    const auto aimed = [](std::int32_t x, std::int32_t y) { return Shot(x, y, CH_EBUL_S, 1, Pack(1, 1), 300, 0, 8); };
    Sheet(popcorn, 0, 2, 5, "swoop",
          {C(0, 0, 3, 4).P(0, 0).P(1, 0).P(2, 1), C(0, 1, 4, 6).P(0, PATH_SWOOP_L).P(2, 0), Nop(0, 2, 30), aimed(0, 3),
           Halt(0, 4), C(1, 0, 4, 6).P(0, PATH_SWOOP_R), Nop(1, 1, 30), aimed(1, 2), Halt(1, 3)});

    // Drops in, three 3-way volleys, leaves.
    QD_SCRIPT& fighter = NewScript(project, SC_FIGHTER, "SC_FIGHTER");
    Sheet(fighter, 0, 1, 7, "drop",
          {MoveXY(0, 0).W(1).P(0, 4).P(1, 1).P(2, 0).P(4, 160).P(5, 60), C(0, 1, 3, 2).P(0, 0).P(1, 3),
           Barrage(0, 2, DM_FAN3).W(1).P(7, 8), Nop(0, 3, 30), C(0, 4, 3, 3).P(0, 0),
           MoveXY(0, 5).P(1, 0).P(2, 0).P(4, 300).P(5, 1), Halt(0, 6)});

    QD_SCRIPT& turret = NewScript(project, SC_TURRET, "SC_TURRET");
    Sheet(turret, 0, 1, 4, "aim",
          {Nop(0, 0, 30), C(0, 1, 4, 4).P(2, 10).P(3, 1),
           Shot(0, 2, CH_EBUL_L, Pack(3, 15), Pack(10, 2), 200).W(1), Nop(0, 3, 60)});

    // Items rise a little, then fall; taken: the item sound, gone.
    QD_SCRIPT& item = NewScript(project, SC_ITEM, "SC_ITEM");
    Sheet(item, 0, 1, 3, "drift",
          {MoveXY(0, 0).W(1).P(1, 0).P(4, -200).P(5, 20), MoveXY(0, 1).P(1, 0).P(4, 120).P(5, 1), Halt(0, 2)});
    Sheet(item, 11, 1, 2, "taken", {Se(0, 0, SE_ITEM), Destroy(0, 1)});

    // The ranking screen times out after 15 seconds.
    QD_SCRIPT& ranking = NewScript(project, SC_RANKCTL, "SC_RANKCTL");
    Sheet(ranking, 0, 1, 3, "timeout", {Nop(0, 0, 900), C(0, 1, 3, 18).P(0, 16), Halt(0, 2)});
}

// Three phases in three columns; "Life" branches right into the next column.
void BossScript(QD_PROJECT& project) {
    QD_SCRIPT& boss = NewScript(project, SC_BOSS, "SC_BOSS");
    Sheet(boss, 0, 3, 17, "phases",
          {C(0, 0, 8, 0).P(0, 1).P(2, 0).P(4, 120),
           MoveXY(0, 1).W(1).P(0, 3).P(1, 1).P(4, 160).P(5, 120),
           C(0, 2, 7, 1).P(0, BGM_BOSS).P(4, 1),
           C(0, 3, 3, 5).P(0, 9).P(1, 0),
           C(0, 4, 3, 6).P(0, 1).P(1, 1),
           C(0, 5, 2, 1).P(0, 1),
           Barrage(0, 6, DM_RING12).W(1),
           C(0, 7, 3, 14).P(0, 66),
           Nop(0, 8, 40),
           C(0, 9, 2, 0).P(0, 1),

           C(1, 7, 6, 6).P(0, 2).P(1, 2).P(2, 20).P(3, 10),
           C(1, 8, 2, 1).P(0, 2),
           Barrage(1, 9, DM_SPIRAL).W(1),
           C(1, 10, 3, 14).P(0, 33),
           Nop(1, 11, 20),
           C(1, 12, 2, 0).P(0, 2),

           C(2, 10, 3, 7).P(0, 1),
           MoveXY(2, 11).W(1).P(1, 1).P(2, 1).P(3, 192).P(4, 112).P(5, 30),
           C(2, 12, 2, 1).P(0, 3),
           C(2, 13, 5, 0).W(1).P(2, CH_EBUL_L).P(4, SE_ESHOT).P(7, Pack(5, 12)).P(8, Pack(6, 4)).P(9, Pack(0, 320))
               .P(10, Pack(0, 24)).P(15, 1),
           Barrage(2, 14, DM_RING12),
           Nop(2, 15, 30),
           C(2, 16, 2, 0).P(0, 3)});
    Sheet(boss, 1, 1, 3, "weave",
          {MoveXY(0, 0).W(1).P(0, 5).P(1, 1).P(3, 64).P(5, 60), MoveXY(0, 1).W(1).P(0, 5).P(1, 1).P(3, -128).P(5, 120),
           MoveXY(0, 2).W(1).P(0, 5).P(1, 1).P(3, 64).P(5, 60)});
    Sheet(boss, 11, 1, 11, "death",
          {C(0, 0, 3, 7).P(0, 0), C(0, 1, 3, 7).P(0, 1), C(0, 2, 5, 2), C(0, 3, 4, 7).P(0, 1).P(7, 1),
           Se(0, 4, SE_BIGEXPL), C(0, 5, 6, 6).P(0, 4).P(1, 4).P(2, 60).P(3, 3), C(0, 6, 6, 1).P(2, -1),
           C(0, 7, 4, 3).P(1, 300).P(2, 60), Nop(0, 8, 60), C(0, 9, 3, 17).P(0, 0).P(2, 1), Destroy(0, 10)});
}

} // namespace

void AddSoundPlayerScript(QD_PROJECT& project, std::int32_t id, const std::vector<std::int32_t>& sounds,
                          std::int32_t interval) {
    QD_SCRIPT& script = NewScript(project, id, "SC_LARGE_SOUNDS");
    const auto count = static_cast<std::int32_t>(sounds.size());
    QD_SHEET& sheet = script.sheets[0];
    sheet.Reset(1, 2 * count + 1);
    sheet.GATEX = 0;
    sheet.GATEY = 0;
    sheet.CAPTION = "sounds";
    for (std::int32_t i = 0; i < count; ++i) {
        *sheet.Cell(0, 2 * i) = Se(0, 2 * i, sounds[static_cast<std::size_t>(i)]).cell;
        *sheet.Cell(0, 2 * i + 1) = Nop(0, 2 * i + 1, interval).cell;
    }
    *sheet.Cell(0, 2 * count) = Halt(0, 2 * count).cell;
}

void AddScripts(QD_PROJECT& project) {
    BaseScript(project);
    ShipScripts(project);
    EnemyScripts(project);
    BossScript(project);
}

} // namespace demogame
