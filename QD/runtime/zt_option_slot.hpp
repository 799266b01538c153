#pragma once
// ZT_OPTION_SLOT: one of a player's eight options: its character object, its definition and the
// steering state that places and turns the option around the ship every step.
//
// Positions are pixels relative to the ship; angles radians unless said.
#include <array>
#include <cstdint>

#include "QD/qd_array.hpp"

struct QD_PLAYER_OPTION;
class ZT_PLAYER;
struct ZT_OBJECT;

struct ZT_OPTION_SLOT {
    static constexpr std::int32_t kShotLists = 5;

    // Places and turns the option for this step by its TYPE and DIR; the input part runs only
    // when the ship is player-controlled. Nothing without an object or a definition.
    void Steer(ZT_PLAYER& player, bool controlled);
    // Turns a shot the option has just emitted to the option's angle, around the ship.
    void TurnShot(ZT_PLAYER& player, ZT_OBJECT* shot);

    bool enabled = false;
    const QD_PLAYER_OPTION* def = nullptr;
    ZT_OBJECT* object = nullptr;
    std::int32_t placement = 0; // index into the definition's four placements
    float startX = 0.0f, startY = 0.0f, startAngle = 0.0f;    // where a switch began
    float targetX = 0.0f, targetY = 0.0f, targetAngle = 0.0f; // where the option heads
    float optionX = 0.0f, optionY = 0.0f, optionAngle = 0.0f; // where it is
    float offsetX = 0.0f, offsetY = 0.0f;                     // final offset from the ship
    float finalAngle = 0.0f;
    float progress = 0.0f;         // of the switch, 0..1
    std::int32_t turnTarget = 0;   // angle units
    std::int32_t phase = 0;        // orbit phase, angle units kept in 16 bits
    float radius = 0.0f;
    std::array<QD_ARRAY<ZT_OBJECT*>, kShotLists> shots; // live shots per weapon row
};
