#pragma once
// The records a player ship definition owns: weapons with their shots, power-up panel entries,
// three gauges and eight options. Each is stored as an indexed child of the ship's node.
//
// Several records keep a rotated copy of their positions and speeds, derived on load and never
// stored: a pair (x, y) turns into (-y, x) and an angle gains 90 degrees. The runtime uses it while
// the ship is turned by 90 degrees.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QD/qd_mng.hpp"

class QD_LOAD_BUDGET;
class QD_NODE;

inline constexpr std::int32_t QD_kPlayerGauges = 3;
inline constexpr std::int32_t QD_kPlayerOptions = 8;

// One shot of a weapon (a "BULLET" child).
struct QD_PLAYER_SHOT {
    QD_MNG_REF OBJGUID; // the bullet character
    QD_MNG_REF SNDGUID; // the fire sound
    std::int32_t LEVEL = 0;  // the weapon level this shot fires at
    std::int32_t REPEAT = 0; // frames
    std::int32_t DELAY = 0;  // frames
    std::int32_t PTNNO = 0;  // the bullet's sprite pattern
    std::int32_t OFFSETX = 0, OFFSETY = 0; // pixels from the ship
    std::int32_t rotatedOffsetX = 0, rotatedOffsetY = 0;
    std::int32_t SPEEDX = 0, SPEEDY = 0;   // hundredths of a pixel per frame
    std::int32_t rotatedSpeedX = 0, rotatedSpeedY = 0;
    std::int32_t WINDER = 0; // 0 none, 1 left and right, 2 up and down, 3 all four
    std::int32_t POWER = 1;
    std::int32_t SWING = 0;  // 0 none, 1 one way, 2 there and back, 3 and 4 repeated
    std::int32_t SWINGS = 0, SWINGE = 0; // degrees
    std::int32_t SWINGTIME = 60;         // frames
    std::int32_t SHOTMAX = 0, SHOTMIN = 0;
    std::int32_t GAUGE = 0;    // gauge amount firing needs
    std::int32_t GAUGESEL = 0; // 0 none, 1 to 3 gauge 0 to 2; anything else loads as 0

    // Absent keys read as 0, POWER and SWINGTIME too. Derives the rotated offset and speed.
    void Load(const QD_NODE& node);
    void Save(QD_NODE& node) const;
};

// One weapon (a "WEAPON" child) and its shots of every level.
struct QD_PLAYER_WEAPON {
    static constexpr std::int32_t kKinds = 5; // main, sub, bomb, options' weapon, counter

    std::string NAME = "\x90\x56\x95\x90\x8A\xED"; // code page 932
    std::int32_t MAXPOWER = 7; // highest level; levels count from 0
    std::int32_t KIND = 0;     // 0 to kKinds - 1
    std::int32_t SUBTYPE = 0;  // 0 normal, 1 fires when released, 2 fires when pressed
    std::int32_t OPTIONID = 0;
    bool SKIP = false;         // passed over while at level 0
    std::vector<std::unique_ptr<QD_PLAYER_SHOT>> shots;

    // Deletes every shot.
    void Clear() { shots.clear(); }
    // Absent keys read as empty or 0; without "BULLETNUM" there are no shots. The shots are
    // charged to the budget when one is given; shots it cannot pay for are not made.
    void Load(const QD_NODE& node, QD_LOAD_BUDGET* budget = nullptr);
    void Save(QD_NODE& node) const;
};

// One entry of the power-up panel (a "POW" child).
struct QD_PLAYER_POW {
    static constexpr std::int32_t kItems = 16;

    std::string NAME = "new";
    std::int32_t PTNNO = 0;  // icon in the panel sprite sheet, from 1
    QD_MNG_REF SEGUID;       // sound played when taken
    std::int32_t ITEMGAUGE = 0; // gauge 0 to 2 changed by the gauge-increment effect
    std::array<bool, kItems> ITEM_ENABLED{};
    std::array<std::int32_t, kItems> ITEM_PARAM{};

    void Load(const QD_NODE& node);
    void Save(QD_NODE& node) const;
};

// One of the ship's three gauges (a "GAUGE" child).
struct QD_PLAYER_GAUGE {
    static constexpr std::int32_t kEffects = 6;
    static constexpr std::int32_t kIncrements = 11;

    bool ENABLED = false;
    bool SUPPRESSDEC = false; // pause changes over time when the ship is hit
    std::string TITLE;
    std::int32_t MAX = 100;
    std::array<bool, kEffects> EFFECT{};    // at the maximum
    std::array<bool, kEffects> MINEFFECT{}; // at 0
    std::array<std::int32_t, kIncrements> INCREMENT{};
    QD_MNG_REF OBJGUID;    // character at the maximum
    QD_MNG_REF MINOBJGUID; // character at the minimum
    bool ENABLEDMAX = false;
    bool ENABLEDMIN = false;

    // Absent keys read as false, empty or 0 (MAX too).
    void Load(const QD_NODE& node);
    void Save(QD_NODE& node) const;
};

// One of the ship's eight options (an "OPTION" child).
struct QD_PLAYER_OPTION {
    static constexpr std::int32_t kPlacements = 4;

    struct Placement {
        std::int32_t x = 0, y = 0; // pixels from the ship
        std::int32_t angle = 0;    // degrees
        std::int32_t speed = 0;    // hundredths of a degree per frame
    };

    bool COMMON = false;
    bool AUTOROLL = false;
    bool PRESSB = false;
    bool PARAMB = false;
    bool ADJUSTPOS = false;
    bool ADJUSTANG = false;
    std::int32_t TYPE = 0; // 0 held, 1 switching, 2 tracking, 3 rotation, 4 scripted
    std::int32_t DIR = 0;
    std::int32_t MOVEDELAY = 0;
    std::int32_t TRACEDELAY = 10;
    std::int32_t SWITCHNUM = kPlacements; // 1 to 4
    QD_MNG_REF OBJECTGUID0; // the option's character
    std::int32_t PARAM_A = 0, PARAM_B = 0;
    std::array<Placement, kPlacements> placements{{{32, 0, 0, 0}, {64, 0, 0, 0}, {96, 0, 0, 0}, {128, 0, 0, 0}}};
    std::array<Placement, kPlacements> rotated{};

    QD_PLAYER_OPTION() { Rotate(); }
    // Derives the rotated placements: (-y, x, angle + 90, speed).
    void Rotate();
    // Sets the character GUID to 0 (the ship was destroyed).
    void Reset() { OBJECTGUID0 = {}; }
    // A SWITCHNUM of 0 or less reads as 4, above 4 as 4.
    void Load(const QD_NODE& node);
    void Save(QD_NODE& node) const;
};
