/*
 * Looks up an object's sprite and its target, takes an object apart in two steps, and scales
 * vectors to unit length. ReleaseBeforeChildren cuts the ties that the game and the owning player
 * have to the object, then frees its children; ReleaseAfterChildren frees what the object itself
 * holds. A chosen target is remembered by serial, not by pointer, so it is looked up again each
 * time it is asked for.
 */
#include "QD/runtime/zt_object.hpp"

#include <cmath>
#include <vector>

#include "QD/qd_object.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_sprite.hpp"
#include "QD/runtime/zt_body.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_jointset.hpp"
#include "QD/runtime/zt_object_eff.hpp"
#include "QD/runtime/zt_player.hpp"

const QD_SPRITE* ZT_OBJECT::CurrentSprite() const noexcept {
    if (Def == nullptr || SpriteIndex < 0 || SpriteIndex >= Def->sprites.Count()) {
        return nullptr;
    }
    return Def->sprites[SpriteIndex].Get<QD_SPRITE>();
}

ZT_OBJECT* ZT_OBJECT::FindTarget(std::int32_t kind, std::int32_t slot) {
    switch (kind) {
    case 0:
        return Game->lists.players.Count() > 0 ? Game->lists.players[0]->ship : nullptr;
    case 1:
        return Game->FindSerial(ParentId);
    case 2:
        return slot >= 0 && slot < kLinks ? Game->FindSerial(Links[static_cast<std::size_t>(slot)].serial) : nullptr;
    case 3:
    case 4:
    case 5:
        break;
    default:
        return nullptr;
    }
    const std::uint32_t mask = static_cast<std::uint32_t>(kind - 2); // 1 aerial, 2 ground, 3 either
    // A target is kept while it can be found and targeted, so the aim does not jump between
    // candidates from call to call.
    if (ZT_OBJECT* kept = Game->FindSerial(TargetId); kept != nullptr && ZT_IsTargetable(*kept)) {
        return kept;
    }
    TargetId = -1;
    const std::vector<ZT_OBJECT*>& candidates = ZT_TargetCandidates(*Game, mask);
    // Returning here keeps the modulo below from dividing by zero and uses up no random number.
    if (candidates.empty()) {
        return nullptr;
    }
    const std::uint32_t r = Game->project->random[0].Next();
    ZT_OBJECT* chosen = candidates[r % candidates.size()];
    TargetId = static_cast<std::int32_t>(chosen->Serial);
    return chosen;
}

void ZT_OBJECT::ReleaseBeforeChildren() {
    if (Game->lists.lifeGaugeObject == this) {
        Game->lists.lifeGaugeObject = nullptr;
    }
    // A player that is gone (replaced by a player change) keeps no lists to clean.
    if (OwnerPlayer != nullptr) {
        for (ZT_PLAYER* p : Game->lists.players) {
            if (p == OwnerPlayer) {
                p->RemoveShot(this);
                break;
            }
        }
    }
    Children.FreeAll();
}

void ZT_OBJECT::ReleaseAfterChildren() {
    for (ZT_OBJECT_EFF* effect : Effects) {
        delete effect;
    }
    if (Emitters != nullptr) {
        Game->RemoveDanmaks(this);
    }
    // The loop relies on Unchain taking the first formation off this list.
    while (Formations != nullptr) {
        Formations->Unchain(); // they play on; a stop of the slot's next object is not theirs
    }
    delete Joints;
    Joints = nullptr;
    delete Body;
    Body = nullptr;
    delete[] OwnedBlock;
    OwnedBlock = nullptr;
    Effects.Clear();
    Children.FreeAll();
    AttackSet.Clear();
    DefenceSet.Clear();
    PickupSet.Clear();
}

float NormalizeVector(float& x, float& y) noexcept {
    const float square = x * x + y * y;
    // A zero vector returns 0 and skips the division; (3, 4) becomes (0.6, 0.8) and returns 5.
    if (square == 0.0f) {
        x = 0.0f;
        y = 0.0f;
        return 0.0f;
    }
    const float length = std::sqrt(square);
    x /= length;
    y /= length;
    return length;
}
