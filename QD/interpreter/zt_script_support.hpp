#pragma once
// Small helpers the task-script commands and the effect pass share: unit conversions done the
// way replays expect them, target lookups and the calls that go through the script services.
#include <cmath>
#include <cstdint>

#include "QD/qd_game_arith.hpp"
#include "QD/runtime/zt_object.hpp"
#include "QD/runtime/zt_units.hpp"

class QD_RANDOM;
class QD_SOUND;
class ZT_GAME;
class ZT_SCRIPT;

inline constexpr float ZT_kRadiansPerUnit = 9.58738e-5f; // 2 pi / 65536

inline float ZT_Radians(std::int32_t angle) noexcept { return static_cast<float>(angle) * ZT_kRadiansPerUnit; }

// Whole degrees to angle units, trunc(degrees * 65536 / 360), in 32-bit arithmetic: the product
// wraps past 32767 degrees before the division.
inline std::int32_t ZT_DegreesToUnits(std::int32_t degrees) noexcept {
    return QD_Div(hvn::detail::WrapMul(degrees, 65536), 360);
}

// a + b wrapped like 32-bit arithmetic (angles may be summed without bound).
inline std::int32_t ZT_AddWrap(std::int64_t a, std::int64_t b) noexcept {
    return static_cast<std::int32_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

// The signed 16-bit halves of a cell word.
inline std::int32_t ZT_Low16(std::int32_t word) noexcept { return static_cast<std::int16_t>(word & 0xFFFF); }
inline std::int32_t ZT_High16(std::int32_t word) noexcept {
    return static_cast<std::int16_t>((static_cast<std::uint32_t>(word) >> 16) & 0xFFFF);
}

// Byte n (0-3) of a cell word.
inline std::int32_t ZT_Byte(std::int32_t word, std::int32_t n) noexcept {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(word) >> (8 * n)) & 0xFFu);
}

// The direction from a point to an object's absolute position.
inline std::int32_t ZT_DirectionTo(float ax, float ay, const ZT_OBJECT& to) noexcept {
    return QD_FloatToInt(-std::atan2(to.World.Pos.x - ax, to.World.Pos.y - ay) * ZT_kAngleUnitsPerRadian);
}

// The slots of LABEL cells: "In" reads all three, "Out" only its number. The step reads the flag
// too: an "In" whose label comes from a variable passes down when no "Out" matches.
enum ZT_LABEL_SLOT : std::int32_t { ZT_kLabelNumber = 0, ZT_kLabelUseVar = 2, ZT_kLabelVar = 3 };

// The comparison word of the branching commands (CTRL "Conditions", the signal receive and VAR
// "Conditions").
enum ZT_COMPARE : std::int32_t {
    ZT_COMPARE_EQUAL = 0,
    ZT_COMPARE_NOT_EQUAL = 1,
    ZT_COMPARE_GREATER = 2,
    ZT_COMPARE_LESS = 3,
};

// Whether left compares true with right; a word outside the four never holds.
inline bool ZT_Compare(std::int32_t how, std::int32_t left, std::int32_t right) noexcept {
    switch (how) {
    case ZT_COMPARE_EQUAL:
        return left == right;
    case ZT_COMPARE_NOT_EQUAL:
        return left != right;
    case ZT_COMPARE_GREATER:
        return left > right;
    case ZT_COMPARE_LESS:
        return left < right;
    default:
        return false;
    }
}

// The first player's ship, or null.
const ZT_OBJECT* ZT_PlayerObject(const ZT_GAME& game) noexcept;
// The targets a cell names; a homing move also takes the enemies of a kind (mask 1 to 3).
enum ZT_TARGET : std::int32_t {
    ZT_TARGET_PLAYER = 0,
    ZT_TARGET_PARENT = 1,
    ZT_TARGET_CHILD = 2,
    ZT_TARGET_ENEMY_AERIAL = 3,
    ZT_TARGET_ENEMY_GROUND = 4,
    ZT_TARGET_ENEMY_BOTH = 5,
};
// The child slot number that names every child.
inline constexpr std::int32_t ZT_kAllChildren = ZT_OBJECT_HEAD::kLinks;
// Targets by kind: the player, the parent, child slot `slot` (0-15); null when none.
ZT_OBJECT* ZT_FindTarget(ZT_SCRIPT& script, std::int32_t kind, std::int32_t slot);
// Copies the local pose into the absolute one.
void ZT_Settle(ZT_OBJECT& object) noexcept;
// Through the game's script services; a null sound plays nothing.
void ZT_FollowParent(ZT_GAME& game, ZT_OBJECT& child, ZT_OBJECT& parent);
void ZT_PlaySe(ZT_GAME& game, const QD_SOUND* sound);

// A screen-shake offset within [-|amp|, |amp|]; without drawing, 0 for an amplitude of 0 and
// INT_MIN for INT_MIN (its negation wraps to itself).
std::int32_t ZT_ShakeOffset(QD_RANDOM& random, std::int32_t amp);
// The random range of a and b from the game generator: a value between them, both included.
std::int32_t ZT_RandomRange(ZT_SCRIPT& script, std::int32_t a, std::int32_t b);
// The operations of VAR "Math".
enum ZT_VAR_OP : std::int32_t {
    ZT_VAR_ADD = 0,
    ZT_VAR_SUBTRACT = 1,
    ZT_VAR_MULTIPLY = 2,
    ZT_VAR_DIVIDE = 3,
    ZT_VAR_REMAINDER = 4,
    ZT_VAR_SHIFT_LEFT = 5,
    ZT_VAR_SHIFT_RIGHT = 6, // arithmetic
    ZT_VAR_AND = 7,
    ZT_VAR_OR = 8,
    ZT_VAR_XOR = 9,
};
// VAR "Math": an op on 32-bit words, defined for every input (wrap-around, shifts by b & 31,
// a zero divisor gives 0); other ops give 0.
std::int32_t ZT_VarMath(std::int32_t op, std::int32_t a, std::int32_t b) noexcept;
// A score plus a gain (value, times the rate when the rate is 2 or more), kept within 0 ... limit;
// a limit below 0 (damaged game data) keeps the score at 0.
std::int32_t ZT_AddScore(std::int32_t score, std::int32_t rate, std::int32_t value, std::int32_t limit) noexcept;
