/*
 * Keeps a pending formation in its owner's doubly linked list, and on destruction clears what
 * still points to it: the list, the member index and the script's task.
 */
#include "QD/runtime/zt_formation_records.hpp"

#include "QD/interpreter/zt_script.hpp"
#include "QD/interpreter/zt_script_services.hpp"

void ZT_PENDING::ChainTo(ZT_OBJECT& to) noexcept {
    Unchain();
    chained = &to;
    // New records go in at the head, where ownerPrev is null; Unchain relies on that to know when
    // to move Formations.
    ownerNext = to.Formations;
    if (ownerNext != nullptr) {
        ownerNext->ownerPrev = this;
    }
    to.Formations = this;
}

void ZT_PENDING::Unchain() noexcept {
    if (chained == nullptr) {
        return;
    }
    (ownerPrev != nullptr ? ownerPrev->ownerNext : chained->Formations) = ownerNext;
    if (ownerNext != nullptr) {
        ownerNext->ownerPrev = ownerPrev;
    }
    ownerPrev = ownerNext = nullptr;
    chained = nullptr;
}

ZT_PENDING::~ZT_PENDING() {
    Unchain();
    if (index != nullptr) {
        for (const std::int32_t serial : members) {
            const auto it = serial != 0 ? index->find(serial) : index->end();
            // Serial 0 is skipped, and an entry that now names another record is left alone.
            if (it != index->end() && it->second.record == this) {
                index->erase(it);
            }
        }
    }
    // The task that started a script formation forgets it with it, so its wait can end.
    if (script != nullptr && script->Task != nullptr && script->Task->Formation == script.get()) {
        script->Task->Formation = nullptr;
    }
}
