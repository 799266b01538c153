// A child's world block from its local block placed in its parent's frame.
#include <cmath>

#include "QD/qd_game_arith.hpp"
#include "QD/qd_stage.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_object.hpp"

// Update calls this after SyncWorld, so whatever is not set here, World.Vel for one, stays the
// object's own value.
void ZT_OBJECT::FollowParent(const ZT_OBJECT& p) noexcept {
    const ZT_WORLD& pw = p.World;
    World.Angle = Angle + ((Attrib & ZT_ATTR_NOSYNC_ANGLE) != 0 ? 0 : pw.Angle);
    // Zooms are fixed point with 65536 as 1. A parent at 32768 (half) and a child at 131072
    // (double) give 65536.
    const auto scaledZoom =
        QD_FloatToInt(static_cast<float>(pw.Zoom) / 65536.0f * static_cast<float>(Zoom) / 65536.0f * 65536.0f);
    const bool ownZoom = (Attrib & ZT_ATTR_NOSYNC_SCALE) != 0;
    World.Zoom = ownZoom ? Zoom : scaledZoom;
    float kc = 0.0f;
    float ks = 0.0f;
    if ((Attrib & ZT_ATTR_NOSYNC_POS) != 0) {
        World.Pos = Pos;
    } else {
        // The local position is turned by the parent's angle even when the child keeps its own
        // angle; keeping its own zoom only takes the parent's scale out of the offset.
        const float a = ZT_AngleToRadians(pw.Angle);
        const float scale = ownZoom ? 1.0f : static_cast<float>(pw.Zoom) / 65536.0f;
        kc = std::cos(a) * scale;
        ks = std::sin(a) * scale;
        // With the parent at (100, 50), a quarter turn and zoom 1, kc is 0 and ks is 1, so a local
        // (10, 0) lands at (100, 60).
        World.Pos = {kc * Pos.x - ks * Pos.y + pw.Pos.x, ks * Pos.x + kc * Pos.y + pw.Pos.y};
    }
    const bool ownColour = (Attrib & ZT_ATTR_NOSYNC_COLOUR) != 0;
    for (std::size_t i = 0; i < 4; ++i) {
        World.Mul[i] = MulB[i] * MulA[i] * (ownColour ? 1.0f : pw.Mul[i]);
        World.Add[i] = AddB[i] + AddA[i] + (ownColour ? 0.0f : pw.Add[i]);
    }
    const QD_STAGE* stage = Game != nullptr ? Game->stage.current : nullptr;
    if (stage != nullptr && stage->SHADOWED && (Attrib & ZT_ATTR_SHADOW) != 0) {
        if ((Attrib & ZT_ATTR_NOSYNC_POS) != 0) {
            ShadowPos = Pos;
        } else {
            // SHADOWSCALE is a percentage: 50 halves the child's offset from the parent's shadow.
            const float m = static_cast<float>(stage->SHADOWSCALE) * 0.01f;
            ShadowPos = {p.ShadowPos.x + m * (kc * Pos.x - ks * Pos.y), p.ShadowPos.y + m * (ks * Pos.x + kc * Pos.y)};
        }
    }
}
