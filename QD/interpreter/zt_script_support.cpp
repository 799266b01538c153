/*
 * Resolves the objects a script cell can name, copies poses, forwards sounds and parent following
 * to the game's script services, and draws bounded random numbers. Both random functions share one
 * template and differ in the generator they advance: the script's own draw, or one the caller
 * passes in.
 */
#include "QD/interpreter/zt_script_support.hpp"

#include "QD/qd_random.hpp"

#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_player.hpp"
#include "QD/interpreter/zt_script.hpp"
#include "QD/interpreter/zt_script_services.hpp"

const ZT_OBJECT* ZT_PlayerObject(const ZT_GAME& game) noexcept {
    return game.lists.players.Count() > 0 ? game.lists.players[0]->ship : nullptr;
}

// Enemy kinds fall to the default and give null. The slot is checked before it indexes Links, so
// ZT_kAllChildren, equal to kLinks, is reported as out of range too.
ZT_OBJECT* ZT_FindTarget(ZT_SCRIPT& script, std::int32_t kind, std::int32_t slot) {
    ZT_GAME& game = *script.Game;
    switch (kind) {
    case ZT_TARGET_PLAYER:
        return game.lists.players.Count() > 0 ? game.lists.players[0]->ship : nullptr;
    case ZT_TARGET_PARENT:
        return game.FindSerial(script.Object->ParentId);
    case ZT_TARGET_CHILD:
        if (slot < 0 || slot >= ZT_OBJECT_HEAD::kLinks) {
            script.ReportRange(ZT_RANGE_CHILD_SLOT, slot);
            return nullptr;
        }
        return game.FindSerial(script.Object->Links[static_cast<std::size_t>(slot)].serial);
    default:
        return nullptr;
    }
}

void ZT_Settle(ZT_OBJECT& o) noexcept {
    o.World.Pos = o.Pos;
    o.World.Vel = o.Vel;
    o.World.PhysVel = o.PhysVel;
    o.World.Angle = o.Angle;
    o.World.Zoom = o.Zoom;
}

void ZT_FollowParent(ZT_GAME& game, ZT_OBJECT& child, ZT_OBJECT& parent) {
    game.scriptServices->FollowParent(child, parent);
}

void ZT_PlaySe(ZT_GAME& game, const QD_SOUND* sound) {
    if (sound != nullptr) {
        game.scriptServices->PlaySe(sound);
    }
}

namespace {

// lo + (r mod (hi - lo + 1)) of a != b, in unsigned 32-bit arithmetic; a range of every int32
// has a width of 0 there, and keeps r whole.
template <typename Next>
std::int32_t DrawBetween(std::int32_t a, std::int32_t b, Next next) {
    // Equal bounds return before next() is called, so the generator does not advance.
    if (a == b) {
        return a;
    }
    // The bounds are ordered while still signed; as unsigned words, -3 would rank above 5.
    const std::uint32_t lo = static_cast<std::uint32_t>(a < b ? a : b);
    const std::uint32_t hi = static_cast<std::uint32_t>(a < b ? b : a);
    const std::uint32_t width = hi - lo + 1u;
    const std::uint32_t r = next();
    // For bounds 5 and -3 the width is 9; r = 20 leaves 2, giving -1.
    return static_cast<std::int32_t>(lo + (width != 0 ? r % width : r));
}

} // namespace

std::int32_t ZT_RandomRange(ZT_SCRIPT& s, std::int32_t a, std::int32_t b) {
    return DrawBetween(a, b, [&s] { return s.NextRandom(); });
}

std::int32_t ZT_ShakeOffset(QD_RANDOM& random, std::int32_t amp) {
    // Between -amp and amp; -INT_MIN wraps to INT_MIN, a range of one value.
    return DrawBetween(hvn::detail::WrapNeg(amp), amp, [&random] { return random.Next(); });
}
