// The per-frame update of a runtime object.
#include <cmath>

#include "QD/qd_object.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_sprite.hpp"
#include "QD/qd_stage.hpp"
#include "QD/runtime/zt_bg.hpp"
#include "QD/runtime/zt_body.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_jointset.hpp"
#include "QD/runtime/zt_object.hpp"
#include "QD/runtime/zt_object_eff.hpp"
#include "QD/runtime/zt_player.hpp"
#include "QD/runtime/zt_search_work.hpp"

namespace {

constexpr std::uint32_t kStateBothOk = ZT_STATE_ATTACK_OK | ZT_STATE_DEFENCE_OK;
constexpr float kPlayerMargin = 8.0f;
constexpr std::int32_t kPointBorder = 32;
constexpr std::int32_t kMaxOutsideFrames = 60;

// State bits 22 and 23 from an ancestor's attack and defence attributes.
std::uint32_t OkBitsOf(const ZT_OBJECT& o) noexcept {
    return ((o.Attrib & ZT_ATTR_ATTACK) != 0 ? ZT_STATE_ATTACK_OK : 0u) |
           ((o.Attrib & ZT_ATTR_DEFENCE) != 0 ? ZT_STATE_DEFENCE_OK : 0u);
}

float ClampTo(float v, float lo, float hi) noexcept {
    if (v < lo) {
        return lo;
    }
    return v > hi ? hi : v;
}

// An object tied to the background moves with the main layer's scroll, while that layer scrolls;
// a physics-driven body is carried instead, since the body moves the object.
void ScrollWithMainLayer(const ZT_GAME& game, ZT_OBJECT& o) {
    const QD_STAGE_PRIO* layer = game.stage.mainLayer;
    const ZT_BG* bg = layer != nullptr ? layer->background : nullptr;
    // During a time stop the scroll is skipped, unless the layer is set to ignore the stop.
    if (bg == nullptr || (game.step.timeStop && !layer->IGNORETIMESTOP)) {
        return;
    }
    if (o.Body != nullptr && o.Body->PhysicsDriven != 0) {
        o.Body->Scroll(bg->ScrollSpeed.x, bg->ScrollSpeed.y);
    } else {
        o.Pos.x += bg->ScrollSpeed.x;
        o.Pos.y += bg->ScrollSpeed.y;
    }
}

// The hit and defence boxes of a pattern that the run-time budget pays for.
struct BoxLists {
    const QD_SPRITE_BOXES* hit;
    const QD_SPRITE_BOXES* defence;
};

BoxLists BoxesOf(const QD_SPRITE_PATTERN& pattern, ZT_RUN_BUDGET::Boxes paid) noexcept {
    // Static because its address is returned and must outlive the call. An object without paid
    // boxes gets this empty list.
    static const QD_SPRITE_BOXES kNone;
    switch (paid) {
    case ZT_RUN_BUDGET::kActiveBoxes: return {&pattern.HitBoxes(), &pattern.DefenceBoxes()};
    case ZT_RUN_BUDGET::kStoredBoxes: return {&pattern.att, &pattern.def};
    default: return {&kNone, &kNone};
    }
}

} // namespace

// Writes the world block as if there were no parent. FollowParent then replaces the position,
// angle, zoom and colours of a child that is synced.
void ZT_OBJECT::SyncWorld() noexcept {
    World.Pos = Pos;
    World.Vel = Vel;
    World.PhysVel = PhysVel;
    World.Angle = Angle;
    World.Zoom = Zoom;
    for (std::size_t i = 0; i < 4; ++i) {
        World.Mul[i] = MulB[i] * MulA[i];
        World.Add[i] = AddB[i] + AddA[i];
    }
    World.MulB = MulB;
    World.AddB = AddB;
}

// Only takes addresses and hints that they will soon be written (the 1), so the object itself is
// not changed.
void ZT_OBJECT::PrefetchUpdate() const noexcept {
    for (const void* part : {static_cast<const void*>(&Attrib), static_cast<const void*>(&Def), static_cast<const void*>(&World),
                             static_cast<const void*>(&StartWorld), static_cast<const void*>(&PrevWorld),
                             static_cast<const void*>(&Children), static_cast<const void*>(&ScriptContext.MoveXY),
                             static_cast<const void*>(&ScriptContext.Script)}) {
        __builtin_prefetch(part, 1);
    }
}

// Returns false when the script aborted or the object was killed for being outside, true
// otherwise. The order matters: script, movement, world block, parent rules, effects, animation
// with its hit sets, then the border test, each working on what the earlier steps left.
bool ZT_OBJECT::Update() {
    ZT_GAME& game = *Game;
    Children.FreeAll();
    // Taken before the script and the movement, so that World minus StartWorld gives an object's
    // displacement to those that follow it as their shooter.
    StartWorld = World;
    if (Body != nullptr && (State & ZT_STATE_NO_BODY_SYNC) == 0) {
        Body->Sync();
    }

    // MOVE "X.Y." with "Stop when the target is reached": once its move has ended.
    if (ScriptContext.MoveXY.StopAtEnd != 0 && ScriptContext.MoveXY.Active == 0) {
        Vel = {};
        World.Vel = {};
        ScriptContext.MoveXY.StopAtEnd = 0;
    }
    // Past the step's cell limit the script waits (tasks and effects), the rest of the update runs.
    if (Script != nullptr && Def != nullptr && Script->Script != nullptr && game.scriptWork.Admit(*this)) {
        // Both counters are read before the script runs, so that the differences afterwards charge
        // this script with just the warnings and objects it caused. The charge is made before the
        // abort check, so an aborted script is counted too.
        const ZT_WARNING_TALLY::COUNTS said = game.warnings.Counts();
        const ZT_OBJECTS_MADE made = game.lists.made;
        const bool aborted = Script->Update();
        game.scriptWork.Count(Script->CellsVisited() + ZT_SCRIPT_WORK::WarningCells(said, game.warnings.Counts()) +
                              ZT_SCRIPT_WORK::MadeCells(made, game.lists.made));
        if (aborted) {
            return false;
        }
    }
    // Tested after the script: a suspended object still runs its script, but it does not move,
    // animate or face the border test.
    if ((State & ZT_STATE_SUSPENDED) != 0) {
        return true;
    }

    // Direction of the actual displacement since the previous update.
    const float dx = World.Pos.x - PrevWorld.Pos.x;
    const float dy = World.Pos.y - PrevWorld.Pos.y;
    // This update's velocity step is not in World yet, so TrackDir describes movement already
    // made. Without any displacement the old direction stays.
    if (dx != 0.0f || dy != 0.0f) {
        TrackDir = ZT_DirectionOf(dx, dy);
    }
    // Has to follow the subtraction above, which would otherwise give zero each time.
    PrevWorld = World;
    if ((Attrib & ZT_ATTR_BG_SYNC) != 0) {
        ScrollWithMainLayer(game, *this);
    }

    // PhysVel counts only while there is a body. If the sum is zero, MoveDir and Angle stay, so a
    // stopped object keeps its heading.
    const float vx = Vel.x + (Body != nullptr ? PhysVel.x : 0.0f);
    const float vy = Vel.y + (Body != nullptr ? PhysVel.y : 0.0f);
    if (vx != 0.0f || vy != 0.0f) {
        MoveDir = ZT_DirectionOf(vx, vy);
        if ((Attrib & ZT_ATTR_ANGLE_TO_MOVE) != 0) {
            Angle = MoveDir;
        }
    }

    if ((State & ZT_STATE_FOLLOW_SHOOTER) != 0 && Shooter != nullptr) {
        const float sx = Shooter->World.Pos.x - Shooter->StartWorld.Pos.x;
        const float sy = Shooter->World.Pos.y - Shooter->StartWorld.Pos.y;
        const std::int32_t rotation = OwnerPlayer != nullptr ? OwnerPlayer->rotation : 0;
        // Bit 0 of FollowMask follows x in rotation 0 but y in rotation 1, and bit 1 the other
        // axis. With a mask of 1 and a shooter that moved by (3, 5), the object gains 3 in x or 5
        // in y. Other rotations follow nothing.
        if (rotation == 0) {
            Pos.x += (FollowMask & 1u) != 0 ? sx : 0.0f;
            Pos.y += (FollowMask & 2u) != 0 ? sy : 0.0f;
        } else if (rotation == 1) {
            Pos.y += (FollowMask & 1u) != 0 ? sy : 0.0f;
            Pos.x += (FollowMask & 2u) != 0 ? sx : 0.0f;
        }
    }

    // The body moves a physics-driven object, so adding Vel here as well would move it twice.
    if (Body == nullptr || Body->PhysicsDriven == 0) {
        Pos.x += Vel.x;
        Pos.y += Vel.y;
    }

    ZT_PLAYER* first = game.lists.players.Count() > 0 ? game.lists.players[0] : nullptr;
    if (Def != nullptr && first != nullptr && first->ship != nullptr) {
        // Once the first player has not shot for ASPILSPAN steps, ASPILRANGE1 applies; before
        // that, or when it is 0, ASPILRANGE0 does. If that is 0 too there is no pull.
        std::int32_t range = first->stepsSinceShot >= Def->ASPILSPAN ? Def->ASPILRANGE1 : 0;
        if (range == 0) {
            range = Def->ASPILRANGE0;
        }
        if (range != 0) {
            float ax = Pos.x - first->ship->World.Pos.x;
            const float ay = Pos.y - first->ship->World.Pos.y;
            if (ax == 0.0f && ay == 0.0f) {
                // An object exactly on the ship would have distance 0 and divide by it below, so
                // it is given a small offset in x.
                ax = 0.1f;
            }
            const float distance = std::sqrt(ax * ax + ay * ay);
            if (static_cast<float>(range) >= distance) {
                const float speed = static_cast<float>(Def->ASPILSPEED);
                // Moves the object towards the ship along the line between them: an offset of (30,
                // 40) is 50 away, and at speed 5 it shrinks by (3, 4) to (27, 36).
                Pos.x -= ax / distance * speed;
                Pos.y -= ay / distance * speed;
                if (Def->ASPILIGNORE) {
                    // For an object moved by Vel above, this takes that step back out and leaves
                    // the pull.
                    Pos.x -= Vel.x;
                    Pos.y -= Vel.y;
                }
            }
        }
    }

    // Comes after the last change to Pos and before the parent steps; run later, it would
    // overwrite what FollowParent puts into World.
    SyncWorld();

    // Parent rule for attack and defence.
    ZT_OBJECT* parent = game.FindSerial(ParentId);
    const std::int32_t rule = Def != nullptr ? Def->ATKDEFEX : 0;
    // Read before the state bits change, so that ZT_NoteCandidacy below is given the kinds from
    // before the change. The Invincible countdown further down uses the same pair of calls.
    const std::uint32_t kinds = ZT_CandidateKinds(*this);
    if (parent == nullptr || rule == 2) {
        State |= kStateBothOk;
    } else if (rule == 0) {
        // Both bits are cleared first, so a parent that loses its attack or defence attribute
        // takes the permission from the child as well. The parent's attributes are read, not its
        // state bits. A rule other than 0, 1 or 2 leaves the bits alone.
        State = (State & ~kStateBothOk) | OkBitsOf(*parent);
    } else if (rule == 1) {
        // The topmost ancestor decides.
        State = (State & ~kStateBothOk) | OkBitsOf(*ZT_ChainTop(game, *parent));
    }
    ZT_NoteCandidacy(game, *this, kinds);
    if ((SyncFlags & 1) != 0 && parent != nullptr) {
        FollowParent(*parent);
    }
    if ((SyncFlags & 2) != 0 && parent != nullptr && parent->Joints != nullptr) {
        parent->Joints->PlaceSegment(*this, *parent);
    }

    const std::int32_t shadowX = game.stage.current != nullptr ? game.stage.current->SHADOWPOSX : 0;
    const std::int32_t shadowY = game.stage.current != nullptr ? game.stage.current->SHADOWPOSY : 0;
    ShadowPos = {World.Pos.x + static_cast<float>(shadowX), World.Pos.y + static_cast<float>(shadowY)};

    if ((State & ZT_STATE_SHIP) != 0 && (Attrib & ZT_ATTR_PLAYER_CONTROL) != 0) {
        bool owned = false;
        for (const ZT_PLAYER* p : game.lists.players) {
            owned = owned || p->ship == this;
        }
        if (owned) {
            // With an area 640 wide starting at 0, x is held between 8 and 632.
            World.Pos.y = ClampTo(World.Pos.y, static_cast<float>(game.area.top) + kPlayerMargin,
                                  static_cast<float>(game.area.bottom) - kPlayerMargin);
            World.Pos.x = ClampTo(World.Pos.x, static_cast<float>(game.area.left) + kPlayerMargin,
                                  static_cast<float>(game.area.right) - kPlayerMargin);
            // The limited position goes back into Pos; otherwise the next SyncWorld would bring
            // the unlimited one back.
            Pos = World.Pos;
            StartWorld.Pos = World.Pos;
        }
    }

    // Without a definition the update ends here, so the object neither ages nor gets removed at
    // the border.
    if (Def == nullptr) {
        return true;
    }
    if ((Attrib & ZT_ATTR_JOINTS) != 0 && Joints != nullptr) {
        if (const ZT_OBJECT* target = FindTarget(Joints->Target, Joints->ChildSlot)) {
            // When no target is found, JointTarget keeps its last position and the joints go on
            // using that.
            JointTarget = target->World.Pos;
        }
        Joints->Update(World.Angle, World.Pos, JointTarget);
    }

    // Worked out afresh each update: one active effect is enough to set the bit, and inactive
    // effects are updated too.
    State &= ~ZT_STATE_EFFECT;
    for (ZT_OBJECT_EFF* effect : Effects) {
        effect->Update(*this);
        if (effect->active) {
            State |= ZT_STATE_EFFECT;
        }
    }

    const QD_SPRITE* sprite = CurrentSprite();
    const QD_SPRITE_PATTERN* pattern = nullptr;
    if (SpriteIndex >= 0 && SpriteIndex < Def->sprites.Count()) {
        const bool changed = Anim.Step(sprite, PatternCode, Pattern);
        // Emptied before the tests below, so an object that may no longer attack or defend does
        // not keep last step's boxes.
        AttackSet.Empty();
        DefenceSet.Empty();
        State = (State & ~(ZT_STATE_NEW_FRAME | ZT_STATE_WALL)) | (changed ? ZT_STATE_NEW_FRAME : 0u);
        // Pattern counts from 1: 3 means patterns[2], while 0 or a number past the end means no
        // pattern.
        if (sprite != nullptr && Pattern >= 1 && static_cast<std::size_t>(Pattern) <= sprite->patterns.size()) {
            pattern = &sprite->patterns[static_cast<std::size_t>(Pattern - 1)];
            const bool builds = (Attrib & (ZT_ATTR_ATTACK | ZT_ATTR_DEFENCE)) != 0;
            // The budget is asked even when neither attribute is set, with null for the pattern,
            // so that the object's Charge is settled in that case too.
            const BoxLists boxes = BoxesOf(*pattern, game.budget.PatternBoxes(Charge, builds ? pattern : nullptr));
            if ((Attrib & ZT_ATTR_ATTACK) != 0 && (State & ZT_STATE_ATTACK_OK) != 0) {
                AttackSet.Build(*boxes.hit, World.Pos.x, World.Pos.y, World.Zoom, World.Angle);
                game.lists.attackers.Add(this);
            }
            // Invincible is lowered further down, after this test, so a value of 2 on entry keeps
            // the object out of the defenders for this update and the next.
            if ((Attrib & ZT_ATTR_DEFENCE) != 0 && (State & ZT_STATE_DEFENCE_OK) != 0 &&
                (Attrib & ZT_ATTR_GOD) == 0 && Invincible == 0) {
                DefenceSet.Build(*boxes.defence, World.Pos.x, World.Pos.y, World.Zoom, World.Angle);
                game.lists.defenders.Add(this);
                if (Def->WALLHIT != 0) {
                    game.lists.wallObjects.Add(this);
                }
            }
            // Stands outside the defence test, so a ship that is invincible still gets its pickup
            // square.
            if ((State & ZT_STATE_SHIP) != 0) {
                PickupSet.BuildSquare(ZT_HITSET::kPickupHalfSize, World.Pos.x, World.Pos.y, World.Zoom, World.Angle);
            }
        }
    }

    if (pattern == nullptr) {
        game.budget.PatternBoxes(Charge, nullptr); // what the sets copied is given back
    }

    // Border test: the pattern's box, or a point with a wider margin.
    std::int32_t margin = game.project->OUTOFBORDER;
    float left = World.Pos.x;
    float top = World.Pos.y;
    float w = 0.0f;
    float h = 0.0f;
    if (pattern != nullptr) {
        // The box is used as stored in the pattern; zoom and angle do not enter the border test.
        left -= pattern->CX;
        top -= pattern->CY;
        w = pattern->RW;
        h = pattern->RH;
    } else {
        margin = kPointBorder;
    }
    // The comparisons are strict, so a box touching the widened border still counts as inside.
    // With the left edge at 0, a margin of 32, CX 8 and RW 16, the object is outside once x is
    // below -40.
    const bool outside = left + w < static_cast<float>(game.area.left - margin) ||
                         left > static_cast<float>(game.area.right + margin) ||
                         top + h < static_cast<float>(game.area.top - margin) ||
                         top > static_cast<float>(game.area.bottom + margin);
    if (outside) {
        State &= ~ZT_STATE_INSIDE;
    } else {
        State |= ZT_STATE_INSIDE | ZT_STATE_ENTERED;
    }

    if (Invincible > 0) {
        const std::uint32_t before = ZT_CandidateKinds(*this);
        --Invincible;
        ZT_NoteCandidacy(game, *this, before);
    }
    // Age is in seconds, at 60 updates a second.
    Age += 1.0f / 60.0f;
    if (Body != nullptr) {
        // The counterpart of the Sync at the top: it runs after the last change this update makes
        // to the position.
        Body->Push();
    }

    if ((Attrib & (ZT_ATTR_OUTSIDE_GAME | ZT_ATTR_NEVER_REMOVED)) != 0 || (State & ZT_STATE_INSIDE) != 0) {
        return true;
    }
    // An object that has been inside goes the first time it is found outside. One that has never
    // entered may stay out for 60 such updates and goes on the 61st; the counter moves only for
    // these.
    if ((State & ZT_STATE_ENTERED) == 0 && ++OutsideFrames <= kMaxOutsideFrames) {
        return true;
    }
    game.OnFormationKill(nullptr, this);
    game.KillObject(this);
    return false;
}
