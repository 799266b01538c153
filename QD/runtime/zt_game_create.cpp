// Making objects, players and emitters.
#include <vector>

#include "QD/qd_object.hpp"
#include "QD/qd_player.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_script.hpp"
#include "QD/qd_texture.hpp"
#include "QD/runtime/zt_body.hpp"
#include "QD/runtime/zt_danmak.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_jointset.hpp"
#include "QD/runtime/zt_object_eff.hpp"
#include "QD/runtime/zt_load.hpp"
#include "QD/runtime/zt_player.hpp"

namespace {

// The emitter's figure covers its record, the allocator's header and two list slots.
static_assert(sizeof(ZT_DANMAK) + 16 + 2 * sizeof(ZT_DANMAK*) <= ZT_RUN_BUDGET::kEmitterBytes);

// KIND 0 to 11: attack mask, defence group, draw layer (-1 keeps the default).
constexpr ZT_KIND_BITS kKinds[] = {
    {16, 1, -1},    // enemy, aerial
    {0, 2, 7},      // enemy, ground
    {16, 4, -1},    // enemy bullet
    {16, 8, -1},    // enemy bullet, special
    {512, 16, -1},  // player
    {1, 32, -1},    // player option
    {11, 192, -1},  // aerial-ground attack
    {2, 128, -1},   // ground attack
    {15, 256, -1},  // bombs
    {0, 512, -1},   // items
    {9, 64, -1},    // aerial attack
    {25, 29, -1},   // obstacles
};
static_assert(std::size(kKinds) == QD_OBJKIND_USER);

} // namespace

ZT_KIND_BITS ZT_KindBits(const QD_OBJECT& def) noexcept {
    if (def.role == QD_OBJKIND_USER) {
        return {def.KINDATK, def.KINDDEF, def.KINDPRIO};
    }
    if (def.role < 0 || def.role >= QD_OBJKIND_USER) {
        return {};
    }
    return kKinds[def.role];
}

ZT_OBJECT* ZT_GAME::CreateObject(const QD_OBJECT* def, const QD_SCRIPT* scriptOverride) {
    ZT_OBJECT* made = BeginObject(def, scriptOverride);
    if (made == nullptr) {
        return nullptr;
    }
    if (made->Joints == nullptr) {
        EndObject(*made);
        return made;
    }
    // Each joint's segment, with its own segments, before the next joint, and an object's body
    // once its segments are made; a list of the objects being made rather than the call stack,
    // since a character can be a segment of itself until the pool is full.
    struct Making {
        ZT_OBJECT* object;
        std::size_t next; // joint
    };
    std::vector<Making> chain{{made, 0}};
    while (!chain.empty()) {
        Making& top = chain.back();
        ZT_JOINTSET* joints = top.object->Joints;
        if (joints != nullptr && top.next < joints->Joints.size()) {
            if (ZT_OBJECT* segment = BeginObject(joints->Joints[top.next++].SegmentDef, nullptr)) {
                chain.push_back({segment, 0});
            }
            continue;
        }
        ZT_OBJECT* done = top.object;
        chain.pop_back();
        EndObject(*done);
        if (!chain.empty()) {
            chain.back().object->Joints->AttachSegment(chain.back().next - 1, *done);
        }
    }
    return made;
}

ZT_OBJECT* ZT_GAME::BeginObject(const QD_OBJECT* def, const QD_SCRIPT* scriptOverride) {
    if (def == nullptr) {
        return nullptr;
    }
    ZT_OBJECT* o = AllocObject(PoolOf(def));
    if (o == nullptr) {
        return nullptr;
    }
    if (def->ENABLECAPTURE) {
        o->CaptureId = def->CAPTUREID;
        o->Capture = captureImages.Get(def->CAPTUREID);
    }
    o->Def = def;
    o->PatternCode = def->PARAM[QD_OBJPARAM_PATTERN];
    o->Attrib = def->ATTRIB;
    o->Life = def->PARAM[QD_OBJPARAM_LIFE];
    o->MaxLife = def->PARAM[QD_OBJPARAM_LIFE];
    o->AttackPower = def->PARAM[QD_OBJPARAM_ATTACK];
    o->DefencePower = def->PARAM[QD_OBJPARAM_DEFENCE];
    o->Score = def->PARAM[QD_OBJPARAM_SCORE];
    if ((def->ATTRIB & ZT_ATTR_LIFE_GAUGE) != 0) {
        lists.lifeGaugeObject = o;
    }
    if ((def->ATTRIB & ZT_ATTR_TIME_STOP) != 0) {
        step.timeStop = true;
    }
    const QD_SCRIPT* script = scriptOverride;
    if (script == nullptr && def->scripts.Count() > 0) {
        script = def->scripts[0].Get<QD_SCRIPT>();
    }
    if (script != nullptr) {
        o->ScriptContext.Init(this, o, script);
    }
    // The costly parts only as far as the run-time budget pays for them.
    // No vertices means no enabled setting: nothing to make, and no walk of the settings.
    const ZT_RUN_COST effects = budget.EffectCost(*def);
    if (budget.Charge(o->Charge, ZT_RUN_EFFECTS, effects) && effects.work > 0) {
        for (auto& effect : ZT_OBJECT_EFF::CreateAll(*def)) {
            o->Effects.Add(effect.release());
        }
    }
    if ((def->ATTRIB & ZT_ATTR_JOINTS) != 0 && !def->BORN.joints.empty() &&
        budget.Charge(o->Charge, ZT_RUN_JOINTS, ZT_RUN_BUDGET::JointCost(*def))) {
        o->Joints = new ZT_JOINTSET();
        o->Joints->Create(def, o);
    }
    return o;
}

void ZT_GAME::EndObject(ZT_OBJECT& o) {
    const QD_OBJECT& def = *o.Def;
    if (def.B2_ENABLE) {
        // Without a world no fixture is made, and nothing is charged.
        const bool shapes = stage.physics == nullptr || budget.ChargeBody(o.Charge, def.shapes.Count(), ZT_BODY::Dynamic(def.B2_RIGID));
        o.Body = new ZT_BODY();
        o.Body->Create(this, &def, &o, shapes);
    }
    const ZT_KIND_BITS bits = ZT_KindBits(def);
    o.AttackMask = bits.attackMask;
    o.DefenceGroup = bits.defenceGroup;
    if (bits.priority >= 0) {
        o.Priority = bits.priority;
    }
}

ZT_PLAYER* ZT_GAME::CreatePlayer(std::int32_t index) {
    if (index < 0 || index >= project->players.Count()) {
        return nullptr;
    }
    QD_PLAYER* def = project->players[index].Get<QD_PLAYER>();
    if (def == nullptr) {
        return nullptr;
    }
    if (lists.players.Count() > 0) {
        return lists.players[0];
    }
    def->CollectObjects();
    ZT_LoadAsset(*def);
    auto* player = new ZT_PLAYER(this, def);
    player->continues = project->PARAM[QD_PROJPARAM_CONTINUES];
    player->remains = project->PARAM[QD_PROJPARAM_REMAINS];
    player->bombs = project->PARAM[QD_PROJPARAM_BOMBS];
    lists.players.Add(player);
    return player;
}

ZT_DANMAK* ZT_GAME::AddDanmak(const QD_DANMAK* barrage, const QD_OBJECT* bullet, ZT_OBJECT* owner) {
    if (owner == nullptr) {
        return nullptr;
    }
    auto* emitter = new ZT_DANMAK{};
    // A cell can start one every step for as long as the game runs: past the budget, none.
    if (!budget.Charge(emitter->Charge, ZT_RUN_EMITTERS, ZT_RUN_BUDGET::EmitterCost())) {
        delete emitter;
        return nullptr;
    }
    emitter->Game = this;
    emitter->Owner = owner;
    emitter->Barrage = barrage;
    emitter->Bullet = bullet;
    emitter->OwnerNext = owner->Emitters;
    if (owner->Emitters != nullptr) {
        owner->Emitters->OwnerPrev = emitter;
    }
    owner->Emitters = emitter;
    ++owner->EmitterCount;
    lists.emitters.Add(emitter);
    return emitter;
}

void ZT_GAME::RemoveDanmaks(ZT_OBJECT* owner) {
    if (owner == nullptr) {
        return;
    }
    while (ZT_DANMAK* d = owner->Emitters) {
        ++lists.emitterRemovalVisits;
        d->Removed = true;
        d->Charge.GiveBack();
        d->Unlink();
        ++lists.removedEmitters;
    }
    // Removed ones wait for the step's sweep; a step that removes many more than live ones
    // deletes them sooner, so that they never hold more than the live ones do.
    if (!lists.emitterPass && lists.removedEmitters > 1024 &&
        lists.removedEmitters > lists.emitters.Count() - lists.removedEmitters) {
        SweepEmitters(false);
    }
}

void ZT_GAME::SweepEmitters(bool finished) {
    if (!finished && lists.removedEmitters == 0) {
        return;
    }
    lists.emitters.RemoveIf([finished](ZT_DANMAK* d) {
        if (!d->Removed && !(finished && d->Released && d->Finished)) {
            return false;
        }
        delete d;
        return true;
    });
    lists.removedEmitters = 0;
}

void ZT_GAME::DeleteEmitters() {
    for (ZT_DANMAK* d : lists.emitters) {
        delete d;
    }
    lists.emitters.Clear();
    lists.removedEmitters = 0;
}
