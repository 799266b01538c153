// Collisions of a game step: attackers against defenders, graze boxes and wall tiles, and what a
// hit does (items, damage, destruction, drops, score, gauges, death).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "QD/qd_archive_log.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_player.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_scroll.hpp"
#include "QD/qd_stage.hpp"
#include "QD/runtime/zt_bg.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_player.hpp"
#include "QD/interpreter/zt_script_support.hpp"

namespace {

// Upper bound on the players tested for graze; with fewer in the list, CheckCollisions uses the
// list's count.
constexpr std::int32_t kGrazePlayers = 2;
constexpr std::int32_t kHitTimer = 10;
// Three bits, one for each of gauges 1 to 3; used when an object's EFFGAUGE is 0.
constexpr std::uint32_t kAllGaugeBits = 7u;
// An index into a gauge setting's INCREMENT array, not an amount.
constexpr std::size_t kHitGaugeIncrement = 3;
constexpr float kPushBack = 0.3f;
constexpr float kScrollPush = 1.5f;

bool CanAttack(const ZT_OBJECT& o) noexcept { return (o.Attrib & ZT_ATTR_ATTACK) != 0; }
bool CanDefend(const ZT_OBJECT& o) noexcept { return (o.Attrib & ZT_ATTR_DEFENCE) != 0; }

// Losing the defence bit makes CanDefend fail at once, so later attackers in the same pass skip
// the object. The attack bit stays set.
void MarkDestroyed(ZT_OBJECT& o) noexcept {
    o.Attrib &= ~ZT_ATTR_DEFENCE;
    o.State |= ZT_STATE_DESTROYED;
}

} // namespace

// Column and row count eighths of a tile. The shape has one byte per row with column 0 in the top
// bit: column 2 tests 0x80 >> 2 = 0x20.
bool ZT_TileSolid(std::uint32_t word, std::int32_t column, std::int32_t row) noexcept {
    const QD_SCROLL_TIP tip{word};
    // The range test must come before the lookup: row indexes the shape and column is a shift
    // count, so a negative value would be undefined behaviour.
    if (!tip.Collides() || column < 0 || column > 7 || row < 0 || row > 7) {
        return false;
    }
    return (QD_ScrollHitShape(tip.Shape())[static_cast<std::size_t>(row)] & (0x80u >> column)) != 0;
}

// Logs on the first call only. CheckCollisions resets its counters at each call but leaves this
// flag set.
void ZT_GAME::WarnCollideCap() {
    if (!collide.warned) {
        collide.warned = true;
        QD_LogArchive(hvn::LogKind::Warning,
                      "A step's collision tests reached their limit; the rest of that step's hits are not tested");
    }
}

// Runs three passes whose order matters: hits, then graze, then walls. The later ones see what the
// hits left behind, so a ship that lost its defence bit does not graze and a destroyed object is
// not tested against tiles.
void ZT_GAME::CheckCollisions() {
    // Every attacker against every defender, in list order, as if by two nested loops: the broad
    // phase only leaves out pairs whose boxes cannot touch. The box sets do not change during the
    // pass, and a hit only takes "Can defence" away, so the candidates found at the start are
    // tested with the attributes of the moment they are reached. Hits never add to the two lists
    // (drops are updated first at the next step); should they, the added ones are tested in turn.
    collide.pairTests = 0;
    collide.boxTests = 0;
    collide.hits = 0;
    // Both counts are taken before any hit, to tell the entries the grid was built for from those
    // added during the pass.
    const std::int32_t attackers = lists.attackers.Count();
    const std::int32_t defenders = lists.defenders.Count();
    collide.grid.Build(lists.defenders);
    auto test = [this](ZT_OBJECT* a, ZT_OBJECT* d) {
        // The cheap tests come before the box overlap. A pair matches when mask and group share a
        // bit: a player's attack mask 512 meets an item's defence group 512, which is how a ship,
        // as the attacker, picks up items.
        if (a == d || (d->DefenceGroup & a->AttackMask) == 0 || !CanAttack(*a) || !CanDefend(*d) ||
            !ZT_HITSET::Overlaps(a->AttackSet, d->DefenceSet, collide.boxTests, ZT_COLLIDE_WORK::kMaxBoxTests)) {
            return;
        }
        ++collide.hits;
        // The hook runs before OnHit, so it sees the life and attributes from before the damage.
        if (collide.onHit) {
            collide.onHit(*a, *d);
        }
        OnHit(a, d);
    };
    for (std::int32_t i = 0; i < lists.attackers.Count(); ++i) {
        if (collide.pairTests >= ZT_COLLIDE_WORK::kMaxPairTests) {
            WarnCollideCap();
            break;
        }
        ZT_OBJECT* a = lists.attackers[i];
        std::int32_t added = defenders; // where the defenders added during the pass begin
        if (i < attackers) {
            collide.candidates.clear();
            // An attacker's look that would pass the cap is not made, so the count never passes it.
            if (!collide.grid.Candidates(*a, collide.candidates, collide.pairTests, ZT_COLLIDE_WORK::kMaxPairTests)) {
                WarnCollideCap();
                break;
            }
            for (const std::int32_t j : collide.candidates) {
                test(a, lists.defenders[j]);
            }
        } else {
            // An attacker added during the pass skips the grid and starts at defender 0. With 5
            // defenders at the start and 2 added, an earlier attacker tests its candidates and
            // then 5 and 6; an added one tests 0 to 6.
            added = 0;
        }
        std::int32_t j = added;
        for (; j < lists.defenders.Count() && collide.pairTests < ZT_COLLIDE_WORK::kMaxPairTests; ++j) {
            ++collide.pairTests;
            test(a, lists.defenders[j]);
        }
        // Defenders are left over here only if the pair limit ended the loop, so the whole pass
        // stops.
        if (j < lists.defenders.Count()) {
            WarnCollideCap();
            break;
        }
    }
    const std::int32_t grazing = std::min(lists.players.Count(), kGrazePlayers);
    // Graze compares the attacker's attack boxes with the ship's PickupSet instead of its
    // DefenceSet, and draws on the same box-test limit as the hits.
    for (std::int32_t i = 0; i < lists.attackers.Count(); ++i) {
        ZT_OBJECT* a = lists.attackers[i];
        for (std::int32_t n = 0; n < grazing; ++n) {
            ZT_PLAYER* p = lists.players[n];
            ZT_OBJECT* s = p->ship;
            if (s == nullptr || a == s || (s->DefenceGroup & a->AttackMask) == 0 || !CanAttack(*a) || !CanDefend(*s) ||
                !ZT_HITSET::Overlaps(a->AttackSet, s->PickupSet, collide.boxTests, ZT_COLLIDE_WORK::kMaxBoxTests)) {
                continue;
            }
            // EFFGAUGE 0, or no definition, sets all three bits; 3 sets 1 << 2 = 4. Other values
            // set no bit, yet the graze itself still counts.
            const std::int32_t gauge = a->Def != nullptr ? a->Def->EFFGAUGE : 0;
            if (gauge == 0) {
                p->gaugeBlock[0] |= static_cast<std::int32_t>(kAllGaugeBits);
            } else if (gauge >= 1 && gauge <= 3) {
                p->gaugeBlock[0] |= 1 << (gauge - 1);
            }
            p->graze = 1;
        }
    }
    if (collide.boxTests >= ZT_COLLIDE_WORK::kMaxBoxTests) {
        WarnCollideCap();
    }
    for (std::int32_t i = 0; i < lists.wallObjects.Count(); ++i) {
        ZT_OBJECT* o = lists.wallObjects[i];
        // An object may hit several layers in one step; once one of them destroys it, the state
        // test skips the rest.
        for (ZT_BG* c : stage.collisionLayers) {
            if (c == nullptr || c->Collision == 0) {
                continue;
            }
            std::array<std::int32_t, 2> eighths{};
            // Only the object's world position is tested, not its boxes. The eighths are used only
            // after the null check on the tip.
            const QD_SCROLL_TIP* tip = c->GetTip(o->World.Pos.x, o->World.Pos.y, eighths);
            if (tip == nullptr || (o->State & ZT_STATE_DESTROYED) != 0 ||
                !ZT_TileSolid(tip->bits, eighths[0], eighths[1])) {
                continue;
            }
            o->State |= ZT_STATE_WALL;
            OnWallHit(c, o);
        }
    }
}

namespace {

// The player whose ship the object is; null none.
ZT_PLAYER* PlayerOfShip(const QD_ARRAY<ZT_PLAYER*>& players, const ZT_OBJECT* ship) {
    // Callers pass a non-null object; a null one would match a player that has no ship.
    for (ZT_PLAYER* p : players) {
        if (p->ship == ship) {
            return p;
        }
    }
    return nullptr;
}

// The drop item at the object's world position.
void Drop(ZT_GAME& game, const ZT_OBJECT& o) {
    if (ZT_OBJECT* item = game.CreateObject(o.DropItem)) {
        // The position is set after creation, so the world transform has to be synced again.
        item->Pos = o.World.Pos;
        item->SyncWorld();
    }
}

void StartTask(ZT_OBJECT& o, std::int32_t task) {
    if (o.Script != nullptr) {
        o.Script->StartTask(task, false);
    }
}

} // namespace

// Items are handled first and take no damage. For the rest, damage comes first, then the
// attacker's task and gauges, and last either the defender's hit task or its destruction.
void ZT_GAME::OnHit(ZT_OBJECT* a, ZT_OBJECT* d) {
    if (a == nullptr || d == nullptr || d->Def == nullptr) {
        return;
    }
    if (d->Def->role == QD_OBJKIND_ITEM) {
        ZT_PLAYER* p = PlayerOfShip(lists.players, a);
        // An item touched by anything but a player's ship, or during the continue screen, is left
        // as it was and can still be collected later.
        if (p == nullptr || continueScreen.showing) {
            return;
        }
        const QD_OBJECT& contents = d->ItemContents != nullptr ? *d->ItemContents : *d->Def;
        p->ApplyItem(ZT_ItemBlockOf(contents), contents.ITEMGAUGE, true);
        MarkDestroyed(*d);
        StartTask(*d, ZT_SCRIPT::kTaskDestroyed);
        if (d->Def->SHOPEXEC) {
            step.halted = true;
            requests.shop = true;
            requests.shopState = 0;
        }
        return;
    }
    // Damage is attack less defence, never below 0: life 5 hit by 8 against 2 loses 6 and stops at
    // 0. A negative life is not changed and is not 0, so such an object survives every hit.
    if (d->Life > 0) {
        d->Life = std::max(0, d->Life - std::max(0, a->AttackPower - d->DefencePower));
    }
    StartTask(*a, ZT_SCRIPT::kTaskAttackHit);
    ZT_PLAYER* owner = a->OwnerPlayer;
    if (owner != nullptr && owner->def != nullptr) {
        const std::int32_t gauge = d->Def->EFFGAUGE;
        // Gauges rise even when the hit did no damage. EFFGAUGE 0 raises each enabled gauge, while
        // 2 raises only index 1.
        for (std::int32_t g = 0; g < ZT_PLAYER::kGauges; ++g) {
            const QD_PLAYER_GAUGE& setting = owner->def->gauges[static_cast<std::size_t>(g)];
            if ((gauge == 0 || gauge == g + 1) && setting.ENABLED) {
                owner->AddGauge(g, setting.INCREMENT[kHitGaugeIncrement]);
            }
        }
        owner->hitTimer = kHitTimer;
    }
    if (d->Life != 0) {
        StartTask(*d, ZT_SCRIPT::kTaskDefenceHit);
        return;
    }
    // Marked before the task, drop and formation calls, so these already find the object
    // destroyed.
    MarkDestroyed(*d);
    StartTask(*d, ZT_SCRIPT::kTaskDestroyed);
    Drop(*this, *d);
    OnFormationKill(a, d);
    if (owner != nullptr) {
        owner->score = ZT_AddScore(owner->score, owner->combo, d->Score, project->PARAM[QD_PROJPARAM_SCORELIMIT]);
        owner->AddItemGauges(*d);
    }
    if (ZT_PLAYER* victim = PlayerOfShip(lists.players, d)) {
        victim->OnDeath();
    }
}

void ZT_GAME::OnWallHit(ZT_BG* c, ZT_OBJECT* o) {
    if (c == nullptr || o == nullptr || o->Def == nullptr) {
        return;
    }
    // With WALLHIT 1 the layer's POWER wears down life, with no defence subtracted; any other
    // value pushes the object back instead.
    if (o->Def->WALLHIT == 1) {
        if (o->Life > 0) {
            const std::int32_t power = c->Layer != nullptr ? c->Layer->POWER : 0;
            o->Life = std::max(0, o->Life - std::max(0, power));
        }
        if (o->Life != 0) {
            StartTask(*o, ZT_SCRIPT::kTaskDefenceHit);
            return;
        }
        MarkDestroyed(*o);
        StartTask(*o, ZT_SCRIPT::kTaskDestroyed);
        Drop(*this, *o);
        // A wall kill has no attacker, hence the null, and no player is given score or item
        // gauges.
        OnFormationKill(nullptr, o);
        if (ZT_PLAYER* victim = PlayerOfShip(lists.players, o)) {
            victim->OnDeath();
        }
        return;
    }
    // The push points back towards StartWorld, plus the layer's scroll: from 100 to 110 with
    // scroll speed 1 gives -10 * 0.3 + 1.5 = -1.5.
    o->Vel.x = (o->StartWorld.Pos.x - o->World.Pos.x) * kPushBack + c->ScrollSpeed.x * kScrollPush;
    o->Vel.y = (o->StartWorld.Pos.y - o->World.Pos.y) * kPushBack + c->ScrollSpeed.y * kScrollPush;
    // Nothing in this function undoes these two attribute changes.
    o->Attrib = (o->Attrib | ZT_ATTR_GOD) & ~ZT_ATTR_PLAYER_CONTROL;
    StartTask(*o, ZT_SCRIPT::kTaskWallHit);
}
