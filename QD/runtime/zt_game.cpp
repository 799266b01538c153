#include "QD/runtime/zt_game.hpp"

#include <algorithm>

#include "QD/qd_object.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_sound.hpp"
#include "QD/qd_stage.hpp"
#include "QD/qd_texture.hpp"
#include "QD/runtime/zt_bg.hpp"
#include "QD/runtime/zt_danmak.hpp"
#include "QD/runtime/zt_game_services.hpp"
#include "QD/runtime/zt_host.hpp"
#include "QD/runtime/zt_layout.hpp"
#include "QD/runtime/zt_physics.hpp"
#include "QD/runtime/zt_player.hpp"

namespace {

std::int32_t PoolSlots(std::int32_t asked) { return std::clamp(asked, ZT_GAME::kMinPool, ZT_GAME::kMaxPool); }

std::int32_t AllSlots(const QD_PROJECT& project) { return PoolSlots(project.MAXNORMAL) + PoolSlots(project.MAXCRITICAL); }

constexpr std::int32_t kChildNodesPerSlot = 2;

} // namespace

std::int64_t ZT_GAME::FixedHoldingBytes(const QD_PROJECT& project) noexcept {
    const std::int64_t slots = AllSlots(project);
    return slots * (std::int64_t{sizeof(ZT_POOL_SLOT)} + ZT_RUN_BUDGET::kFreeCells * ZT_RUN_BUDGET::kCellBytes +
                    kChildNodesPerSlot * QD_LLIST<ZT_OBJECT*>::SPARE::kBytesPerKept) +
           ZT_RUN_BUDGET::kBytes;
}

ZT_GAME::ZT_GAME(QD_PROJECT& owner, hvn::LedgerCharge reserved)
    : project(&owner), m_childNodes(kChildNodesPerSlot * AllSlots(owner)), m_pools{ZT_POOL_SLOTS(PoolSlots(owner.MAXNORMAL)), ZT_POOL_SLOTS(PoolSlots(owner.MAXCRITICAL))},
      m_fixedHoldings(std::move(reserved)) {
    m_fixedHoldings.force(FixedHoldingBytes(owner));
    area.right = owner.PLAYW;
    area.bottom = owner.PLAYH;
    budget.SetPhysicsIterations(ZT_PHYSICS::VelocityIterations(owner) + ZT_PHYSICS::PositionIterations(owner));
    ownServices = std::make_unique<ZT_GAME_SERVICES>(*this);
    scriptServices = ownServices.get();
}

ZT_GAME::~ZT_GAME() {
    ClearPending(); // while the objects whose tasks a script formation names still exist
    Cleanup();
    if (deferred.closing != nullptr) {
        deferred.closing->Close();
        deferred.closing.reset();
    }
    if (sound.musicStream != nullptr) {
        sound.musicStream->Close();
        sound.musicStream.reset();
    }
    sound.currentMusic = nullptr;
    // The sounds outlive the game; they forget the players it made.
    for (QD_SOUND* asset : sound.sounds) {
        asset->player = nullptr;
    }
    sound.sePlayers.clear();
}

std::int32_t ZT_GAME::PoolOf(const QD_OBJECT* def) noexcept {
    return def != nullptr && (def->ATTRIB & ZT_ATTR_IMPORTANT) != 0 ? kCritical : kNormal;
}

static_assert(ZT_SCRIPT_WORK::kCrossingCells - ZT_SCRIPT_WORK::kSlotLookedCells * ZT_GAME::kMaxPool ==
                  ZT_SCRIPT_WORK::kObjectCells * (1 + ZT_SCRIPT_WORK::kWarningRepeatCells) +
                      ZT_SCRIPT_WORK::kMakingCells,
              "the crossing script's last object may have searched a whole pool");

ZT_OBJECT* ZT_GAME::AllocObject(std::int32_t pool) {
    if (pool != kNormal && pool != kCritical) {
        return nullptr;
    }
    const std::int32_t size = PoolSize(pool);
    if (lists.liveCount[pool] >= size) {
        return nullptr;
    }
    ZT_POOL_SLOTS& slots = m_pools[pool];
    std::int32_t index = lists.lastIndex[pool];
    for (std::int32_t tries = 0; tries < size; ++tries) {
        index = index + 1 >= size ? 0 : index + 1;
        const std::int32_t built = slots.Built();
        slots.BuildThrough(index); // a slot the search reaches for the first time is made free
        lists.made.slotsBuilt += slots.Built() - built;
        ZT_POOL_SLOT& slot = slots[index];
        if (slot.InUse != 0) {
            ++lists.made.slotsLooked;
            continue;
        }
        ++lists.made.objects;
        lists.lastIndex[pool] = index;
        slot.InUse = 1;
        ++lists.liveCount[pool];

        ZT_OBJECT& o = slot.Object;
        o.AttackSet.Clear();
        o.DefenceSet.Clear();
        o.PickupSet.Clear();
        o.Children.UseSpare(&m_childNodes);
        o.Effects.Clear();
        static_cast<ZT_OBJECT_HEAD&>(o) = ZT_OBJECT_HEAD{};
        o.Priority = 3;
        o.TargetId = -1;
        o.Zoom = ZT_kZoomOne;
        o.MulA = {1.0f, 1.0f, 1.0f, 1.0f};
        o.MulB = {1.0f, 1.0f, 1.0f, 1.0f};
        o.SlotWord = &slot.InUse;
        o.Game = this;
        o.Serial = lists.nextSerial++;
        o.ScriptContext.Clear();
        o.Script = &o.ScriptContext;
        lists.objects.Add(&o);
        return &o;
    }
    // Only reached when the live count disagrees with the in-use words; nothing was changed.
    return nullptr;
}

void ZT_GAME::KillObject(ZT_OBJECT* object) {
    if (object == nullptr || object->Dying != 0) {
        return;
    }
    lists.killList.Add(object);
    object->Dying = 1;
}

bool ZT_GAME::BeginFree(ZT_OBJECT* object) {
    if (object == nullptr || object->SlotWord == nullptr || *object->SlotWord == 0) {
        return false; // not handed out, or already back in its pool
    }
    if (lists.players.Count() > 0) {
        ZT_PLAYER& first = *lists.players[0];
        if (first.ship == object) {
            first.ship = nullptr;
        }
        // An option object a script destroyed leaves its slot empty rather than dangling.
        for (ZT_OPTION_SLOT& slot : first.options) {
            if (slot.object == object) {
                slot.object = nullptr;
            }
        }
    }
    object->Capture.reset();
    object->ScriptContext.FreeWork();
    OpenRelease();
    object->ReleaseBeforeChildren();
    return true;
}

void ZT_GAME::EndFree(ZT_OBJECT* object) {
    object->ReleaseAfterChildren();
    CloseRelease();
    budget.GiveBack(object->Charge);
    if (*object->SlotWord == 0) {
        return; // a parent cycle freed it while its children were released
    }

    // The slot goes back to the pool it lies in; that is the pool the definition chose when the
    // object was made, even if the definition was swapped since.
    const std::int32_t pool = m_pools[kCritical].Holds(object->SlotWord) ? kCritical : kNormal;
    if (lists.liveCount[pool] > 0) {
        *object->SlotWord = 0;
        --lists.liveCount[pool];
    }
}

void ZT_GAME::FreeObject(ZT_OBJECT* object) {
    if (!BeginFree(object)) {
        return;
    }
    // Each listed child in list order, and its own children before the next one, with a list of
    // the objects being freed rather than the call stack: a parent chain is as long as the pools.
    struct Freeing {
        ZT_OBJECT* object;
        const std::vector<ZT_OBJECT*>* children; // the batch's index; stays put until it closes
        std::size_t next;
    };
    static const std::vector<ZT_OBJECT*> kNone;
    auto freeing = [this](ZT_OBJECT* o) { return Freeing{o, o->Serial != 0 ? &ChildrenOf(*o) : &kNone, 0}; };
    const Freeing first = freeing(object);
    if (first.children->empty()) {
        EndFree(object);
        return;
    }
    std::vector<Freeing> chain{first};
    while (!chain.empty()) {
        Freeing& top = chain.back();
        if (top.next == top.children->size()) {
            ZT_OBJECT* done = top.object;
            chain.pop_back();
            EndFree(done);
            continue;
        }
        ZT_OBJECT* child = (*top.children)[top.next++];
        if (child != top.object && IsListed(*child) && child->SlotWord != nullptr && *child->SlotWord != 0) {
            Unlist(child);
            if (BeginFree(child)) {
                chain.push_back(freeing(child));
            }
        }
    }
}

void ZT_GAME::FreeKilled() {
    if (lists.killList.Count() == 0) {
        return;
    }
    std::vector<ZT_OBJECT*> doomed(lists.killList.begin(), lists.killList.end());
    lists.killList.RemoveAll();
    lists.objects.RemoveIf([](const ZT_OBJECT* o) { return o->Dying != 0; });
    OpenRelease();
    for (ZT_OBJECT* o : doomed) {
        FreeObject(o); // nothing for one already freed with its parent
    }
    CloseRelease();
}

const std::vector<ZT_OBJECT*>& ZT_GAME::ChildrenOf(const ZT_OBJECT& parent) {
    return m_release.ChildrenOf(parent, lists.objects);
}

void ZT_GAME::CloseRelease() {
    if (!m_release.Close()) {
        return;
    }
    const std::vector<ZT_OBJECT*>& gone = m_release.Unlisted();
    if (!gone.empty()) {
        auto same = [&gone](const ZT_OBJECT* o) { return std::binary_search(gone.begin(), gone.end(), o); };
        lists.objects.RemoveIf(same);
        lists.killList.RemoveIf(same);
        lists.attackers.RemoveIf(same);
        lists.defenders.RemoveIf(same);
        lists.wallObjects.RemoveIf(same);
    }
    m_release.Reset();
}

void ZT_GAME::Unlist(ZT_OBJECT* object) {
    ++search.chainStamp;
    if (m_release.IsOpen()) {
        m_release.Unlist(object);
        return;
    }
    auto same = [object](const ZT_OBJECT* o) { return o == object; };
    lists.objects.RemoveIf(same);
    lists.killList.RemoveIf(same);
    lists.attackers.RemoveIf(same);
    lists.defenders.RemoveIf(same);
    lists.wallObjects.RemoveIf(same);
}

ZT_OBJECT* ZT_GAME::FindSerial(std::int32_t serial) const noexcept {
    return serial == 0 ? nullptr : lists.objects.Find(static_cast<std::uint32_t>(serial));
}

void ZT_GAME::Cleanup() {
    warnings.Flush();
    ClearPending();
    ReleaseEndedStages();
    if (stage.current != nullptr) {
        for (auto& layer : stage.current->layers) {
            layer->background = nullptr;
            layer->objects[0].Clear();
            layer->objects[1].Clear();
        }
        stage.current->Release();
        stage.current = nullptr;
        stage.mainLayer = nullptr;
    }
    // Freed in list order; Release finds no children in the emptied list, and each child is
    // freed in its own turn.
    std::vector<ZT_OBJECT*> live(lists.objects.begin(), lists.objects.end());
    lists.objects.Clear();
    lists.killList.Clear();
    lists.attackers.Clear();
    lists.defenders.Clear();
    lists.wallObjects.Clear();
    OpenRelease();
    for (ZT_OBJECT* o : live) {
        FreeObject(o);
    }
    CloseRelease();
    for (ZT_PLAYER* p : lists.players) {
        delete p;
    }
    lists.players.Clear();
    DeleteEmitters();
    lists.lifeGaugeObject = nullptr;
}
