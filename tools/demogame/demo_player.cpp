// The player ship: a three-level vulcan, a bomb and the POWER gauge.
#include <memory>

#include "QD/qd_player.hpp"
#include "tools/demogame/demo_assets.hpp"
#include "tools/demogame/demo_game.hpp"

namespace demogame {

using namespace guid;

namespace {

// Adds the player ship to a project: its movement speeds and button map, a shot weapon with three
// power levels, a bomb weapon and one active gauge. AddPlayer fills the ship directly and builds
// its two weapons through AddShot, which appends a shot with the common fields set and hands back
// a reference for the rest. That reference outlives later growth of the list, because the shots
// are held by pointer and do not move.
QD_PLAYER_SHOT& AddShot(QD_PLAYER_WEAPON& weapon, std::int32_t object, std::int32_t sound) {
    auto shot = std::make_unique<QD_PLAYER_SHOT>();
    shot->OBJGUID = {object, nullptr};
    shot->SNDGUID = {sound, nullptr};
    shot->DELAY = 1;
    weapon.shots.push_back(std::move(shot));
    return *weapon.shots.back();
}

} // namespace

void AddPlayer(QD_PROJECT& project) {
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
    // Level 0 fires one bullet, level 1 a pair at x -6 and 6, level 2 three. The outer two lean by
    // 150 sideways with a little less upward speed, so their total stays near 1200: the root of
    // 150² + 1180² is about 1190.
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
    // The weapon is moved away here, so its shots must be added before this line; vulcan is null
    // afterwards.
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
    // Ten kills bring the gauge from 0 to its MAX of 100.
    power.INCREMENT[4] = 10; // per kill
    power.EFFECT[0] = true;  // a bomb
    power.EFFECT[1] = true;  // clears the gauge
    // Starts at 1 because gauge 0 was set up above.
    for (std::size_t g = 1; g < ship.gauges.size(); ++g) {
        ship.gauges[g].ENABLED = false;
        ship.gauges[g].MAX = 100;
    }
}

} // namespace demogame
